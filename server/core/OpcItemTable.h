#pragma once

#include "OKorvelServerTag.h"
#include "platform/opc/OpcGroupInterface.h"

#include <QList>
#include <QRecursiveMutex>
#include <functional>
#include <map>

class CDoc;
class ODevice;

// The items of one group: resolved item ids with their tags and devices,
// the values last sent and the marks of what is still to be sent. Every call
// holds the table's lock, so a mark and its collection in one call are never
// split by another thread.
class OpcItemTable
{
public:
    OpcItemTable() = default;
    ~OpcItemTable(); // releases the tags and the devices' topics
    OpcItemTable(const OpcItemTable &) = delete;
    OpcItemTable &operator=(const OpcItemTable &) = delete;

    // What a read or refresh request marks for delivery.
    struct ReadMark {
        bool refresh = false; // every active item, from the cache
        quint32 source = Opc::SourceDevice;
        QList<quint32> handles;
    };

    Opc::AddItemsResult add(CDoc *doc, const QList<Opc::ItemDef> &items);
    Opc::Errors remove(const QList<quint32> &handles);
    Opc::Errors setActiveState(const QList<quint32> &handles, bool active);
    Opc::Errors setClientHandles(const QList<quint32> &handles, const QList<quint32> &clientHandles);
    Opc::Errors setDatatypes(const QList<quint32> &handles, const QList<quint16> &requestedTypes);
    QList<Opc::ItemAttributes> attributes() const;

    // One error per handle; the known handles go into valid.
    QList<Opc::HResult> checkHandles(const QList<quint32> &handles, QList<quint32> *valid) const;
    // As checkHandles, for a write: each known handle goes into knownHandles
    // with its value into knownValues.
    QList<Opc::HResult> checkWrites(const QList<quint32> &handles, const QVariantList &values,
        QList<quint32> *knownHandles, QVariantList *knownValues) const;
    // The tag of a handle (none for an unknown one) and its client handle.
    TagPtr tag(quint32 handle, quint32 *clientHandle = nullptr) const;
    void markChanged(quint32 handle);

    Opc::ReadResult read(quint32 source, const QList<quint32> &handles, bool groupActive) const;
    // Compares the items with their tags and marks what differs; true when
    // anything was marked.
    bool scan();
    // Takes the marked items with their cached values.
    QList<Opc::ItemValue> collectChanged(Opc::HResult *masterQuality);
    // Marks what the request delivers and, when collect is set, takes the
    // marks in the same hold of the lock.
    QList<Opc::ItemValue> markRead(
        const ReadMark &mark, bool groupActive, bool collect, Opc::HResult *masterQuality);
    // The Data Access 1.0 stream of the marked items, which it takes; E_FAIL
    // (and the marks kept) when a value has a type the stream cannot hold.
    Opc::DataResult buildStream(quint32 groupHandle, bool withTime, quint32 transactionId);

private:
    struct Item {
        bool active = true;
        quint32 clientHandle = 0;
        quint16 requestedType = Opc::VT_EMPTY;
        QVariant cachedValue;
        quint16 cachedQuality = Opc::QualityGood;
        bool changed = false;
        TagPtr tag;
        ODevice *device = nullptr;
    };
    struct Topic {
        ODevice *device = nullptr;
        QList<TagPtr> tags;
    };
    using ItemMap = std::map<quint32, Item>; // server handle -> item

    // Calls change(index, item) for each known handle, with the per-handle
    // errors the item calls report: an unknown handle is OPC_E_INVALIDHANDLE
    // and makes the result S_FALSE, a zero handle ends the call with E_FAIL.
    Opc::Errors changeItems(
        const QList<quint32> &handles, const std::function<void(qsizetype, ItemMap::iterator)> &change);
    void refreshCache(bool groupActive);
    QList<TagPtr> topicTags() const;
    static quint16 deliveredType(const TagPtr &tag, quint16 requested);

    mutable QRecursiveMutex m_lock;
    ItemMap m_items;
    QList<Topic> m_topics;
};
