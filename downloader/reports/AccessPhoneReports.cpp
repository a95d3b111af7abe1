/*
 * Builds four reports by filling a ReportDeclaration with columns, row sources and layout
 * settings, then passing it to build() with the caller's context. A column pairs a field name with
 * a function that computes its value from the current row. Printed columns also carry a heading
 * and a width, and a column without them can still be placed elsewhere in the layout by its field
 * name. Row sources are lambdas that fetch a record set from the data source, some followed by a
 * step that sorts it or loads a text table. In the phones report two record sets feed one table,
 * so its columns carry a second value function for the second source.
 */
#include "AccessPhoneReports.h"

#include "ReportContext.h"
#include "ReportDeclaration.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/texts/AuthorityLevelText.h"
#include "platform/db/RecordSet.h"

namespace AccessPhoneReports
{

namespace
{

using SourceRows::valueOf;

using Nullable = ReportTable::Nullable;
namespace Value = ColumnValue;

} // namespace

// Most columns are read straight from the access code row. The Id column is the exception that
// needs the report context, because the description of a code depends on the number of partitions
// as well as on the Id. The printed widths add up to 10400, the same total as in menuOutputs.
BuiltReport accessCodes(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Accesscodes");
    report.title = QStringLiteral("Access Code Data");
    report.columns = {
        ReportColumn::text(QStringLiteral("Id"), 20,
            [](const RecordSet &row, ReportContext &c) {
                return QVariant(
                    ReportTexts::accessCodeDescription(valueOf(row, "Id"), qint16(c.partitionCount())));
            })
            .printed(QStringLiteral("Code Description"), 1500),
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .printed(QStringLiteral("Partition"), 800, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("CodeDigits"), 20, Value::stored("CodeDigits"))
            .printed(QStringLiteral("Code"), 1000),
        ReportColumn::text(QStringLiteral("Authority"), 20,
            Value::decoded("Authority", [](int v) { return AuthorityLevelText::name(quint8(v)); }))
            .printed(QStringLiteral("Authority Level"), 1200),
        ReportColumn::text(QStringLiteral("LimitingType"), 20,
            Value::decoded("LimitingType", [](int v) { return ReportTexts::limitTypeName(quint8(v)); }))
            .printed(QStringLiteral("Limit Type"), 1000),
        ReportColumn::integer(QStringLiteral("Limit"), Value::stored("Limit"))
            .printed(QStringLiteral("Limit"), 600, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("UserText"), 60, Value::panelText("UserText"))
            .printed(QStringLiteral("User Text"), 2200)
            .growing(),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::stored("Notes"), Nullable::Yes)
            .printed(QStringLiteral("Note"), 2100)
            .growing(),
    };
    // The second lambda ignores the record set and only prepares the context for the UserText
    // column, which is read as panel text. The arguments are the ones used before StaticText is
    // decoded in the partitions report; menuOutputs passes the other set, (true, 4, 8).
    report.rows = { { [](KorvelDataSource &ds) { return ds.AccessCode(); },
        [](RecordSet *, ReportContext &c) { c.loadUserTextTable(false, 2, 20); } } };
    return report.build(context);
}

