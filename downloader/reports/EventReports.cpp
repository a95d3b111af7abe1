/*
 * Describes three event reports as data: a function fills a ReportDeclaration with columns and a
 * row source, then returns what build makes of it for the caller's context. The cell values come
 * from lambdas and ColumnValue helpers that take one record, so these functions read no rows
 * themselves. The codes of the general and specific types are narrowed to qint16 and turned into
 * words by the shared text helpers. The history adds a row test and a second print line; its Date
 * column and its filter use the same date conversion, so the day printed is the day tested.
 */
#include "EventReports.h"

#include "ReportContext.h"
#include "ReportDeclaration.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/texts/EventTypeTexts.h"
#include "controls/texts/HistoryText.h"
#include "platform/db/RecordSet.h"

#include <QDateTime>

namespace EventReports
{

namespace
{

using SourceRows::intOf;
using SourceRows::valueOf;

namespace Value = ColumnValue;

// Reduces a stored date to a calendar day, whatever type it arrives in. A value in no known form
// gives an invalid QDate, which the history filter rejects.
QDate dateOf(const QVariant &stored)
{
    // The time of day is dropped here, so 5 March 23:59 and 5 March 00:00 compare as the same day.
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    // Text is tried as an ISO date with time first, and as a plain ISO date if that fails.
    const QDateTime parsed = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.date() : QDate::fromString(stored.toString(), Qt::ISODate);
}

} // namespace

// All three tests must pass. The date bounds are both exclusive: to list the whole of March, start
// must be the last day of February and end must be 1 April. A filter whose end was never set
// accepts nothing, since a null QDate sorts before a valid one.
bool HistoryFilter::accepts(const QVariant &date, int partitionNumber, int generalTypeNumber) const
{
    // An undated event is left out even when partition and general type are set to all.
    if (date.isNull() || !date.isValid())
        return false;
    const QDate day = dateOf(date);
    // With start 1 March and end 3 March, 2 March alone passes.
    if (!day.isValid() || !(day > start) || !(day < end))
        return false;
    // 254 switches this test off. Any other number, 255 included, must equal the partition number
    // stored in the row.
    if (partition != 254 && partitionNumber != partition)
        return false;
    return generalType == 100 || generalTypeNumber == generalType;
}

BuiltReport reportingMask(ReportContext &context)
{
    // The one name serves both as the report's field and as the stored column, so this helper
    // suits just those columns where the two agree; the printed heading is given apart.
    const auto flag = [](const char *field, const char *heading, int width) {
        return ReportColumn::yesNo(QString::fromLatin1(field), Value::stored(field))
            .printed(QString::fromLatin1(heading), width, Qt::AlignHCenter);
    };
    ReportDeclaration report;
    report.caption = QStringLiteral("Reproting Mask");
    report.title = QStringLiteral("Event Reporting Mask");
    report.columns = {
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .printed(QStringLiteral("Partition"), 750, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("GeneralType"), 70,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(EventTypeTexts::generalTypeName(qint16(intOf(row, "GeneralType"))));
            })
            .printed(QStringLiteral("General Type"), 1600)
            .growing(),
        ReportColumn::text(QStringLiteral("SpecificType"), 70,
            [](const RecordSet &row, ReportContext &) {
                // A specific type is looked up together with its general type, so both codes are
                // read from the row.
                return QVariant(ReportTexts::specificTypeText(
                    qint16(intOf(row, "GeneralType")), qint16(intOf(row, "SpecificType"))));
            })
            .printed(QStringLiteral("Specific Type"), 1900)
            .growing(),
        flag("Report2Phone1", "Phone 1", 600),
        flag("Report2Phone2", "Phone 2", 600),
        flag("Print", "Print", 500),
        flag("StoreInHistoryBuffer", "History", 600),
        flag("Report2Pager", "Pager", 500),
        flag("Report2Buddy", "Buddy", 500),
        flag("HighPriority", "High Priority", 700),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::orEmpty("Notes"))
            .printed(QStringLiteral("Notes :"), 2000)
            .growing(),
    };
    // Names the eleven columns above once each, but with SpecificType ahead of GeneralType. A
    // column renamed or added there must be changed here too. The blank that ends the first
    // literal matters: without it Print and StoreInHistoryBuffer would join into one name.
    report.fieldOrder
        = QStringLiteral("PartitionNumber SpecificType GeneralType Report2Phone1 Report2Phone2 Print "
                         "StoreInHistoryBuffer Report2Pager Report2Buddy HighPriority Notes")
              .split(u' ');
    report.rows = { { [](KorvelDataSource &ds) { return ds.EventReportingMask(); } } };
    return report.build(context);
}

