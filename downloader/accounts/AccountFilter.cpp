/*
 * Tests account rows against the typed prefixes and the scheduled flag, one row at a time by
 * column name or through a predicate that has looked up its columns beforehand. The two state the
 * same conditions separately, so a change to one belongs in the other.
 */
#include "AccountFilter.h"

namespace
{

bool beginsWith(const QVariant &value, const QString &prefix)
{
    return prefix.isEmpty() || value.toString().startsWith(prefix, Qt::CaseInsensitive);
}

bool hasJob(const QVariant &connectionType)
{
    // Null has to be tested first: toInt() would turn it into 0, which counts as a job.
    if (connectionType.isNull())
        return false;
    const int type = connectionType.toInt();
    return type == 0 || type == 1;
}

} // namespace

bool AccountFilter::matches(const RecordSet::Row &row) const
{
    return beginsWith(row.value(QStringLiteral("Folder")), folderPrefix)
        && beginsWith(row.value(QStringLiteral("DownloaderAccountNumber")), accountNumberPrefix)
        && (!scheduledOnly || hasJob(row.value(QStringLiteral("ConnectionType"))));
}

RecordSet::Predicate AccountFilter::predicate(const RecordSet &rows) const
{
    if (isEmpty())
        return {};
    const int folder = rows.fieldIndex(QStringLiteral("Folder"));
    const int number = rows.fieldIndex(QStringLiteral("DownloaderAccountNumber"));
    const int connectionType = rows.fieldIndex(QStringLiteral("ConnectionType"));
    // The filter is captured as a copy, so the predicate may outlive it. The column numbers hold
    // for this record set only.
    return [filter = *this, folder, number, connectionType](const RecordSet::Row &row) {
        return beginsWith(row.value(folder), filter.folderPrefix)
            && beginsWith(row.value(number), filter.accountNumberPrefix)
            && (!filter.scheduledOnly || hasJob(row.value(connectionType)));
    };
}
