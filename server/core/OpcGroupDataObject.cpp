// The Data Access 1.0 data object of a group: its streams and the advise
// sinks that receive them.
#include "OpcGroup.h"
#include "TagValueLock.h"
#include "platform/opc/OpcStream.h"
#include "platform/opc/OpcVariant.h"

using namespace Opc;

DataResult OpcGroup::buildStream(bool withTime, quint32 transactionId)
{
    QMutexLocker locker(&m_groupLock);
    QList<OpcStream::DataItem> items;
    QList<Item *> taken;
    for (auto &[handle, item] : m_items) {
        if (!item.changed)
            continue;
        OpcStream::DataItem d;
        d.clientHandle = item.clientHandle;
        const quint16 type = item.requestedType == VT_EMPTY ? item.tag->canonicalType() : item.requestedType;
        if (item.cachedValue.isValid()) {
            bool ok = false;
            d.value = OpcVariant::changeType(item.cachedValue, type, &ok);
            if (!ok || !OpcStream::canHold(type))
                return { E_FAIL, {} };
        }
        d.quality = item.cachedQuality;
        {
            TagValueLock lock;
            d.timeStamp = item.tag->timeStamp();
        }
        items.append(d);
        taken.append(&item);
    }
    bool ok = false;
    const QByteArray stream = OpcStream::data(m_clientHandle, transactionId, items, withTime, &ok);
    if (!ok)
        return { E_FAIL, {} };
    for (Item *item : std::as_const(taken))
        item->changed = false;
    return { S_OK, stream };
}

HResult OpcGroup::queryGetData(const FormatEtc &format)
{
    if (format.tymed != TymedHGlobal)
        return DV_E_TYMED;
    if (format.format == FormatData || format.format == FormatDataTime)
        return S_OK;
    return DV_E_FORMATETC;
}

DataResult OpcGroup::getData(const FormatEtc &format)
{
    const HResult query = queryGetData(format);
    if (failed(query))
        return { query, {} };
    return buildStream(format.format != FormatData, 0);
}

AdviseResult OpcGroup::dAdvise(const FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink)
{
    if (!sink)
        return { E_INVALIDARG, 0 };
    if (format.aspect != AspectContent || format.targetDevice || format.index != -1
        || format.tymed != TymedHGlobal)
        return { E_FAIL, 0 };
    QMutexLocker locker(&m_adviseLock);
    if (!m_adviseHolder)
        m_adviseHolder = std::make_unique<OpcDataAdviseHolder>();
    return { S_OK, m_adviseHolder->advise(format, advf, std::move(sink)) };
}

HResult OpcGroup::dUnadvise(quint32 connection)
{
    QMutexLocker locker(&m_adviseLock);
    if (!m_adviseHolder)
        return OLE_E_ADVISENOTSUPPORTED;
    return m_adviseHolder->unadvise(connection);
}

OpcGroupInterface::EnumAdviseResult OpcGroup::enumDAdvise()
{
    QMutexLocker locker(&m_adviseLock);
    if (!m_adviseHolder)
        return { OLE_E_ADVISENOTSUPPORTED, {} };
    return { S_OK, m_adviseHolder->advises() };
}
