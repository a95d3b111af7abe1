/*
 * Holds a group's items and moves tag values to the client in two steps. add resolves ids to tags
 * and gives each item a server handle; scan and markRead copy tag values into the item's cache and
 * set its changed mark; collectChanged and buildStream turn marked items into results and clear
 * the marks. read goes past the cache and answers from the tags directly. Where both locks are
 * needed, the table lock is taken before the tag value lock, and new code must keep that order to
 * avoid a deadlock.
 */
#include "OpcItemTable.h"

#include "CDoc.h"
#include "ODevice.h"
#include "OKorvelServerTag.h"
#include "TagValueLock.h"
#include "platform/opc/OpcStream.h"
#include "platform/opc/OpcVariant.h"

#include <atomic>

using namespace Opc;

namespace
{
// Shared by all tables, so a handle from one group is not found in another. It starts at 1 because
// changeItems treats 0 as the end of a call. As handles rise, the map walks the items in the order
// they were added.
std::atomic<quint32> nextItemHandle { 1 };
}

OpcItemTable::~OpcItemTable()
{
    // Each item gives back the one use that add took, and each topic its one addTopic. Devices are
    // held by plain pointer, so they must outlive the table.
    QMutexLocker locker(&m_lock);
    for (auto &[handle, item] : m_items)
        item.tag->releaseUse();
    m_items.clear();
    for (const Topic &topic : std::as_const(m_topics))
        topic.device->releaseTopic();
    m_topics.clear();
}

// The tag's own type can overrule the request. A VT_BSTR tag stays text, and a VT_UI2 tag goes out
// as VT_R8 when analog and as VT_I4 otherwise, so asking for VT_I2 on a non-analog VT_UI2 tag
// gives VT_I4. For other tags the request wins, and VT_EMPTY falls back to VT_R8 for analog tags
// or else the canonical type.
quint16 OpcItemTable::deliveredType(const TagPtr &tag, quint16 requested)
{
    if (tag->canonicalType() == VT_BSTR)
        return VT_BSTR;
    if (tag->canonicalType() == VT_UI2)
        return tag->isAnalog() ? VT_R8 : VT_I4;
    if (requested != VT_EMPTY)
        return requested;
    return tag->isAnalog() ? quint16(VT_R8) : tag->canonicalType();
}

QList<TagPtr> OpcItemTable::topicTags() const
{
    QList<TagPtr> tags;
    for (const Topic &topic : m_topics)
        tags += topic.tags;
    return tags;
}

AddItemsResult OpcItemTable::add(CDoc *doc, const QList<ItemDef> &defs)
{
    AddItemsResult result;
    QMutexLocker locker(&m_lock);
    for (const ItemDef &def : defs) {
        ODevice *device = nullptr;
        TagPtr tag = doc ? doc->findItem(def.itemId, &device) : TagPtr();
        // Results and errors stay at the index of their definition, so a failed id still adds an
        // empty result. Without a document every id is unknown.
        if (!tag || !device) {
            result.items.append(ItemResult {});
            result.errors.append(OPC_E_UNKNOWNITEMID);
            continue;
        }
        auto topic = std::find_if(
            m_topics.begin(), m_topics.end(), [device](const Topic &t) { return t.device == device; });
        // A device gets one addTopic however many of its items are added: three items on one
        // device make one topic with three tags. The topic stays until the table is destroyed,
        // even when remove has emptied its tag list.
        if (topic == m_topics.end()) {
            device->addTopic();
            m_topics.append(Topic { device, {} });
            topic = m_topics.end() - 1;
        }
        // A tag added twice is listed twice; remove takes out one entry per item.
        topic->tags.append(tag);
        Item item;
        item.active = def.active;
        item.clientHandle = def.clientHandle;
        item.requestedType = deliveredType(tag, def.requestedType);
        item.tag = tag;
        item.device = device;
        tag->addUse();
        const quint32 handle = nextItemHandle++;
        m_items.emplace(handle, item);
        result.items.append(ItemResult { handle, tag->canonicalType(), tag->accessRights() });
        result.errors.append(S_OK);
    }
    return result;
}

Errors OpcItemTable::changeItems(
    const QList<quint32> &handles, const std::function<void(qsizetype, ItemMap::iterator)> &change)
{
    Errors result;
    QMutexLocker locker(&m_lock);
    for (qsizetype i = 0; i < handles.size(); ++i) {
        // A zero handle ends the call: the items before it stay changed.
        if (handles[i] == 0)
            return Errors { E_FAIL, result.errors };
        // The lookup is done afresh for each handle, so change may erase the item, as remove does.
        // Handles 5, 99 and 6 with 99 unknown give S_OK, OPC_E_INVALIDHANDLE, S_OK and an overall
        // S_FALSE. A handle given to remove twice is unknown the second time.
        const auto found = m_items.find(handles[i]);
        if (found == m_items.end()) {
            result.errors.append(OPC_E_INVALIDHANDLE);
            result.result = S_FALSE;
            continue;
        }
        change(i, found);
        result.errors.append(S_OK);
    }
    return result;
}