// Lists one row for a partition and level pair, with the permissions as yes/no columns made by the
// local flag helper. Partition and level are turned into text, so a null number becomes an empty
// string in a column that is not declared nullable.
BuiltReport authorityLevels(ReportContext &context)
{
    // The report field and the stored column are separate arguments because they can differ: the
    // field Level1 reads the column Level1Arming, while RemoteAccess uses one name for both.
    const auto flag = [](const char *field, const char *column, const char *heading, int width) {
        ReportColumn c = ReportColumn::yesNo(QString::fromLatin1(field), Value::stored(column))
                             .printed(QString::fromLatin1(heading), width, Qt::AlignHCenter);
        // The limit of 500 splits the columns by width: the five arming levels at 330 become
        // compact, while the permissions at 700 or 800 do not.
        c.compact = width < 500;
        return c;
    };
    ReportDeclaration report;
    report.caption = QStringLiteral("Programmable Authority");
    report.title = QStringLiteral("Authority Level");
    // The spanning headings in pageHeader below have fixed positions. When the width or order of a
    // column up to Critical changes, they must be moved by hand to stay over their columns.
    report.columns = {
        ReportColumn::text(QStringLiteral("Partition"), 6,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(valueOf(row, "PartitionNumber").toString());
            })
            .printed(QStringLiteral("Partition"), 800, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("Authority"), 20,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(valueOf(row, "AuthorityLevel").toString());
            })
            .printed(QStringLiteral("Level"), 600, Qt::AlignHCenter),
        flag("Level1", "Level1Arming", "1", 330),
        flag("Level2", "Level2Arming", "2", 330),
        flag("Level3", "Level3Arming", "3", 330),
        flag("Level4", "Level4Arming", "4", 330),
        flag("Level5", "Level5Arming", "5", 330),
        flag("RemoteAccess", "RemoteAccess", "Remote Access", 800),
        flag("StandardSensorBypass", "StandardSensorBypass", "Standard", 800),
        flag("CriticalSensorBypass", "CriticalSensorBypass", "Critical", 800),
        flag("SensorTest", "SensorTest", "Zone test", 700),
        flag("PhoneTest", "PhoneTest", "Phone test", 700),
        flag("ScheduleMenuAccess", "ScheduleMenuAccess", "Schedule Menu", 800),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::orEmpty("Notes"))
            .printed(QStringLiteral("Notes"), 2500)
            .growing(),
    };
    // Puts Authority ahead of Partition, although the columns above are declared the other way
    // round. The names must match the declared field names exactly, and the blank at the end of
    // the first literal keeps StandardSensorBypass and CriticalSensorBypass from running together.
    report.fieldOrder = QStringLiteral(
        "Authority Partition Level1 Level2 Level3 Level4 Level5 RemoteAccess StandardSensorBypass "
        "CriticalSensorBypass SensorTest PhoneTest ScheduleMenuAccess Notes")
                            .split(u' ');
    report.rows = { { [](KorvelDataSource &ds) { return ds.ProgrammableAuthorityLevel(); },
        [](RecordSet *levels, ReportContext &) {
            // Grouped by partition; within one, the levels keep ascending order.
            if (levels)
                levels->setSort(QStringLiteral("PartitionNumber ASC, AuthorityLevel ASC"));
        } } };
    report.sideBySide = { 40, 285, 570, Qt::AlignHCenter, 880 };
    // The two spanning headings over their columns.
    report.pageHeader
        = { ReportCell::label(QStringLiteral("Arming Levels"), 1480, 0, 1800).centred().inBold(),
              ReportCell::label(QStringLiteral("Zone Bypbass"), 4160, 0, 1640).centred().inBold() };
    report.detailRuleBelow = true;
    report.detailVerticalRules = true;
    return report.build(context);
}

