#include "SetTimeGroup.h"

#include "BatchBuilder.h"
#include "platform/db/RecordSet.h"

#include <QTimeZone>

SetTimeGroup::SetTimeGroup()
    : DataGroup({ QStringLiteral("Uploading Set Time Group(Not Used!)"),
        QStringLiteral("Setting the panel's time and date") })
{
}

QByteArray SetTimeGroup::clockItems(const QDateTime &panelTime)
{
    const QDate date = panelTime.date();
    const QTime time = panelTime.time();
    // Monday 0 .. Sunday 6.
    const int weekday = date.dayOfWeek() - 1;
    QByteArray items;
    items.append("\x11\x01\x00\x03", 4)
        .append(char(date.month()))
        .append(char(date.day()))
        .append(char(date.year() % 100));
    items.append("\x11\x02\x00\x03", 4)
        .append(char(time.hour()))
        .append(char(time.minute()))
        .append(char(time.second()));
    items.append("\x11\x03\x00\x01", 4).append(char(weekday));
    return items;
}

bool SetTimeGroup::BuildDownload(BatchList &batches)
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    auto system = openAccountRows(QStringLiteral("tblSystem"), EmptyRows::Refused);
    if (!system)
        return false;
    system->moveFirst();
    const QVariant offset = system->value(QStringLiteral("TimeOffset"));
    // No offset: the panel keeps its clock, and the download goes on.
    if (offset.isNull())
        return true;
    bool ok = false;
    const double hours = offset.toDouble(&ok);
    if (!ok)
        return false;

    // The offset moves the wall clock, whatever daylight saving does meanwhile.
    const QDateTime wallClock(now.date(), now.time(), Qt::UTC);
    const QDateTime panelTime = wallClock.addMSecs(qint64(hours * 3600.0 * 1000.0));
    // The clock items join the last body when they fit in it to the limit.
    BatchBuilder builder(
        batches, BatchBuilder::Writes, replyLimit(), requestLimit(), BatchBuilder::kNoMargin);
    builder.resume();
    builder.add(clockItems(panelTime));
    builder.finish();
    return true;
}
