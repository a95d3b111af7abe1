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

// A source number decoded into its report text. A Null has no text: it
// stays Null and prints as an empty cell, never as the text of 0.
template<typename Decode> QVariant decoded(const RecordSet &rs, const char *field, Decode decode)
{
    const QVariant value = valueOf(rs, field);
    return value.isNull() ? QVariant() : QVariant(decode(value.toInt()));
}

// A source number kept as report text; a Null stays Null.
inline QVariant numberText(const RecordSet &rs, const char *field)
{
    const QVariant value = valueOf(rs, field);
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

inline QVariant orEmpty(const QVariant &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : value;
}

} // namespace SourceRows
