/*
 * Lays out five reports on outputs, LEDs, schedules, actions and holidays, and words the location
 * of an output. The reports use the placed design: a column states its left edge and width, and
 * the page header repeats those positions by hand, so a column and its heading have to be moved
 * together. Rows come from a function that picks a record set of the data source, and codes become
 * words one record at a time. The actions report alone reads a second record set, the access
 * codes, before its declaration is built.
 */
#include "OutputReports.h"

#include "ReportContext.h"
#include "ReportDeclaration.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "common/General.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/outputs/OutputMapping.h"
#include "platform/db/RecordSet.h"

#include <QHash>
#include <memory>

namespace OutputReports
{

namespace
{

using SourceRows::intOf;
using SourceRows::valueOf;

using Nullable = ReportTable::Nullable;
namespace Value = ColumnValue;

// A designer's heading: one line high, or two (435 twips) at the top.
ReportCell heading(const char *text, int left, int width, bool twoLines, int oneLineTop = 144)
{
    // A one-line heading at the default top of 144 ends at 429, close to the 435 of a two-line
    // one, so mixed headings line up along the bottom. Reports whose headings all take one line
    // pass 0 to start at the top.
    ReportCell cell = ReportCell::label(
        QString::fromLatin1(text), left, twoLines ? 0 : oneLineTop, width, twoLines ? 435 : 285);
    cell.bold = true;
    cell.grows = true;
    return cell;
}

} // namespace

// Decodes the five mapping bytes and words the result by its kind. The kinds other than the bus
// device are answered inside the switch; the bus device needs the context to name the device and
// is built up after it.
QString outputLocationText(ReportContext &context, const int (&bytes)[5])
{
    OutputMapping::Bytes stored;
    // The conversion keeps the low eight bits, so values from 0 to 255 pass unchanged.
    for (int i = 0; i < 5; ++i)
        stored[size_t(i)] = quint8(bytes[i]);
    const OutputMapping::Location location = OutputMapping::decode(stored);
    switch (location.kind) {
    case OutputMapping::Kind::None:
        return QStringLiteral("None");
    case OutputMapping::Kind::Dockett:
        return ReportTexts::dockettOutputText(location.mask);
    case OutputMapping::Kind::PanelOutputs:
        return QStringLiteral("Panel output(s) ") + ReportTexts::bitNumberList(location.mask);
    case OutputMapping::Kind::LongRangeRadio:
        return ReportTexts::longRangeRadioText(location.mask);
    case OutputMapping::Kind::X10:
        return QStringLiteral("X-10: Partition ") + QString::number(location.x10Partition)
            + QStringLiteral(" Device ") + QString::number(location.x10Device);
    // This case leaves the switch for the bus device text below. There is no default, so a kind
    // added to the enum without a case of its own would also be worded as a bus device.
    case OutputMapping::Kind::Trannel:
        break;
    }
    // The device id becomes six upper-case hex digits, padded with zeros, which is the form
    // busDeviceText is given: 0x1A2B becomes 001A2B.
    const QString id = QStringLiteral("%1").arg(location.deviceId, 6, 16, QLatin1Char('0')).toUpper();
    // The same id is also shown in decimal, padded to eight digits: 001A2B is 6699 and prints as
    // (00006699). Six hex digits reach at most 16777215, which is eight digits, so right(8) cuts
    // off padding and no digit of the number.
    const qint32 number = General::hexToLong(id);
    QString text = QStringLiteral("Bus Device: ") + context.busDeviceText(id) + QStringLiteral(" (")
        + (QStringLiteral("00000000") + QString::number(number)).right(8) + QLatin1Char(')');
    // The flag takes no device id, and it is read after busDeviceText has been called for this
    // one; keep the two in that order. It decides whether the location is worded as a numbered
    // head or as a page with a list of outputs.
    if (context.analogDeviceFlag()) {
        text += location.headType() == OutputMapping::HeadType::Output
            ? QStringLiteral(" Analog output head #")
            : QStringLiteral(" Analog Smoke head #");
        text += QString::number(location.head());
    } else {
        text += QStringLiteral(" Page ") + QString::number(location.page) + QStringLiteral(" Output(s) ")
            + ReportTexts::bitNumberList(location.mask);
    }
    return text;
}

// The location column gathers its bytes from five stored columns and leaves the wording to
// outputLocationText, which is why its lambda uses the context.
BuiltReport fixedOutputs(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Fixed Outputs");
    report.title = QStringLiteral("Fixed Outputs");
    report.titleLeft = 4032;
    report.design = ReportDeclaration::Design::Placed;
    report.columns = {
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .at(288, 420),
        ReportColumn::text(
            QStringLiteral("OutputType"), 30, Value::decoded("OutputType", ReportTexts::fixedOutputTypeText))
            .at(1152, 1005),
        ReportColumn::text(QStringLiteral("OutputLocation"), 135,
            [](const RecordSet &row, ReportContext &c) {
                int bytes[5];
                // The columns are numbered from 1 and the array from 0, so OutputMappingByte1
                // fills bytes[0]. The mask turns a negative stored value into its byte, for
                // example -1 into 255, and a null column reads as 0.
                for (int i = 0; i < 5; ++i)
                    bytes[i] = row.value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt() & 0xFF;
                return QVariant(outputLocationText(c, bytes));
            })
            .at(2304, 6912)
            .growing(),
    };
    report.rows = { { [](KorvelDataSource &ds) { return ds.FixedOutputs(); } } };
    report.pageHeader = { heading("Partition", 0, 864, false, 0),
        heading("Output Type", 1008, 1152, false, 0), heading("Output Location", 2304, 1590, false, 0) };
    return report.build(context);
}

// A record takes one line, closed by a rule as wide as the one under the page header.
BuiltReport leds(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("LEDs");
    report.title = QStringLiteral("LEDs");
    report.titleLeft = 3888;
    report.design = ReportDeclaration::Design::Placed;
    report.columns = {
        ReportColumn::integer(QStringLiteral("LEDIndex"), Value::stored("LEDindex")).at(144, 435),
        ReportColumn::text(QStringLiteral("LEDModuleID"), 20,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(ReportTexts::eightDigitId(valueOf(row, "LEDModuleID").toString()));
            })
            .at(720, 855),
        ReportColumn::integer(QStringLiteral("LEDNumber"), Value::stored("LEDNumber")).at(1728, 420),
        ReportColumn::text(QStringLiteral("LEDFunction"), 45,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(ReportTexts::ledFunctionText(intOf(row, "LEDFunction")));
            })
            .at(2448, 1872),
        ReportColumn::text(QStringLiteral("LEDData"), 45,
            [](const RecordSet &row, ReportContext &) {
                // What the two data values mean depends on the LED's function, so the function
                // code is passed along with them.
                return QVariant(ReportTexts::ledDataText(
                    intOf(row, "LEDFunction"), intOf(row, "LEDData1"), intOf(row, "LEDData2")));
            })
            .at(4464, 1152),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::stored("Notes"), Nullable::Yes)
            .at(5760, 3456)
            .growing(),
    };
    report.rows = { { [](KorvelDataSource &ds) { return ds.LED(); } } };
    // Headings of one and two lines are mixed here; the rule at 600 lies below both, as the taller
    // ones end at 435.
    report.pageHeader = { heading("System LED #", 0, 720, true), heading("LED Module ID", 720, 855, true),
        heading("Module LED #", 1584, 855, true), heading("Function", 2448, 855, false),
        heading("Data", 4464, 435, false), heading("Notes", 5760, 855, false),
        ReportCell::rule(0, 600, 9360) };
    report.detailAfter = { ReportCell::rule(0, 300, 9360) };
    return report.build(context);
}

