#include "OutputReports.h"

#include "ReportContext.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "common/General.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/outputs/OutputMapping.h"
#include "platform/db/RecordSet.h"

#include <QHash>

namespace OutputReports
{

namespace
{

using SourceRows::decoded;
using SourceRows::intOf;
using SourceRows::numberText;
using SourceRows::valueOf;
using SourceRows::walk;

using Kind = ReportTable::Kind;
using Nullable = ReportTable::Nullable;

// A designer's heading: one line high, or two (435 twips) at the top.
ReportCell heading(const char *text, int left, int width, bool twoLines, int oneLineTop = 144)
{
    ReportCell cell = ReportCell::label(
        QString::fromLatin1(text), left, twoLines ? 0 : oneLineTop, width, twoLines ? 435 : 285);
    cell.bold = true;
    cell.grows = true;
    return cell;
}

} // namespace

QString outputLocationText(ReportContext &context, const int (&bytes)[5])
{
    OutputMapping::Bytes stored;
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
    case OutputMapping::Kind::Trannel:
        break;
    }
    const QString id = QStringLiteral("%1").arg(location.deviceId, 6, 16, QLatin1Char('0')).toUpper();
    const qint32 number = General::hexToLong(id);
    QString text = QStringLiteral("Bus Device: ") + context.busDeviceText(id) + QStringLiteral(" (")
        + (QStringLiteral("00000000") + QString::number(number)).right(8) + QLatin1Char(')');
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

BuiltReport fixedOutputs(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendText(QStringLiteral("OutputType"), 30);
    t.appendText(QStringLiteral("OutputLocation"), 135);
    RecordSet *source = context.dataSource()->FixedOutputs();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            int bytes[5];
            for (int i = 0; i < 5; ++i)
                bytes[i] = source->value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt() & 0xFF;
            t.addRow();
            t.setValue(QStringLiteral("PartitionNumber"), valueOf(*source, "PartitionNumber"));
            t.setValue(QStringLiteral("OutputType"),
                decoded(*source, "OutputType", ReportTexts::fixedOutputTypeText));
            t.setValue(QStringLiteral("OutputLocation"), outputLocationText(context, bytes));
        }
    }
    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Fixed Outputs"));
    l.title = QStringLiteral("Fixed Outputs");
    l.titleLeft = 4032;
    l.pageHeader = { heading("Partition", 0, 864, false, 0), heading("Output Type", 1008, 1152, false, 0),
        heading("Output Location", 2304, 1590, false, 0) };
    l.detail = { ReportCell::field(QStringLiteral("PartitionNumber"), 288, 0, 420),
        ReportCell::field(QStringLiteral("OutputType"), 1152, 0, 1005),
        ReportCell::field(QStringLiteral("OutputLocation"), 2304, 0, 6912).growing() };
    return report;
}

BuiltReport leds(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("LEDIndex"), Kind::Integer);
    t.appendText(QStringLiteral("LEDModuleID"), 20);
    t.appendField(QStringLiteral("LEDNumber"), Kind::Integer);
    t.appendText(QStringLiteral("LEDFunction"), 45);
    t.appendText(QStringLiteral("LEDData"), 45);
    t.appendText(QStringLiteral("Notes"), 120, Nullable::Yes);
    RecordSet *source = context.dataSource()->LED();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            const int function = intOf(*source, "LEDFunction");
            t.addRow();
            t.setValue(QStringLiteral("LEDIndex"), valueOf(*source, "LEDindex"));
            t.setValue(QStringLiteral("LEDModuleID"),
                ReportTexts::eightDigitId(valueOf(*source, "LEDModuleID").toString()));
            t.setValue(QStringLiteral("LEDNumber"), valueOf(*source, "LEDNumber"));
            t.setValue(QStringLiteral("LEDFunction"), ReportTexts::ledFunctionText(function));
            t.setValue(QStringLiteral("LEDData"),
                ReportTexts::ledDataText(function, intOf(*source, "LEDData1"), intOf(*source, "LEDData2")));
            t.setValue(QStringLiteral("Notes"), valueOf(*source, "Notes"));
        }
    }
    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("LEDs"));
    l.title = QStringLiteral("LEDs");
    l.titleLeft = 3888;
    l.pageHeader = { heading("System LED #", 0, 720, true), heading("LED Module ID", 720, 855, true),
        heading("Module LED #", 1584, 855, true), heading("Function", 2448, 855, false),
        heading("Data", 4464, 435, false), heading("Notes", 5760, 855, false),
        ReportCell::rule(0, 600, 9360) };
    l.detail = { ReportCell::field(QStringLiteral("LEDIndex"), 144, 0, 435),
        ReportCell::field(QStringLiteral("LEDModuleID"), 720, 0, 855),
        ReportCell::field(QStringLiteral("LEDNumber"), 1728, 0, 420),
        ReportCell::field(QStringLiteral("LEDFunction"), 2448, 0, 1872),
        ReportCell::field(QStringLiteral("LEDData"), 4464, 0, 1152),
        ReportCell::field(QStringLiteral("Notes"), 5760, 0, 3456).growing(), ReportCell::rule(0, 300, 9360) };
    return report;
}

