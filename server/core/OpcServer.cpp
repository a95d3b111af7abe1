/*
 * Manages a client's groups, answers for item properties and walks the tag tree for browsing.
 * Groups live in a map by server handle and are shared with whoever got them from addGroup or
 * groupByName, so a removed group is first taken out of the map and then marked. Property and
 * browse calls work on the document's tags without any group. m_lock guards the map and the browse
 * path, while the shutdown sinks have a lock of their own.
 */
#include "OpcServer.h"

#include "CDoc.h"
#include "OpcGroup.h"
#include "ServerLock.h"
#include "TagValueLock.h"
#include "platform/opc/OpcVariant.h"

#include <QSettings>

using namespace Opc;

namespace
{

// Both are shared by every server object in the process. The start time is 0, the epoch, until
// recordStartTime runs.
std::atomic<qint64> theStartTime { 0 };
std::atomic<int> theLiveCount { 0 };

struct PropertyRow {
    quint32 id;
    const char *description;
    quint16 type; // VT_EMPTY: the item's canonical type
};

constexpr PropertyRow Properties[] = {
    { PropCanonicalType, "Item Canonical DataType", VT_I2 },
    { PropValue, "Item Value", VT_EMPTY },
    { PropQuality, "Item Quality", VT_I2 },
    { PropTimestamp, "Item Timestamp", VT_DATE },
    { PropAccessRights, "Item Access Rights", VT_I4 },
    { PropScanRate, "Server Scan Rate", VT_R4 },
    { PropHighEU, "High EU", VT_R8 },
    { PropLowEU, "Low EU", VT_R8 },
};

} // namespace

OpcServer::OpcServer()
    : m_lastUpdate(std::make_shared<std::atomic<qint64>>(0))
{
    // The lock and the count are both undone in the destructor. Without a document the browse path
    // stays empty, and the browse calls then have no position to work from.
    ServerLock::lock();
    ++theLiveCount;
    if (CDoc *doc = CDoc::instance())
        m_browsePath.append(doc->root());
}

std::shared_ptr<OpcServer> OpcServer::create()
{
    // The object must be owned by a shared_ptr, because addGroup calls shared_from_this, which
    // otherwise throws std::bad_weak_ptr.
    return std::make_shared<OpcServer>();
}

OpcServer::~OpcServer()
{
    std::map<quint32, std::shared_ptr<OpcGroup>> groups;
    {
        QMutexLocker locker(&m_lock);
        // The map is emptied under the lock, but the groups are marked and released outside it, so
        // that their code does not run with the server's lock held. A client may keep a group
        // longer than the server, hence the mark.
        groups.swap(m_groups);
    }
    for (auto &[handle, group] : groups)
        group->markRemoved();
    groups.clear();
    --theLiveCount;
    ServerLock::unlock();
}

QDateTime OpcServer::startTime()
{
    return QDateTime::fromMSecsSinceEpoch(theStartTime.load(), Qt::UTC);
}

void OpcServer::recordStartTime()
{
    theStartTime.store(QDateTime::currentMSecsSinceEpoch());
}

int OpcServer::liveCount()
{
    return theLiveCount.load();
}

// The group passed as except is left out, so its own name does not count as taken; with null every
// group is compared. Names that differ only in case are different names.
bool OpcServer::isGroupNameInUse(const QString &name, const OpcGroup *except) const
{
    QMutexLocker locker(&m_lock);
    for (const auto &[handle, group] : m_groups) {
        if (group.get() != except && group->name() == name)
            return true;
    }
    return false;
}

OpcServerInterface::AddGroupResult OpcServer::addGroup(const QString &name, bool active,
    quint32 requestedUpdateRate, quint32 clientHandle, std::optional<qint32> timeBias,
    std::optional<float> percentDeadband, quint32 locale)
{
    AddGroupResult result;
    // The lock is held from the name check to the map entry, so two calls
    // with one name cannot both succeed.
    QMutexLocker locker(&m_lock);
    // Checks the name without locking, since the lock is already held here.
    const auto inUse = [this](const QString &n) {
        for (const auto &[handle, group] : m_groups) {
            if (group->name() == n)
                return true;
        }
        return false;
    };
    QString groupName = name;
    if (groupName.isEmpty()) {
        // Takes the lowest free number: with Group1 and Group3 present, n = 1 is in use and n = 2
        // gives Group2.
        for (int n = 1;; ++n) {
            groupName = QStringLiteral("Group%1").arg(n);
            if (!inUse(groupName))
                break;
        }
    } else if (inUse(groupName)) {
        result.result = OPC_E_DUPLICATENAME;
        return result;
    }
    OpcGroup::Settings settings;
    settings.name = groupName;
    settings.active = active;
    settings.updateRate = requestedUpdateRate;
    settings.clientHandle = clientHandle;
    settings.timeBias = timeBias;
    settings.percentDeadband = percentDeadband;
    settings.locale = locale;
    auto group = OpcGroup::create(shared_from_this(), settings);
    m_groups.emplace(group->serverHandle(), group);
    result.group = group;
    result.serverHandle = group->serverHandle();
    result.revisedUpdateRate = group->updateRate();
    return result;
}

