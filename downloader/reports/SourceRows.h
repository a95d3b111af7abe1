#pragma once

#include "platform/db/RecordSet.h"

#include <QVariant>

// Reading the rows of a data group the way every report builder does.
namespace SourceRows
{

inline QVariant valueOf(const RecordSet &rs, const char *field)
{
    return rs.value(QString::fromLatin1(field));
}

inline int intOf(const RecordSet &rs, const char *field)
{
    return rs.value(QString::fromLatin1(field)).toInt();
}

inline bool walk(RecordSet *rs)
{
    if (!rs || rs->recordCount() == 0)
        return false;
    rs->moveFirst();
    return true;
}

inline QVariant orEmpty(const QVariant &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : value;
}

} // namespace SourceRows