BuiltReport schedules(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendField(QStringLiteral("ScheduleNumber"), Kind::Integer);
    static const QStringList days { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
        "Sunday" };
    for (const QString &day : days)
        t.appendField(day, Kind::YesNo);
    t.appendText(QStringLiteral("OnTime"), 25, Nullable::Yes);
    t.appendText(QStringLiteral("OffTime"), 25, Nullable::Yes);
    t.appendText(QStringLiteral("Duration"), 10, Nullable::Yes);
    for (const char *flag : { "NormalSchedule", "HolidayASchedule", "HolidayBSchedule", "TemporarySchedule" })
        t.appendField(QString::fromLatin1(flag), Kind::YesNo);
    t.appendText(QStringLiteral("ArmingType"), 20, Nullable::Yes);
    t.appendField(QStringLiteral("OpenCloseSchedule"), Kind::YesNo);
    t.appendText(QStringLiteral("DaylightSchedule"), 25, Nullable::Yes);
    t.appendText(QStringLiteral("Notes"), 1132, Nullable::Yes);

    RecordSet *source = context.dataSource()->Schedule();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("PartitionNumber"), valueOf(*source, "PartitionNumber"));
            t.setValue(QStringLiteral("ScheduleNumber"), valueOf(*source, "ScheduleNumber"));
            for (const QString &day : days)
                t.setValue(day, source->value(QStringLiteral("Active") + day));
            t.setValue(QStringLiteral("OnTime"), ReportTexts::twelveHourTime(valueOf(*source, "OnTime")));
            t.setValue(QStringLiteral("OffTime"), ReportTexts::twelveHourTime(valueOf(*source, "OffTime")));
            t.setValue(QStringLiteral("Duration"), decoded(*source, "Duration", ReportTexts::durationText));
            for (const char *flag : { "NormalSchedule", "HolidayASchedule", "HolidayBSchedule",
                     "TemporarySchedule", "OpenCloseSchedule" })
                t.setValue(QString::fromLatin1(flag), valueOf(*source, flag));
            t.setValue(
                QStringLiteral("ArmingType"), decoded(*source, "ArmingType", ReportTexts::armingTypeText));
            t.setValue(QStringLiteral("DaylightSchedule"),
                ReportTexts::daylightText(valueOf(*source, "DaylightSchedule")));
            t.setValue(QStringLiteral("Notes"), valueOf(*source, "Notes"));
        }
    }
    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Schedules"));
    l.title = QStringLiteral("Schedules");
    l.titleLeft = 4032;
    l.pageHeader = { heading("Partition", 0, 870, false), heading("Schedule", 864, 870, false),
        heading("On Time", 1728, 576, true), heading("Off Time", 2304, 585, true),
        heading("Duration", 2880, 864, false), heading("Arming Type", 3744, 720, true),
        heading("Normal", 4464, 720, false), heading("Open/Close", 5210, 540, true),
        heading("Temp", 5760, 570, false), heading("M", 6336, 285, false), heading("T", 6624, 285, false),
        heading("W", 6912, 285, false), heading("Th", 7200, 285, false), heading("F", 7488, 300, false),
        heading("S", 7776, 285, false), heading("Su", 8064, 285, false),
        heading("Holiday   A    B", 8352, 720, true) };
    const QList<std::pair<const char *, int>> flags { { "NormalSchedule", 4752 },
        { "OpenCloseSchedule", 5328 }, { "TemporarySchedule", 5904 }, { "Monday", 6336 }, { "Tuesday", 6624 },
        { "Wednesday", 6912 }, { "Thursday", 7200 }, { "Friday", 7488 }, { "Saturday", 7776 },
        { "Sunday", 8064 }, { "HolidayASchedule", 8352 }, { "HolidayBSchedule", 8784 } };
    l.detail = { ReportCell::field(QStringLiteral("PartitionNumber"), 144, 0, 570),
        ReportCell::field(QStringLiteral("ScheduleNumber"), 1008, 0, 435),
        ReportCell::field(QStringLiteral("OnTime"), 1584, 0, 729),
        ReportCell::field(QStringLiteral("OffTime"), 2304, 0, 720),
        ReportCell::field(QStringLiteral("Duration"), 3024, 0, 720),
        ReportCell::field(QStringLiteral("ArmingType"), 3744, 0, 864) };
    for (const auto &[field, left] : flags)
        l.detail.append(ReportCell::field(QString::fromLatin1(field), left, 0, 300).compactYesNo());
    l.detail.append(ReportCell::rule(0, 288, 9072));
    l.detail.append(ReportCell::label(QStringLiteral("Daylight:"), 0, 320, 720));
    l.detail.append(ReportCell::field(QStringLiteral("DaylightSchedule"), 750, 320, 1728));
    l.detail.append(ReportCell::label(QStringLiteral("Notes:"), 2592, 320, 585));
    l.detail.append(ReportCell::field(QStringLiteral("Notes"), 3168, 320, 5907).growing());
    l.detailVerticalRules = true;
    l.detailRuleBelow = true;
    return report;
}