OpcServerInterface::GroupResult OpcServer::groupByName(const QString &name)
{
    QMutexLocker locker(&m_lock);
    for (const auto &[handle, group] : m_groups) {
        if (group->name() == name)
            return { S_OK, group };
    }
    return { E_INVALIDARG, {} };
}

ServerStatus OpcServer::status()
{
    ServerStatus s;
    s.startTime = startTime();
    s.currentTime = QDateTime::currentDateTimeUtc();
    const qint64 last = m_lastUpdate->load();
    // 0 means no update has been recorded, and lastUpdateTime is then left unset.
    if (last)
        s.lastUpdateTime = QDateTime::fromMSecsSinceEpoch(last, Qt::UTC);
    {
        QMutexLocker locker(&m_lock);
        s.groupCount = quint32(m_groups.size());
    }
    const QString vendor = QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"))
                               .value(QStringLiteral("Vendor"), QStringLiteral("Orv"))
                               .toString();
    s.vendorInfo = QStringLiteral("KorvelServer by ") + vendor;
    return s;
}

HResult OpcServer::removeGroup(quint32 serverHandle, bool)
{
    std::shared_ptr<OpcGroup> group;
    {
        QMutexLocker locker(&m_lock);
        const auto found = m_groups.find(serverHandle);
        if (found == m_groups.end())
            return E_INVALIDARG;
        // The local pointer keeps the group alive after the erase, so markRemoved can run on it
        // with the lock released. The unnamed flag has no effect.
        group = found->second;
        m_groups.erase(found);
    }
    group->markRemoved();
    return S_OK;
}

StringResult OpcServer::errorString(HResult, quint32)
{
    return { E_NOTIMPL, {} };
}

HResult OpcServer::setLocaleId(quint32 locale)
{
    return locale == LocaleSystemDefault ? S_OK : E_INVALIDARG;
}

StringResult OpcServer::commonErrorString(HResult)
{
    // The program carries no message texts of its own.
    return { E_FAIL, {} };
}

// --- item properties --------------------------------------------------------------

PropertiesResult OpcServer::queryAvailableProperties(const QString &itemId)
{
    CDoc *doc = CDoc::instance();
    const TagPtr tag = doc ? doc->findItem(itemId) : TagPtr();
    if (!tag)
        return { OPC_E_UNKNOWNITEMID, {} };
    PropertiesResult result;
    for (const PropertyRow &row : Properties) {
        // The engineering limits are offered only for analog tags; itemProperties answers the same
        // two ids with OPC_E_INVALID_PID for other tags.
        if ((row.id == PropHighEU || row.id == PropLowEU) && !tag->isAnalog())
            continue;
        result.properties.append(ItemProperty {
            row.id, QLatin1String(row.description), row.type == VT_EMPTY ? tag->canonicalType() : row.type });
    }
    return result;
}

PropertyValuesResult OpcServer::itemProperties(const QString &itemId, const QList<quint32> &propertyIds)
{
    if (propertyIds.isEmpty())
        return { E_INVALIDARG, {}, {} };
    CDoc *doc = CDoc::instance();
    const TagPtr tag = doc ? doc->findItem(itemId) : TagPtr();
    if (!tag)
        return { OPC_E_UNKNOWNITEMID, {}, {} };
    QVariant value;
    quint16 quality;
    QDateTime stamp;
    {
        // The value is read as a device read: the defaults apply first.
        TagValueLock lock;
        tag->applyDefaultLocked();
        // Value, quality and time are copied under one hold of the lock so that they belong
        // together; the loop below works on the copies.
        value = OpcVariant::changeType(tag->value(), tag->canonicalType());
        quality = tag->quality();
        stamp = tag->timeStamp();
    }
    PropertyValuesResult result;
    for (quint32 id : propertyIds) {
        QVariant v;
        HResult error = S_OK;
        // Each id yields one value and one error at its own index. An unknown id gives an empty
        // value and does not stop the others.
        switch (id) {
        case PropCanonicalType:
            // The explicit width keeps the variant in line with the VT_I2 announced in the
            // property table; a plain int would be wider.
            v = QVariant::fromValue<qint16>(qint16(tag->canonicalType()));
            break;
        case PropValue:
            v = value;
            break;
        case PropQuality:
            v = QVariant::fromValue<qint16>(qint16(quality));
            break;
        case PropTimestamp:
            v = stamp;
            break;
        case PropAccessRights:
            v = QVariant::fromValue<qint32>(qint32(tag->accessRights()));
            break;
        case PropScanRate:
            // The group class's minimum rate, the same for every item whatever rate its groups run
            // at.
            v = QVariant::fromValue<float>(float(OpcGroup::MinimumRate));
            break;
        case PropHighEU:
        case PropLowEU:
            if (tag->isAnalog())
                v = id == PropHighEU ? tag->scaling().highLimit() : tag->scaling().lowLimit();
            else
                error = OPC_E_INVALID_PID;
            break;
        default:
            error = OPC_E_INVALID_PID;
        }
        result.values.append(v);
        result.errors.append(error);
    }
    return result;
}