// A schedule has more fields than fit across the page, so its daylight setting and notes go on a
// second line under the times and flags.
BuiltReport schedules(ReportContext &context)
{
    // Field and stored column are given apart because the weekdays differ: the report's Monday is
    // stored as ActiveMonday.
    const auto flag = [](const char *field, const char *column, int left) {
        return ReportColumn::yesNo(QString::fromLatin1(field), Value::stored(column))
            .at(left, 300)
            .compactYesNo();
    };
    // Makes the value function for one time column. The lambda keeps the pointer and not a copy of
    // the name, so pass a string literal or something else that lives as long as the columns do.
    const auto time = [](const char *column) {
        return [column](const RecordSet &row, ReportContext &) {
            return QVariant(ReportTexts::twelveHourTime(valueOf(row, column)));
        };
    };
    ReportDeclaration report;
    report.caption = QStringLiteral("Schedules");
    report.title = QStringLiteral("Schedules");
    report.titleLeft = 4032;
    report.design = ReportDeclaration::Design::Placed;
    // The day flags stand 288 apart, from Monday at 6336 to Sunday at 8064, and their one- and
    // two-letter headings use the same left edges.
    report.columns = {
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .at(144, 570),
        ReportColumn::integer(QStringLiteral("ScheduleNumber"), Value::stored("ScheduleNumber"))
            .at(1008, 435),
        ReportColumn::text(QStringLiteral("OnTime"), 25, time("OnTime"), Nullable::Yes).at(1584, 729),
        ReportColumn::text(QStringLiteral("OffTime"), 25, time("OffTime"), Nullable::Yes).at(2304, 720),
        ReportColumn::text(QStringLiteral("Duration"), 10,
            Value::decoded("Duration", ReportTexts::durationText), Nullable::Yes)
            .at(3024, 720),
        ReportColumn::text(QStringLiteral("ArmingType"), 20,
            Value::decoded("ArmingType", ReportTexts::armingTypeText), Nullable::Yes)
            .at(3744, 864),
        flag("NormalSchedule", "NormalSchedule", 4752),
        flag("OpenCloseSchedule", "OpenCloseSchedule", 5328),
        flag("TemporarySchedule", "TemporarySchedule", 5904),
        flag("Monday", "ActiveMonday", 6336),
        flag("Tuesday", "ActiveTuesday", 6624),
        flag("Wednesday", "ActiveWednesday", 6912),
        flag("Thursday", "ActiveThursday", 7200),
        flag("Friday", "ActiveFriday", 7488),
        flag("Saturday", "ActiveSaturday", 7776),
        flag("Sunday", "ActiveSunday", 8064),
        flag("HolidayASchedule", "HolidayASchedule", 8352),
        flag("HolidayBSchedule", "HolidayBSchedule", 8784),
        // The second line places these two after its labels.
        ReportColumn::text(
            QStringLiteral("DaylightSchedule"), 25,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(ReportTexts::daylightText(valueOf(row, "DaylightSchedule")));
            },
            Nullable::Yes),
        ReportColumn::text(QStringLiteral("Notes"), 1132, Value::stored("Notes"), Nullable::Yes),
    };
    // Lists the twenty report fields with the days ahead of the times, unlike the columns above.
    // The names are those of the report, so Monday and not ActiveMonday. Each literal but the last
    // ends in a blank to keep the names apart where the lines join.
    report.fieldOrder
        = QStringLiteral("PartitionNumber ScheduleNumber Monday Tuesday Wednesday Thursday Friday Saturday "
                         "Sunday OnTime OffTime Duration NormalSchedule HolidayASchedule HolidayBSchedule "
                         "TemporarySchedule ArmingType OpenCloseSchedule DaylightSchedule Notes")
              .split(u' ');
    report.rows = { { [](KorvelDataSource &ds) { return ds.Schedule(); } } };
    // The last heading is one cell over both holiday columns, at 8352 and 8784; the blanks inside
    // its text spread the letters A and B over them.
    report.pageHeader = { heading("Partition", 0, 870, false), heading("Schedule", 864, 870, false),
        heading("On Time", 1728, 576, true), heading("Off Time", 2304, 585, true),
        heading("Duration", 2880, 864, false), heading("Arming Type", 3744, 720, true),
        heading("Normal", 4464, 720, false), heading("Open/Close", 5210, 540, true),
        heading("Temp", 5760, 570, false), heading("M", 6336, 285, false), heading("T", 6624, 285, false),
        heading("W", 6912, 285, false), heading("Th", 7200, 285, false), heading("F", 7488, 300, false),
        heading("S", 7776, 285, false), heading("Su", 8064, 285, false),
        heading("Holiday   A    B", 8352, 720, true) };
    // The rule at 288 separates the two lines of a schedule, and the second line starts just below
    // it at 320. The two fields are named here by the columns that were declared without a
    // position, so those names must match.
    report.detailAfter
        = { ReportCell::rule(0, 288, 9072), ReportCell::label(QStringLiteral("Daylight:"), 0, 320, 720),
              ReportCell::field(QStringLiteral("DaylightSchedule"), 750, 320, 1728),
              ReportCell::label(QStringLiteral("Notes:"), 2592, 320, 585),
              ReportCell::field(QStringLiteral("Notes"), 3168, 320, 5907).growing() };
    report.detailVerticalRules = true;
    report.detailRuleBelow = true;
    return report.build(context);
}

