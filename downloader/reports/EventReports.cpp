#include "EventReports.h"

#include "ReportContext.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/zones/EventTypeTexts.h"
#include "controls/pages/zones/HistoryText.h"
#include "platform/db/RecordSet.h"

#include <QDateTime>

namespace EventReports
{

namespace
{

using SourceRows::decoded;
using SourceRows::intOf;
using SourceRows::numberText;
using SourceRows::orEmpty;
using SourceRows::valueOf;
using SourceRows::walk;

using Kind = ReportTable::Kind;
using Column = ReportLayout::Column;

QDate dateOf(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    const QDateTime parsed = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.date() : QDate::fromString(stored.toString(), Qt::ISODate);
}

} // namespace

bool HistoryFilter::accepts(const QVariant &date, int partitionNumber, int generalTypeNumber) const
{
    if (date.isNull() || !date.isValid())
        return false;
    const QDate day = dateOf(date);
    if (!day.isValid() || !(day > start) || !(day < end))
        return false;
    if (partition != 254 && partitionNumber != partition)
        return false;
    return generalType == 100 || generalTypeNumber == generalType;
}

BuiltReport reportingMask(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendText(QStringLiteral("SpecificType"), 70);
    t.appendText(QStringLiteral("GeneralType"), 70);
    static const QStringList flags { "Report2Phone1", "Report2Phone2", "Print", "StoreInHistoryBuffer",
        "Report2Pager", "Report2Buddy", "HighPriority" };
    for (const QString &flag : flags)
        t.appendField(flag, Kind::YesNo);
    t.appendText(QStringLiteral("Notes"), 120);

    RecordSet *source = context.dataSource()->EventReportingMask();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            const int general = qint16(intOf(*source, "GeneralType"));
            t.addRow();
            t.setValue(QStringLiteral("PartitionNumber"), valueOf(*source, "PartitionNumber"));
            t.setValue(QStringLiteral("SpecificType"),
                ReportTexts::specificTypeText(general, qint16(intOf(*source, "SpecificType"))));
            t.setValue(QStringLiteral("GeneralType"), EventTypeTexts::generalTypeName(general));
            for (const QString &flag : flags)
                t.setValue(flag, source->value(flag));
            t.setValue(QStringLiteral("Notes"), orEmpty(valueOf(*source, "Notes")));
        }
    }
    report.layout = ReportLayout::table(context.caption(QStringLiteral("Reproting Mask")),
        QStringLiteral("Event Reporting Mask"),
        { { "Partition", "PartitionNumber", 750, Qt::AlignHCenter },
            { "General Type", "GeneralType", 1600, Qt::AlignLeft, true },
            { "Specific Type", "SpecificType", 1900, Qt::AlignLeft, true },
            { "Phone 1", "Report2Phone1", 600, Qt::AlignHCenter },
            { "Phone 2", "Report2Phone2", 600, Qt::AlignHCenter },
            { "Print", "Print", 500, Qt::AlignHCenter },
            { "History", "StoreInHistoryBuffer", 600, Qt::AlignHCenter },
            { "Pager", "Report2Pager", 500, Qt::AlignHCenter },
            { "Buddy", "Report2Buddy", 500, Qt::AlignHCenter },
            { "High Priority", "HighPriority", 700, Qt::AlignHCenter },
            { "Notes :", "Notes", 2000, Qt::AlignLeft, true } });
    return report;
}