BuiltReport actions(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendText(QStringLiteral("Type"), 20);
    t.appendText(QStringLiteral("Partition"), 10);
    t.appendText(QStringLiteral("Schedules"), 120);

    // The partition of each access code, looked up among all the account's codes.
    QHash<int, int> codePartitions;
    if (RecordSet *codes = context.dataSource()->AccessCode()) {
        codes->clearFilter();
        const int id = codes->fieldIndex(QStringLiteral("Id"));
        const int partition = codes->fieldIndex(QStringLiteral("PartitionNumber"));
        for (int i = 0; i < codes->recordCount(); ++i) {
            const RecordSet::Row row = codes->row(i);
            if (!codePartitions.contains(row.value(id).toInt()))
                codePartitions.insert(row.value(id).toInt(), row.value(partition).toInt());
        }
    }
    RecordSet *source = context.dataSource()->Action();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            // The schedule flags are the fifth to the thirty-sixth columns.
            QList<bool> flags;
            for (int column = 4; column < 36 && column < source->fieldCount(); ++column)
                flags.append(source->value(column).toInt() != 0);
            const QString list = ReportTexts::scheduleList(flags);
            if (list.isEmpty())
                continue;
            const int objectNumber = intOf(*source, "ObjectNumber");
            t.addRow();
            t.setValue(QStringLiteral("Schedules"), list);
            if (intOf(*source, "ObjectType") == 1) {
                t.setValue(
                    QStringLiteral("Type"), QStringLiteral("Accesscode ") + QString::number(objectNumber));
                const auto found = codePartitions.constFind(objectNumber);
                t.setValue(QStringLiteral("Partition"),
                    found == codePartitions.constEnd() ? QStringLiteral("Not Prog.")
                        : *found == 0                  ? QStringLiteral("Global")
                                                       : QString::number(*found));
            } else {
                t.setValue(
                    QStringLiteral("Type"), QStringLiteral("Menu Output ") + QString::number(objectNumber));
                t.setValue(QStringLiteral("Partition"), numberText(*source, "PartitionNumber"));
            }
        }
    }
    if (t.rowCount() == 0) {
        t.addRow();
        t.setValue(QStringLiteral("Type"), QString(QLatin1String("")));
        t.setValue(QStringLiteral("Partition"), QString(QLatin1String("")));
        t.setValue(QStringLiteral("Schedules"), QStringLiteral("No Actions are scheduled for this account"));
    }
    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Actions"));
    l.title = QStringLiteral("Actions");
    l.titleLeft = 3168;
    l.pageHeader = { heading("Action Type", 0, 1152, false, 0), heading("Partition", 1440, 864, false, 0),
        heading("Bound to listed Schedules", 2880, 2304, false, 0) };
    l.detail = { ReportCell::field(QStringLiteral("Type"), 0, 0, 1440, 288),
        ReportCell::field(QStringLiteral("Partition"), 1584, 0, 1152, 288),
        ReportCell::field(QStringLiteral("Schedules"), 2880, 0, 6480, 288).growing() };
    l.reportFooter = { ReportCell::label(
        QStringLiteral("***Actions not listed do not have schedules assigned."), 0, 0, 9360) };
    return report;
}

BuiltReport holidays(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendText(QStringLiteral("ListNumber"), 1);
    t.appendField(QStringLiteral("HolidayNumber"), Kind::Integer);
    t.appendText(QStringLiteral("Date"), 6);
    t.appendText(QStringLiteral("Notes"), 120, Nullable::Yes);
    RecordSet *source = context.dataSource()->Holiday();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("PartitionNumber"), valueOf(*source, "PartitionNumber"));
            t.setValue(
                QStringLiteral("ListNumber"), ReportTexts::holidayListText(intOf(*source, "ListNumber")));
            t.setValue(QStringLiteral("HolidayNumber"), valueOf(*source, "HolidayNumber"));
            t.setValue(QStringLiteral("Date"),
                ReportTexts::holidayDate(intOf(*source, "Month"), intOf(*source, "Day")));
            t.setValue(QStringLiteral("Notes"), valueOf(*source, "Notes"));
        }
    }
    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Holiday List"));
    l.title = QStringLiteral("Holiday List");
    l.titleLeft = 3888;
    l.pageHeader = { heading("Partition", 0, 870, false), heading("List Number", 1152, 720, true),
        heading("Holiday Number", 2160, 1020, true), heading("Date (mm/dd)", 3456, 1155, false),
        heading("Notes", 5184, 870, false) };
    l.detail = { ReportCell::field(QStringLiteral("PartitionNumber"), 288, 0, 420),
        ReportCell::field(QStringLiteral("ListNumber"), 1296, 0, 435),
        ReportCell::field(QStringLiteral("HolidayNumber"), 2448, 0, 435),
        ReportCell::field(QStringLiteral("Date"), 3600, 0, 720),
        ReportCell::field(QStringLiteral("Notes"), 5184, 0, 4032).growing() };
    return report;
}

} // namespace OutputReports