// Phone numbers and pagers share one table. A column's first function reads a phone row and its
// orFrom function reads a pager row; columns that only pagers have use Value::empty() for phones
// and are declared nullable.
BuiltReport phones(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Phones");
    report.title = QStringLiteral("Phones");
    // The phone numbers first, then the pagers.
    report.columns = {
        ReportColumn::text(QStringLiteral("Type"), 15,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(ReportTexts::phoneTypeText(valueOf(row, "Type").toInt()));
            })
            .orFrom(Value::fixed(QStringLiteral("Pager")))
            .printed(QStringLiteral("Type"), 1200),
        ReportColumn::integer(QStringLiteral("ID"), Value::stored("ID"))
            .orFrom(Value::stored("ID"))
            .printed(QStringLiteral("ID  "), 450),
        ReportColumn::yesNo(QStringLiteral("Enabled"), Value::stored("Enabled"))
            .orFrom(Value::stored("Enabled"))
            .printed(QStringLiteral("Enabled"), 750),
        ReportColumn::text(QStringLiteral("NumberOfAttempts"), 45, Value::numberText("NumberOfAttempts"))
            .orFrom(Value::numberText("NumberOfAttempts"))
            .printed(QStringLiteral("Attempts"), 800),
        ReportColumn::text(QStringLiteral("Format"), 45,
            [](const RecordSet &row, ReportContext &) {
                // Only the two central station numbers have a format.
                const int type = valueOf(row, "Type").toInt();
                // Types 0 and 1 are decoded, while type 2, for example, returns an empty variant.
                // A null Type reads as 0 through toInt() and so is decoded as well.
                return type == 0 || type == 1
                    ? SourceRows::decoded(row, "Format", ReportTexts::phoneFormatText)
                    : QVariant();
            })
            .orFrom(Value::decoded("Format", ReportTexts::pagerFormatText))
            .printed(QStringLiteral("Format"), 2300),
        ReportColumn::text(QStringLiteral("CharacterFormat"), 10, Value::empty(), Nullable::Yes)
            .orFrom(Value::decoded("CharacterFormat", ReportTexts::pagerCharacterFormatText))
            .printed(QStringLiteral("Character Format"), 1000),
        ReportColumn::text(QStringLiteral("PagerReporting"), 28, Value::empty(), Nullable::Yes)
            .orFrom([](const RecordSet &row, ReportContext &) {
                // Index 0 holds partition 1 and index 7 holds partition 8, so the order of
                // appending matters. The field names run from Partition1Reports2Pager to
                // Partition8Reports2Pager, and a nonzero value counts as true.
                QList<bool> partitions;
                for (int n = 1; n <= 8; ++n)
                    partitions.append(
                        row.value(QStringLiteral("Partition%1Reports2Pager").arg(n)).toInt() != 0);
                return QVariant(ReportTexts::pagerReporting(
                    valueOf(row, "SystemReports2Pager").toInt() != 0, partitions));
            })
            .printed(QStringLiteral("Pager Reports"), 1700)
            .growing(),
        ReportColumn::text(QStringLiteral("PinNumber"), 45, Value::empty(), Nullable::Yes)
            .orFrom(Value::stored("PagerPinNumber"))
            .printed(QStringLiteral("Pin Number"), 1300)
            .growing(),
        ReportColumn::text(QStringLiteral("MaxMessageLength"), 5, Value::empty(), Nullable::Yes)
            .orFrom(Value::numberText("MaxMessageLength"))
            .printed(QStringLiteral("Max Message Length"), 1000),
        ReportColumn::text(QStringLiteral("Digits"), 45, Value::stored("Digits"), Nullable::Yes)
            .orFrom(Value::stored("Digits")),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::stored("Notes"), Nullable::Yes)
            .orFrom(Value::stored("Notes")),
    };
    // Digits stands right after Enabled here, although it is declared near the end because it has
    // no printed column of its own.
    report.fieldOrder = QStringLiteral("Type ID Enabled Digits NumberOfAttempts Format CharacterFormat "
                                       "PagerReporting PinNumber MaxMessageLength Notes")
                            .split(u' ');
    // The order of the two sources must stay as it is: the first goes with the columns' main
    // functions, the second with their orFrom functions.
    report.rows = { { [](KorvelDataSource &ds) { return ds.Phone(); } },
        { [](KorvelDataSource &ds) { return ds.PhonePager(); } } };
    report.sideBySide = { 40, 0, 285, Qt::AlignLeft, 600 };
    // Digits and Notes have no printed heading, so these cells are where they appear, 300 down in
    // the detail. The number runs from 750 to 3450, the Notes label starts at 3550 and its field
    // ends at 10700. Only the notes may grow.
    report.detailAfter = { ReportCell::label(QStringLiteral("Number"), 0, 300, 700).inBold(),
        ReportCell::field(QStringLiteral("Digits"), 750, 300, 2700),
        ReportCell::label(QStringLiteral("Notes :"), 3550, 300, 700).inBold(),
        ReportCell::field(QStringLiteral("Notes"), 4300, 300, 6400).growing() };
    report.detailRuleBelow = true;
    return report.build(context);
}

// The report's field names differ from the stored ones in places: OutPut comes from OutputNumber
// and Text from OutputText.
BuiltReport menuOutputs(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Menu Outputs");
    report.title = QStringLiteral("Menu Outputs");
    report.columns = {
        ReportColumn::integer(QStringLiteral("Partition"), Value::stored("PartitionNumber"))
            .printed(QStringLiteral("Partition"), 900, Qt::AlignHCenter),
        ReportColumn::integer(QStringLiteral("OutPut"), Value::stored("OutputNumber"))
            .printed(QStringLiteral("Output"), 900, Qt::AlignHCenter),
        ReportColumn::text(
            QStringLiteral("Type"), 45, Value::decoded("Type", ReportTexts::menuOutputTypeText))
            .printed(QStringLiteral("Type"), 1200),
        ReportColumn::text(QStringLiteral("Text"), 45, Value::panelText("OutputText"))
            .printed(QStringLiteral("Displayed Text"), 3400)
            .growing(),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::stored("Notes"), Nullable::Yes)
            .printed(QStringLiteral("Notes"), 4000)
            .growing(),
    };
    // The displayed text needs the (true, 4, 8) table, the same one the partitions report loads
    // for PartitionText.
    report.rows = { { [](KorvelDataSource &ds) { return ds.MenuOutputControl(); },
        [](RecordSet *, ReportContext &c) { c.loadUserTextTable(true, 4, 8); } } };
    return report.build(context);
}

} // namespace AccessPhoneReports