Errors OpcItemTable::remove(const QList<quint32> &handles)
{
    return changeItems(handles, [this](qsizetype, ItemMap::iterator found) {
        for (Topic &topic : m_topics) {
            if (topic.device == found->second.device) {
                topic.tags.removeOne(found->second.tag);
                break;
            }
        }
        found->second.tag->releaseUse();
        m_items.erase(found);
    });
}

Errors OpcItemTable::setActiveState(const QList<quint32> &handles, bool active)
{
    return changeItems(
        handles, [active](qsizetype, ItemMap::iterator found) { found->second.active = active; });
}

Errors OpcItemTable::setClientHandles(const QList<quint32> &handles, const QList<quint32> &clientHandles)
{
    if (handles.size() != clientHandles.size())
        return Errors { E_INVALIDARG, {} };
    return changeItems(handles, [&clientHandles](qsizetype i, ItemMap::iterator found) {
        found->second.clientHandle = clientHandles[i];
    });
}

Errors OpcItemTable::setDatatypes(const QList<quint32> &handles, const QList<quint16> &types)
{
    if (handles.size() != types.size())
        return Errors { E_INVALIDARG, {} };
    return changeItems(handles, [&types](qsizetype i, ItemMap::iterator found) {
        // VT_EMPTY becomes the tag's canonical type here and other types are stored as given; the
        // rules of deliveredType apply only in add.
        found->second.requestedType = types[i] == VT_EMPTY ? found->second.tag->canonicalType() : types[i];
    });
}

QList<ItemAttributes> OpcItemTable::attributes() const
{
    QList<ItemAttributes> list;
    QMutexLocker locker(&m_lock);
    for (const auto &[handle, item] : m_items) {
        ItemAttributes a;
        a.itemId = item.tag->name();
        a.active = item.active;
        a.clientHandle = item.clientHandle;
        a.serverHandle = handle;
        a.accessRights = item.tag->accessRights();
        a.requestedType = item.requestedType;
        {
            TagValueLock lock;
            // The type is taken from the value the tag holds now, hence the value lock.
            a.canonicalType = OpcVariant::varType(item.tag->value());
        }
        if (item.tag->isAnalog()) {
            a.euType = 1;
            a.euInfo = QVariantList { item.tag->scaling().lowLimit(), item.tag->scaling().highLimit() };
        }
        list.append(a);
    }
    return list;
}

QList<HResult> OpcItemTable::checkHandles(const QList<quint32> &handles, QList<quint32> *valid) const
{
    QList<HResult> errors;
    QMutexLocker locker(&m_lock);
    for (quint32 handle : handles) {
        if (m_items.count(handle)) {
            errors.append(S_OK);
            if (valid)
                valid->append(handle);
        } else {
            errors.append(OPC_E_INVALIDHANDLE);
        }
    }
    return errors;
}

QList<HResult> OpcItemTable::checkWrites(const QList<quint32> &handles, const QVariantList &values,
    QList<quint32> *knownHandles, QVariantList *knownValues) const
{
    QList<HResult> errors;
    QMutexLocker locker(&m_lock);
    for (qsizetype i = 0; i < handles.size(); ++i) {
        const bool known = m_items.count(handles[i]);
        errors.append(known ? S_OK : OPC_E_INVALIDHANDLE);
        if (known) {
            knownHandles->append(handles[i]);
            // values is indexed like handles and must be at least as long. The two output lists
            // grow together, so equal positions belong together.
            knownValues->append(values[i]);
        }
    }
    return errors;
}

TagPtr OpcItemTable::tag(quint32 handle, quint32 *clientHandle) const
{
    QMutexLocker locker(&m_lock);
    const auto found = m_items.find(handle);
    if (found == m_items.end())
        return {};
    if (clientHandle)
        *clientHandle = found->second.clientHandle;
    return found->second.tag;
}

void OpcItemTable::markChanged(quint32 handle)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_items.find(handle);
    // Only the mark is set; the cached value and quality stay as they are.
    if (found != m_items.end())
        found->second.changed = true;
}

ReadResult OpcItemTable::read(quint32 source, const QList<quint32> &handles, bool groupActive) const
{
    ReadResult result;
    QMutexLocker locker(&m_lock);
    TagValueLock lock;
    for (quint32 handle : handles) {
        const auto found = m_items.find(handle);
        ItemValue v;
        if (found == m_items.end()) {
            v.error = OPC_E_INVALIDHANDLE;
            result.items.append(v);
            result.errors.append(v.error);
            result.result = S_FALSE;
            continue;
        }
        const Item &item = found->second;
        v.clientHandle = item.clientHandle;
        if (source == SourceDevice) {
            item.tag->applyDefaultLocked();
            v.quality = item.tag->quality();
        } else {
            // An inactive group or item still returns its value, but with the out-of-service
            // quality.
            v.quality = (groupActive && item.active) ? item.tag->quality() : quint16(QualityOutOfService);
        }
        v.timeStamp = item.tag->timeStamp();
        v.value = OpcVariant::changeType(item.tag->value(), item.tag->canonicalType());
        result.items.append(v);
        result.errors.append(S_OK);
    }
    return result;
}

