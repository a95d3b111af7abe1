#include "AccessPhoneReports.h"

#include "ReportContext.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/zones/KorvelAccessCode.h"
#include "platform/db/RecordSet.h"

namespace AccessPhoneReports
{

namespace
{

using SourceRows::decoded;
using SourceRows::numberText;
using SourceRows::orEmpty;
using SourceRows::valueOf;
using SourceRows::walk;

using Kind = ReportTable::Kind;
using Nullable = ReportTable::Nullable;
using Column = ReportLayout::Column;

} // namespace

BuiltReport accessCodes(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendText(QStringLiteral("Id"), 20);
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendText(QStringLiteral("CodeDigits"), 20);
    t.appendText(QStringLiteral("Authority"), 20);
    t.appendText(QStringLiteral("LimitingType"), 20);
    t.appendField(QStringLiteral("Limit"), Kind::Integer);
    t.appendText(QStringLiteral("UserText"), 60);
    t.appendText(QStringLiteral("Notes"), 120, Nullable::Yes);

    RecordSet *source = context.dataSource()->AccessCode();
    context.loadUserTextTable(false, 2, 20);
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("Id"),
                ReportTexts::accessCodeDescription(valueOf(*source, "Id"), qint16(context.partitionCount())));
            t.setValue(QStringLiteral("PartitionNumber"), valueOf(*source, "PartitionNumber"));
            t.setValue(QStringLiteral("CodeDigits"), valueOf(*source, "CodeDigits"));
            t.setValue(QStringLiteral("Authority"), decoded(*source, "Authority", [](int v) {
                return KorvelAccessCode::authorityLevelName(quint8(v));
            }));
            t.setValue(QStringLiteral("LimitingType"), decoded(*source, "LimitingType", [](int v) {
                return ReportTexts::limitTypeName(quint8(v));
            }));
            t.setValue(QStringLiteral("Limit"), valueOf(*source, "Limit"));
            t.setValue(QStringLiteral("UserText"), context.decode(valueOf(*source, "UserText")));
            t.setValue(QStringLiteral("Notes"), valueOf(*source, "Notes"));
        }
    }
    report.layout = ReportLayout::table(context.caption(QStringLiteral("Accesscodes")),
        QStringLiteral("Access Code Data"),
        { { "Code Description", "Id", 1500 }, { "Partition", "PartitionNumber", 800, Qt::AlignHCenter },
            { "Code", "CodeDigits", 1000 }, { "Authority Level", "Authority", 1200 },
            { "Limit Type", "LimitingType", 1000 }, { "Limit", "Limit", 600, Qt::AlignHCenter },
            { "User Text", "UserText", 2200, Qt::AlignLeft, true },
            { "Note", "Notes", 2100, Qt::AlignLeft, true } });
    return report;
}