// An action belongs either to an access code or to a menu output. The row of a menu output carries
// its partition, while that of an access code has to be looked up, so a map of code ids to
// partitions is made first and shared with the column that needs it.
BuiltReport actions(ReportContext &context)
{
    // The schedule flags are the fifth to the thirty-sixth columns.
    const auto scheduleList = [](const RecordSet &row) {
        // The flags are read by position and not by name, so the order of columns in the Action
        // record set matters. Column 4 becomes flags[0] and column 35 becomes flags[31]. A record
        // set with fewer columns gives a shorter list.
        QList<bool> flags;
        for (int column = 4; column < 36 && column < row.fieldCount(); ++column)
            flags.append(row.value(column).toInt() != 0);
        return ReportTexts::scheduleList(flags);
    };
    // The partition of each access code, looked up among all the account's codes.
    auto codePartitions = std::make_shared<QHash<int, int>>();
    // Without an access code record set the map stays empty, and every access code then prints as
    // Not Prog. The map is held by a shared pointer, so the column's lambda keeps it alive without
    // copying it.
    if (RecordSet *codes = context.dataSource()->AccessCode()) {
        // A filter left on the record set would hide codes and make them look unprogrammed.
        codes->clearFilter();
        // The two column positions are found once, ahead of the loop, and used for all the rows.
        const int id = codes->fieldIndex(QStringLiteral("Id"));
        const int partition = codes->fieldIndex(QStringLiteral("PartitionNumber"));
        for (int i = 0; i < codes->recordCount(); ++i) {
            const RecordSet::Row row = codes->row(i);
            // When an id occurs more than once, the first record decides its partition.
            if (!codePartitions->contains(row.value(id).toInt()))
                codePartitions->insert(row.value(id).toInt(), row.value(partition).toInt());
        }
    }
    // Object type 1 is an access code; any other value is treated as a menu output.
    const auto isCode = [](const RecordSet &row) { return intOf(row, "ObjectType") == 1; };
    ReportDeclaration report;
    report.caption = QStringLiteral("Actions");
    report.title = QStringLiteral("Actions");
    report.titleLeft = 3168;
    report.design = ReportDeclaration::Design::Placed;
    report.columns = {
        ReportColumn::text(QStringLiteral("Type"), 20,
            [isCode](const RecordSet &row, ReportContext &) {
                return QVariant((isCode(row) ? QStringLiteral("Accesscode ") : QStringLiteral("Menu Output "))
                    + QString::number(intOf(row, "ObjectNumber")));
            })
            .at(0, 1440, 288),
        ReportColumn::text(QStringLiteral("Partition"), 10,
            [isCode, codePartitions](const RecordSet &row, ReportContext &) {
                if (!isCode(row))
                    return SourceRows::numberText(row, "PartitionNumber");
                // The action's ObjectNumber is matched against the Id of the access codes. A code
                // that is not found prints Not Prog., one in partition 0 prints Global, and one in
                // partition 3 prints 3.
                const auto found = codePartitions->constFind(intOf(row, "ObjectNumber"));
                return QVariant(found == codePartitions->constEnd() ? QStringLiteral("Not Prog.")
                        : *found == 0                               ? QStringLiteral("Global")
                                                                    : QString::number(*found));
            })
            .at(1584, 1152, 288),
        ReportColumn::text(QStringLiteral("Schedules"), 120,
            [scheduleList](const RecordSet &row, ReportContext &) { return QVariant(scheduleList(row)); })
            .at(2880, 6480, 288)
            .growing(),
    };
    // Actions bound to no schedule are left out.
    report.rows = { { [](KorvelDataSource &ds) { return ds.Action(); }, {},
        [scheduleList](const RecordSet &row, ReportContext &) { return !scheduleList(row).isEmpty(); } } };
    // Puts a message in place of the rows. The row is added before its values are set, and the
    // message goes into Schedules because that is the widest column.
    report.whenEmpty = [](ReportTable &table) {
        table.addRow();
        table.setValue(QStringLiteral("Type"), QString(QLatin1String("")));
        table.setValue(QStringLiteral("Partition"), QString(QLatin1String("")));
        table.setValue(
            QStringLiteral("Schedules"), QStringLiteral("No Actions are scheduled for this account"));
    };
    report.pageHeader
        = { heading("Action Type", 0, 1152, false, 0), heading("Partition", 1440, 864, false, 0),
              heading("Bound to listed Schedules", 2880, 2304, false, 0) };
    // Tells the reader why actions may be absent, since the row test above drops those whose
    // schedule list is empty.
    report.reportFooter = { ReportCell::label(
        QStringLiteral("***Actions not listed do not have schedules assigned."), 0, 0, 9360) };
    return report.build(context);
}

