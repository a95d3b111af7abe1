#include "LogFilter.h"

#include <QDateTime>

namespace
{

bool startsWith(const QVariant &value, const QString &prefix)
{
    if (prefix.isEmpty())
        return true;
    if (value.isNull())
        return false;
    return value.toString().startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

bool LogFilter::matches(const RecordSet::Row &row) const
{
    const QVariant stamp = row.value(QStringLiteral("DateTime"));
    if (stamp.isNull())
        return false;
    const QDateTime when = stamp.toDateTime();
    if (!when.isValid())
        return false;
    // The events are stamped with the server's local time; the calendar day
    // of the stamp is what the operator picked.
    const bool onOrAfter = when.date() >= date;
    if ((side == DateSide::After) != onOrAfter)
        return false;
    return startsWith(row.value(QStringLiteral("DownloaderAccountNumber")), accountPrefix)
        && startsWith(row.value(QStringLiteral("Description")), descriptionPrefix);
}

RecordSet::Predicate LogFilter::predicate() const
{
    return [filter = *this](const RecordSet::Row &row) { return filter.matches(row); };
}