BuiltReport authorityLevels(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendText(QStringLiteral("Authority"), 20);
    t.appendText(QStringLiteral("Partition"), 6);
    static const QList<std::pair<const char *, const char *>> flags { { "Level1", "Level1Arming" },
        { "Level2", "Level2Arming" }, { "Level3", "Level3Arming" }, { "Level4", "Level4Arming" },
        { "Level5", "Level5Arming" }, { "RemoteAccess", "RemoteAccess" },
        { "StandardSensorBypass", "StandardSensorBypass" },
        { "CriticalSensorBypass", "CriticalSensorBypass" }, { "SensorTest", "SensorTest" },
        { "PhoneTest", "PhoneTest" }, { "ScheduleMenuAccess", "ScheduleMenuAccess" } };
    for (const auto &flag : flags)
        t.appendField(QString::fromLatin1(flag.first), Kind::YesNo);
    t.appendText(QStringLiteral("Notes"), 120);

    RecordSet *source = context.dataSource()->ProgrammableAuthorityLevel();
    if (source) {
        // Grouped by partition; within one, the levels keep ascending order.
        source->setSort(QStringLiteral("PartitionNumber ASC, AuthorityLevel ASC"));
    }
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("Authority"), valueOf(*source, "AuthorityLevel").toString());
            t.setValue(QStringLiteral("Partition"), valueOf(*source, "PartitionNumber").toString());
            for (const auto &flag : flags)
                t.setValue(QString::fromLatin1(flag.first), valueOf(*source, flag.second));
            t.setValue(QStringLiteral("Notes"), orEmpty(valueOf(*source, "Notes")));
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Programmable Authority"));
    l.title = QStringLiteral("Authority Level");
    struct Col {
        const char *heading;
        const char *field;
        int width;
    };
    const QList<Col> columns { { "Partition", "Partition", 800 }, { "Level", "Authority", 600 },
        { "1", "Level1", 330 }, { "2", "Level2", 330 }, { "3", "Level3", 330 }, { "4", "Level4", 330 },
        { "5", "Level5", 330 }, { "Remote Access", "RemoteAccess", 800 },
        { "Standard", "StandardSensorBypass", 800 }, { "Critical", "CriticalSensorBypass", 800 },
        { "Zone test", "SensorTest", 700 }, { "Phone test", "PhoneTest", 700 },
        { "Schedule Menu", "ScheduleMenuAccess", 800 }, { "Notes", "Notes", 2500 } };
    int left = 0;
    for (const Col &col : columns) {
        ReportCell heading = ReportCell::label(QString::fromLatin1(col.heading), left, 285, col.width, 570);
        heading.grows = true;
        heading.alignment = Qt::AlignHCenter;
        heading.bold = true;
        l.pageHeader.append(heading);
        ReportCell cell = ReportCell::field(QString::fromLatin1(col.field), left, 0, col.width);
        cell.alignment
            = QString::fromLatin1(col.field) == QLatin1String("Notes") ? Qt::AlignLeft : Qt::AlignHCenter;
        cell.grows = QString::fromLatin1(col.field) == QLatin1String("Notes");
        cell.compact = col.width < 500;
        l.detail.append(cell);
        left += col.width + 40;
    }
    // The two spanning headings over their columns.
    l.pageHeader.append(ReportCell::label(QStringLiteral("Arming Levels"), 1480, 0, 1800).centred().inBold());
    l.pageHeader.append(ReportCell::label(QStringLiteral("Zone Bypbass"), 4160, 0, 1640).centred().inBold());
    l.pageHeader.append(ReportCell::rule(0, 880, left));
    l.detailRuleBelow = true;
    l.detailVerticalRules = true;
    return report;
}