// Unlike the other two reports, this one sets no field order. Delay and priority are stored as
// codes and printed through their name functions.
BuiltReport alarmPriority(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Alarm Priority");
    report.title = QStringLiteral("Alarm Priority");
    report.columns = {
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .printed(QStringLiteral("Partition"), 900, Qt::AlignHCenter),
        // The alarm texts: keys 100 and up, those of general type 1.
        ReportColumn::text(QStringLiteral("SpecificType"), 30,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(ReportTexts::specificTypeText(1, qint16(intOf(row, "SpecificType"))));
            })
            .printed(QStringLiteral("Specific Type"), 2400),
        ReportColumn::yesNo(QStringLiteral("NotAbortable"), Value::stored("NotAbortable"))
            .printed(QStringLiteral("Not Abortable"), 1000, Qt::AlignHCenter)
            .inFrame(),
        ReportColumn::text(QStringLiteral("ReportingDelay"), 20,
            Value::decoded("ReportingDelay", ReportTexts::reportingDelayName))
            .printed(QStringLiteral("Reporting Delay"), 1500),
        ReportColumn::text(
            QStringLiteral("Priority"), 20, Value::decoded("Priority", ReportTexts::alarmPriorityName))
            .printed(QStringLiteral("Priority"), 1600),
        ReportColumn::text(QStringLiteral("Notes"), 120, Value::orEmpty("Notes"))
            .printed(QStringLiteral("Notes"), 3100)
            .growing(),
    };
    report.rows = { { [](KorvelDataSource &ds) { return ds.EventAlarmPriorityMask(); } } };
    return report.build(context);
}

// The Text column has no printed heading or width among the columns; it is placed by the second
// line set up near the end.
BuiltReport history(ReportContext &context, const HistoryFilter &filter)
{
    // These two readers hold no state and are copied into the column lambdas, so that those refer
    // to no local variable of this function.
    const auto generalType = [](const RecordSet &row) { return qint16(intOf(row, "GeneralType")); };
    const auto specificType = [](const RecordSet &row) { return qint16(intOf(row, "SpecificType")); };
    ReportDeclaration report;
    report.caption = QStringLiteral("History");
    report.title = QStringLiteral("History");
    report.columns = {
        ReportColumn::integer(QStringLiteral("EventNumber"), Value::stored("EventNumber"))
            .printed(QStringLiteral("Event"), 800, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("Date"), 10,
            [](const RecordSet &row, ReportContext &) {
                // Month and day are not padded: 5 March 2024 prints as 3/5/2024.
                return QVariant(dateOf(valueOf(row, "Date")).toString(QStringLiteral("M/d/yyyy")));
            })
            .printed(QStringLiteral("Date"), 1100, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("Time"), 15,
            [](const RecordSet &row, ReportContext &) {
                const QVariant time = valueOf(row, "Time");
                // A null time is answered here and does not reach timeOfDay.
                return QVariant(time.isNull() ? QString(QLatin1String("")) : ReportTexts::timeOfDay(time));
            })
            .printed(QStringLiteral("Time"), 1300),
        ReportColumn::text(QStringLiteral("PartitionNumber"), 8,
            [](const RecordSet &row, ReportContext &) {
                return QVariant(HistoryText::partitionText(intOf(row, "PartitionNumber")));
            })
            .printed(QStringLiteral("Partition"), 900),
        ReportColumn::yesNo(QStringLiteral("IsValid"), Value::stored("IsValid"))
            .printed(QStringLiteral("Valid"), 600, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("GeneralType"), 35,
            [generalType](const RecordSet &row, ReportContext &) {
                return QVariant(EventTypeTexts::generalTypeName(generalType(row)));
            })
            .printed(QStringLiteral("General Type"), 2800)
            .growing(),
        ReportColumn::text(QStringLiteral("SpecificType"), 35,
            [generalType, specificType](const RecordSet &row, ReportContext &) {
                return QVariant(ReportTexts::specificTypeText(generalType(row), specificType(row)));
            })
            .printed(QStringLiteral("Specific Type"), 2800)
            .growing(),
        ReportColumn::text(QStringLiteral("Text"), 120,
            [generalType, specificType](const RecordSet &row, ReportContext &) {
                HistoryText::Event event;
                event.generalType = generalType(row);
                event.specificType = specificType(row);
                event.sensorOrUnitNumber = valueOf(row, "SensorOrUnitNumber").toLongLong();
                event.userId = valueOf(row, "UserId").toLongLong();
                event.misc = valueOf(row, "Misc").toLongLong();
                // Just the low byte is kept, so a stored -1 becomes 255.
                event.statusFlags = intOf(row, "StatusFlags") & 0xFF;
                return QVariant(HistoryText::eventText(event));
            }),
    };
    report.fieldOrder
        = QStringLiteral("EventNumber Date Time PartitionNumber GeneralType SpecificType Text IsValid")
              .split(u' ');
    // The empty braces leave the second member of the row source at its default, so that the row
    // test lands in the third. The filter is copied into the lambda, and the caller's object need
    // not outlive the call.
    report.rows = { { [](KorvelDataSource &ds) { return ds.HistoryBuffer(); }, {},
        [filter](const RecordSet &row, ReportContext &) {
            return filter.accepts(
                valueOf(row, "Date"), intOf(row, "PartitionNumber"), qint16(intOf(row, "GeneralType")));
        } } };
    // The second line: the event's text across the two type columns.
    const int typesLeft = 800 + 1100 + 1300 + 900 + 600 + 5 * 60;
    // typesLeft is the left edge of the General Type column: the five fixed widths make 4700, and
    // five gaps of 60 bring it to 5000. The label ends 60 before that, at 4940. The text is 5660
    // wide, which is two type columns of 2800 and the gap between them. Changing one of these
    // column widths means changing the sum as well.
    report.detailAfter
        = { ReportCell::label(QStringLiteral("Text :  "), 0, 300, typesLeft - 60).rightAligned(),
              ReportCell::field(QStringLiteral("Text"), typesLeft, 300, 5660).growing() };
    return report.build(context);
}

} // namespace EventReports
