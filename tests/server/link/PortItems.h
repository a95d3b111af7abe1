#pragma once

#include "server/core/OTagGroup.h"
#include "server/core/TagValueLock.h"

#include <QVariant>

// A port's item as a client writes and reads it: found by its name in any
// letter case, its value under the item lock.
namespace PortItems
{
inline void set(const OTagGroup &group, const QString &name, const QVariant &value)
{
    const TagPtr tag = group.findTag(name, Qt::CaseInsensitive);
    TagValueLock lock;
    tag->setValue(value);
}

inline QVariant value(const OTagGroup &group, const QString &name)
{
    const TagPtr tag = group.findTag(name, Qt::CaseInsensitive);
    TagValueLock lock;
    return tag->value();
}
} // namespace PortItems