BuiltReport alarmPriority(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendText(QStringLiteral("SpecificType"), 30);
    t.appendField(QStringLiteral("NotAbortable"), Kind::YesNo);
    t.appendText(QStringLiteral("ReportingDelay"), 20);
    t.appendText(QStringLiteral("Priority"), 20);
    t.appendText(QStringLiteral("Notes"), 120);

    RecordSet *source = context.dataSource()->EventAlarmPriorityMask();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("PartitionNumber"), valueOf(*source, "PartitionNumber"));
            // The alarm texts: keys 100 and up, those of general type 1.
            t.setValue(QStringLiteral("SpecificType"),
                ReportTexts::specificTypeText(1, qint16(intOf(*source, "SpecificType"))));
            t.setValue(QStringLiteral("NotAbortable"), valueOf(*source, "NotAbortable"));
            t.setValue(QStringLiteral("ReportingDelay"),
                decoded(*source, "ReportingDelay", ReportTexts::reportingDelayName));
            t.setValue(
                QStringLiteral("Priority"), decoded(*source, "Priority", ReportTexts::alarmPriorityName));
            t.setValue(QStringLiteral("Notes"), orEmpty(valueOf(*source, "Notes")));
        }
    }
    report.layout = ReportLayout::table(context.caption(QStringLiteral("Alarm Priority")),
        QStringLiteral("Alarm Priority"),
        { { "Partition", "PartitionNumber", 900, Qt::AlignHCenter },
            { "Specific Type", "SpecificType", 2400 },
            { "Not Abortable", "NotAbortable", 1000, Qt::AlignHCenter },
            { "Reporting Delay", "ReportingDelay", 1500 }, { "Priority", "Priority", 1600 },
            { "Notes", "Notes", 3100, Qt::AlignLeft, true } });
    for (ReportCell &cell : report.layout.detail) {
        if (cell.text == QLatin1String("NotAbortable"))
            cell.framed = true;
    }
    return report;
}

BuiltReport history(ReportContext &context, const HistoryFilter &filter)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("EventNumber"), Kind::Integer);
    t.appendText(QStringLiteral("Date"), 10);
    t.appendText(QStringLiteral("Time"), 15);
    t.appendText(QStringLiteral("PartitionNumber"), 8);
    t.appendText(QStringLiteral("GeneralType"), 35);
    t.appendText(QStringLiteral("SpecificType"), 35);
    t.appendText(QStringLiteral("Text"), 120);
    t.appendField(QStringLiteral("IsValid"), Kind::YesNo);

    RecordSet *source = context.dataSource()->HistoryBuffer();
    if (walk(source)) {
        for (; !source->isEOF(); source->moveNext()) {
            const QVariant date = valueOf(*source, "Date");
            const int partition = intOf(*source, "PartitionNumber");
            const int general = qint16(intOf(*source, "GeneralType"));
            if (!filter.accepts(date, partition, general))
                continue;
            HistoryText::Event event;
            event.generalType = general;
            event.specificType = qint16(intOf(*source, "SpecificType"));
            event.sensorOrUnitNumber = valueOf(*source, "SensorOrUnitNumber").toLongLong();
            event.userId = valueOf(*source, "UserId").toLongLong();
            event.misc = valueOf(*source, "Misc").toLongLong();
            event.statusFlags = intOf(*source, "StatusFlags") & 0xFF;
            const QVariant time = valueOf(*source, "Time");
            t.addRow();
            t.setValue(QStringLiteral("EventNumber"), valueOf(*source, "EventNumber"));
            t.setValue(QStringLiteral("Date"), dateOf(date).toString(QStringLiteral("M/d/yyyy")));
            t.setValue(QStringLiteral("Time"),
                time.isNull() ? QString(QLatin1String("")) : ReportTexts::timeOfDay(time));
            t.setValue(QStringLiteral("PartitionNumber"), HistoryText::partitionText(partition));
            t.setValue(QStringLiteral("GeneralType"), EventTypeTexts::generalTypeName(general));
            t.setValue(
                QStringLiteral("SpecificType"), ReportTexts::specificTypeText(general, event.specificType));
            t.setValue(QStringLiteral("Text"), HistoryText::eventText(event));
            t.setValue(QStringLiteral("IsValid"), valueOf(*source, "IsValid"));
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("History"));
    l.title = QStringLiteral("History");
    const QList<Column> columns { { "Event", "EventNumber", 800, Qt::AlignHCenter },
        { "Date", "Date", 1100, Qt::AlignHCenter }, { "Time", "Time", 1300 },
        { "Partition", "PartitionNumber", 900 }, { "Valid", "IsValid", 600, Qt::AlignHCenter },
        { "General Type", "GeneralType", 2800, Qt::AlignLeft, true },
        { "Specific Type", "SpecificType", 2800, Qt::AlignLeft, true } };
    l = ReportLayout::table(l.caption, l.title, columns);
    // The second line: the event's text across the two type columns.
    const int typesLeft = 800 + 1100 + 1300 + 900 + 600 + 5 * 60;
    l.detail.append(ReportCell::label(QStringLiteral("Text :  "), 0, 300, typesLeft - 60).rightAligned());
    l.detail.append(ReportCell::field(QStringLiteral("Text"), typesLeft, 300, 5660).growing());
    return report;
}

} // namespace EventReports
