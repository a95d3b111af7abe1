/*
 * Works on its own copy: codes 0 and 1 with value 5 gain a third entry, with value 1 nothing.
 */
#include "CodedValue.h"

#include <algorithm>

QList<CodedValue> CodedValue::withValue(QList<CodedValue> list, int value)
{
    const bool listed = std::any_of(
        list.cbegin(), list.cend(), [value](const CodedValue &entry) { return entry.value == value; });
    if (!listed)
        list.append({ value, QStringLiteral("Unknown") });
    return list;
}