BuiltReport phones(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendText(QStringLiteral("Type"), 15);
    t.appendField(QStringLiteral("ID"), Kind::Integer);
    t.appendField(QStringLiteral("Enabled"), Kind::YesNo);
    t.appendText(QStringLiteral("Digits"), 45, Nullable::Yes);
    t.appendText(QStringLiteral("NumberOfAttempts"), 45);
    t.appendText(QStringLiteral("Format"), 45);
    t.appendText(QStringLiteral("CharacterFormat"), 10, Nullable::Yes);
    t.appendText(QStringLiteral("PagerReporting"), 28, Nullable::Yes);
    t.appendText(QStringLiteral("PinNumber"), 45, Nullable::Yes);
    t.appendText(QStringLiteral("MaxMessageLength"), 5, Nullable::Yes);
    t.appendText(QStringLiteral("Notes"), 120, Nullable::Yes);

    const QString empty(QLatin1String(""));
    RecordSet *numbers = context.dataSource()->Phone();
    if (walk(numbers)) {
        for (; !numbers->isEOF(); numbers->moveNext()) {
            t.addRow();
            const int type = valueOf(*numbers, "Type").toInt();
            t.setValue(QStringLiteral("Type"), ReportTexts::phoneTypeText(type));
            if (type == 0 || type == 1)
                t.setValue(
                    QStringLiteral("Format"), decoded(*numbers, "Format", ReportTexts::phoneFormatText));
            t.setValue(QStringLiteral("ID"), valueOf(*numbers, "ID"));
            t.setValue(QStringLiteral("Enabled"), valueOf(*numbers, "Enabled"));
            t.setValue(QStringLiteral("Digits"), valueOf(*numbers, "Digits"));
            t.setValue(QStringLiteral("NumberOfAttempts"), numberText(*numbers, "NumberOfAttempts"));
            t.setValue(QStringLiteral("Notes"), valueOf(*numbers, "Notes"));
            for (const char *field : { "CharacterFormat", "PagerReporting", "PinNumber", "MaxMessageLength" })
                t.setValue(QString::fromLatin1(field), empty);
        }
    }
    RecordSet *pagers = context.dataSource()->PhonePager();
    if (walk(pagers)) {
        for (; !pagers->isEOF(); pagers->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("Type"), QStringLiteral("Pager"));
            t.setValue(QStringLiteral("ID"), valueOf(*pagers, "ID"));
            t.setValue(QStringLiteral("Enabled"), valueOf(*pagers, "Enabled"));
            t.setValue(QStringLiteral("Digits"), valueOf(*pagers, "Digits"));
            t.setValue(QStringLiteral("NumberOfAttempts"), numberText(*pagers, "NumberOfAttempts"));
            t.setValue(QStringLiteral("Format"), decoded(*pagers, "Format", ReportTexts::pagerFormatText));
            t.setValue(QStringLiteral("CharacterFormat"),
                decoded(*pagers, "CharacterFormat", ReportTexts::pagerCharacterFormatText));
            QList<bool> partitions;
            for (int n = 1; n <= 8; ++n)
                partitions.append(
                    pagers->value(QStringLiteral("Partition%1Reports2Pager").arg(n)).toInt() != 0);
            t.setValue(QStringLiteral("PagerReporting"),
                ReportTexts::pagerReporting(
                    valueOf(*pagers, "SystemReports2Pager").toInt() != 0, partitions));
            t.setValue(QStringLiteral("PinNumber"), valueOf(*pagers, "PagerPinNumber"));
            t.setValue(QStringLiteral("MaxMessageLength"), numberText(*pagers, "MaxMessageLength"));
            t.setValue(QStringLiteral("Notes"), valueOf(*pagers, "Notes"));
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Phones"));
    l.title = QStringLiteral("Phones");
    struct Col {
        const char *heading;
        const char *field;
        int width;
        bool grows;
    };
    const QList<Col> columns { { "Type", "Type", 1200, false }, { "ID  ", "ID", 450, false },
        { "Enabled", "Enabled", 750, false }, { "Attempts", "NumberOfAttempts", 800, false },
        { "Format", "Format", 2300, false }, { "Character Format", "CharacterFormat", 1000, false },
        { "Pager Reports", "PagerReporting", 1700, true }, { "Pin Number", "PinNumber", 1300, true },
        { "Max Message Length", "MaxMessageLength", 1000, false } };
    int left = 0;
    for (const Col &col : columns) {
        l.pageHeader.append(
            ReportCell::label(QString::fromLatin1(col.heading), left, 0, col.width, 285).growing().inBold());
        ReportCell cell = ReportCell::field(QString::fromLatin1(col.field), left, 0, col.width);
        cell.grows = col.grows;
        l.detail.append(cell);
        left += col.width + 40;
    }
    l.pageHeader.append(ReportCell::rule(0, 600, left));
    l.detail.append(ReportCell::label(QStringLiteral("Number"), 0, 300, 700).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("Digits"), 750, 300, 2700));
    l.detail.append(ReportCell::label(QStringLiteral("Notes :"), 3550, 300, 700).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("Notes"), 4300, 300, 6400).growing());
    l.detailRuleBelow = true;
    return report;
}

BuiltReport menuOutputs(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("Partition"), Kind::Integer);
    t.appendField(QStringLiteral("OutPut"), Kind::Integer);
    t.appendText(QStringLiteral("Type"), 45);
    t.appendText(QStringLiteral("Text"), 45);
    t.appendText(QStringLiteral("Notes"), 120, Nullable::Yes);

    RecordSet *source = context.dataSource()->MenuOutputControl();
    context.loadUserTextTable(true, 4, 8);
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("Partition"), valueOf(*source, "PartitionNumber"));
            t.setValue(QStringLiteral("OutPut"), valueOf(*source, "OutputNumber"));
            t.setValue(QStringLiteral("Type"), decoded(*source, "Type", ReportTexts::menuOutputTypeText));
            t.setValue(QStringLiteral("Text"), context.decode(valueOf(*source, "OutputText")));
            t.setValue(QStringLiteral("Notes"), valueOf(*source, "Notes"));
        }
    }
    report.layout = ReportLayout::table(context.caption(QStringLiteral("Menu Outputs")),
        QStringLiteral("Menu Outputs"),
        { { "Partition", "Partition", 900, Qt::AlignHCenter }, { "Output", "OutPut", 900, Qt::AlignHCenter },
            { "Type", "Type", 1200 }, { "Displayed Text", "Text", 3400, Qt::AlignLeft, true },
            { "Notes", "Notes", 4000, Qt::AlignLeft, true } });
    return report;
}

} // namespace AccessPhoneReports