LookupResult OpcServer::lookupItemIds(const QString &itemId, const QList<quint32> &propertyIds)
{
    if (propertyIds.isEmpty())
        return { E_INVALIDARG, {}, {} };
    LookupResult result;
    // Only the value property maps to an item id, which is the given one, returned without looking
    // it up. Asking for PropValue and PropQuality gives the id with S_OK and an empty string with
    // E_FAIL.
    for (quint32 id : propertyIds) {
        result.itemIds.append(id == PropValue ? itemId : QString());
        result.errors.append(id == PropValue ? S_OK : E_FAIL);
    }
    return result;
}

// --- browsing ---------------------------------------------------------------------

GroupPtr OpcServer::position() const
{
    QMutexLocker locker(&m_lock);
    // The pointer is returned by value, so a caller can go on using the group after the lock is
    // released, even if the position changes meanwhile.
    return m_browsePath.isEmpty() ? GroupPtr() : m_browsePath.last();
}

HResult OpcServer::changeBrowsePosition(quint32 direction, const QString &name)
{
    QMutexLocker locker(&m_lock);
    if (m_browsePath.isEmpty())
        return E_FAIL;
    if (direction == BrowseUp) {
        // The first entry is the root and is never removed. From a path of root and one child, the
        // first step up succeeds and the second returns E_FAIL.
        if (m_browsePath.size() == 1)
            return E_FAIL;
        m_browsePath.removeLast();
        return S_OK;
    }
    // Any direction other than BrowseUp goes down. A name that is not found leaves the path as it
    // was.
    GroupPtr child = m_browsePath.last()->findGroup(name, Qt::CaseSensitive);
    if (!child)
        return E_INVALIDARG;
    m_browsePath.append(child);
    return S_OK;
}

StringsResult OpcServer::browseItemIds(quint32 browseType, const QString &, quint16, quint32)
{
    // The names returned are relative to this position; itemId puts the path in front of one.
    const GroupPtr at = position();
    StringsResult result;
    if (!at)
        return result;
    if (browseType == Branch || browseType == Flat) {
        for (const GroupPtr &group : at->subGroups())
            result.strings.append(group->name());
    } else if (browseType == Leaf) {
        for (const TagPtr &tag : at->tags())
            result.strings.append(tag->name());
    }
    return result;
}

StringResult OpcServer::itemId(const QString &itemDataId)
{
    const GroupPtr at = position();
    if (!at)
        return { E_INVALIDARG, {} };
    // Groups are tried first, so a group hides a tag of the same name.
    if (const GroupPtr group = at->findGroup(itemDataId, Qt::CaseSensitive))
        return { S_OK, at->path() + group->name() };
    if (const TagPtr tag = at->findTag(itemDataId, Qt::CaseSensitive))
        return { S_OK, at->path() + tag->name() };
    return { E_INVALIDARG, {} };
}

AdviseResult OpcServer::adviseShutdown(std::shared_ptr<OpcShutdownCallback> sink)
{
    if (!sink)
        return { E_INVALIDARG, 0 };
    QMutexLocker locker(&m_shutdownLock);
    const quint32 cookie = m_nextShutdownCookie++;
    m_shutdownSinks.emplace(cookie, std::move(sink));
    return { S_OK, cookie };
}

HResult OpcServer::unadviseShutdown(quint32 cookie)
{
    QMutexLocker locker(&m_shutdownLock);
    // erase returns the number removed, so an unknown or already removed cookie gives E_FAIL.
    return m_shutdownSinks.erase(cookie) ? S_OK : E_FAIL;
}