bool OpcItemTable::scan()
{
    bool anyChanged = false;
    QMutexLocker locker(&m_lock);
    OKorvelServerTag::applyDefaults(topicTags());
    TagValueLock lock;
    for (auto &[handle, item] : m_items) {
        const QVariant value = item.tag->value();
        // An empty QVariant converts to 0, so the type test is needed for a VT_UI2 item's first
        // value of 0 to count as a change.
        const bool differs = item.tag->canonicalType() == VT_UI2
            ? (OpcVariant::varType(item.cachedValue) != VT_UI2 || item.cachedValue.toUInt() != value.toUInt())
            : !OpcVariant::sameValue(value, item.cachedValue);
        if (differs) {
            item.cachedValue = value;
            item.changed = true;
            anyChanged = true;
        }
        // Quality is compared on its own, so a change of quality with the same value is also
        // marked. Marks are only set here, so a change not yet collected survives the next scan.
        if (item.tag->quality() != item.cachedQuality) {
            item.cachedQuality = item.tag->quality();
            item.changed = true;
            anyChanged = true;
        }
    }
    return anyChanged;
}

QList<ItemValue> OpcItemTable::collectChanged(HResult *masterQuality)
{
    QList<ItemValue> values;
    *masterQuality = S_OK;
    QMutexLocker locker(&m_lock);
    for (auto &[handle, item] : m_items) {
        if (!item.changed)
            continue;
        // The mark is cleared before the conversion, so a value that fails with OPC_E_BADTYPE is
        // reported once and not again until the item is marked anew.
        item.changed = false;
        ItemValue v;
        v.clientHandle = item.clientHandle;
        const quint16 type = item.requestedType == VT_EMPTY ? item.tag->canonicalType() : item.requestedType;
        bool ok = true;
        v.value
            = item.cachedValue.isValid() ? OpcVariant::changeType(item.cachedValue, type, &ok) : QVariant();
        v.error = ok ? S_OK : OPC_E_BADTYPE;
        v.quality = item.cachedQuality;
        {
            TagValueLock lock;
            v.timeStamp = item.tag->timeStamp();
        }
        // Only the low byte is compared, and one item below good makes the whole batch S_FALSE.
        // With the OPC standard's good of 0xC0, a quality of 0x40 fails, while 0x1C0 passes
        // because its low byte is 0xC0.
        if ((v.quality & 0xFF) < QualityGood)
            *masterQuality = S_FALSE;
        values.append(v);
    }
    return values;
}

// Expects the caller to hold the table lock, as markRead does. For an inactive group nothing is
// marked.
void OpcItemTable::refreshCache(bool groupActive)
{
    if (!groupActive)
        return;
    OKorvelServerTag::applyDefaults(topicTags());
    TagValueLock lock;
    for (auto &[handle, item] : m_items) {
        if (!item.active)
            continue;
        item.cachedValue = item.tag->value();
        item.cachedQuality = item.tag->quality();
        item.changed = true;
    }
}

QList<ItemValue> OpcItemTable::markRead(
    const ReadMark &mark, bool groupActive, bool collect, HResult *masterQuality)
{
    {
        // Marked and collected under one hold of the lock (it is recursive
        // for this), so the update thread cannot take the marks in between.
        QMutexLocker locker(&m_lock);
        if (mark.refresh) {
            refreshCache(groupActive);
        } else {
            for (quint32 handle : std::as_const(mark.handles)) {
                const auto found = m_items.find(handle);
                if (found == m_items.end())
                    continue;
                Item &item = found->second;
                quint16 quality;
                TagValueLock lock;
                if (mark.source == SourceDevice) {
                    item.tag->applyDefaultLocked();
                    quality = item.tag->quality();
                } else if (groupActive && item.active) {
                    if (item.device && item.device->value2() != 0)
                        item.tag->applyDefaultLocked();
                    quality = item.tag->quality();
                } else {
                    quality = QualityOutOfService;
                }
                item.cachedValue = item.tag->value();
                item.cachedQuality = quality;
                item.changed = true;
            }
        }
        // Collecting takes every marked item, including those an earlier scan marked. Without
        // collect, masterQuality is left untouched.
        if (collect)
            return collectChanged(masterQuality);
    }
    return {};
}

DataResult OpcItemTable::buildStream(quint32 groupHandle, bool withTime, quint32 transactionId)
{
    // Two passes make sure a failure loses nothing: items are first converted and remembered in
    // taken, and their marks are cleared only once the stream has been built. The pointers in
    // taken stay valid because the lock is held and no item leaves the map.
    QMutexLocker locker(&m_lock);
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
            // One value that cannot be converted or held fails the whole stream, unlike
            // collectChanged, which reports the error per item.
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
    const QByteArray stream = OpcStream::data(groupHandle, transactionId, items, withTime, &ok);
    if (!ok)
        return { E_FAIL, {} };
    for (Item *item : std::as_const(taken))
        item->changed = false;
    return { S_OK, stream };
}