// A holiday is printed as month and day; no year is read from the record.
BuiltReport holidays(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Holiday List");
    report.title = QStringLiteral("Holiday List");
    report.titleLeft = 3888;
    report.design = ReportDeclaration::Design::Placed;
    report.columns = {
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .at(288, 420),
        ReportColumn::text(QStringLiteral("ListNumber"), 1,
            [](const RecordSet &row, ReportContext &) {
                // The list is stored as a number and printed through holidayListText in a field
                // one character long.
                return QVariant(ReportTexts::holidayListText(intOf(row, "ListNumber")));
            })
            .at(1296, 435),
        ReportColumn::integer(QStringLiteral("HolidayNumber"), Value::stored("HolidayNumber")).at(2448, 435),
        ReportColumn::text(QStringLiteral("Date"), 6,
            [](const RecordSet &row, ReportContext &) {
                // Month and day are stored in separate columns and joined into one text of up to
                // six characters.
                return QVariant(ReportTexts::holidayDate(intOf(row, "Month"), intOf(row, "Day")));
            })
            .at(3600, 720),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::stored("Notes"), Nullable::Yes)
            .at(5184, 4032)
            .growing(),
    };
    report.rows = { { [](KorvelDataSource &ds) { return ds.Holiday(); } } };
    report.pageHeader = { heading("Partition", 0, 870, false), heading("List Number", 1152, 720, true),
        heading("Holiday Number", 2160, 1020, true), heading("Date (mm/dd)", 3456, 1155, false),
        heading("Notes", 5184, 870, false) };
    return report.build(context);
}

} // namespace OutputReports
