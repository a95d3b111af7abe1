#pragma once

#include "server/core/CDoc.h"
#include "server/core/TagValueLock.h"

#include <QVariant>

// A client's write of one of the document's items: the value set under the
// item lock, then the write handled as the server handles a client's.
// False when the document refuses the value.
inline bool clientWrite(CDoc &doc, const QString &item, const QVariant &value)
{
    const TagPtr tag = doc.findItem(item);
    {
        TagValueLock lock;
        tag->setValue(value);
    }
    return tag->onClientWrite();
}
