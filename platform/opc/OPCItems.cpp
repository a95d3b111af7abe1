/*
 * Adds and removes the items of one group through D-Bus calls on the group's path, and keeps a
 * local count of them. A call can succeed as a whole while single items fail, so the count follows
 * the per-item errors and not the overall result.
 */
#include "OPCItems.h"

#include "OPCGroup.h"
#include "OPCServer.h"
#include "OpcDBusTypes.h"

namespace OpcClient
{

using namespace Opc;

OPCItems::OPCItems(OPCServer *server, OPCGroup *group)
    : QObject(group)
    , m_server(server)
    , m_group(group)
{
}

// The two lists are paired by index and must have equal length, otherwise nothing is sent.
OPCItems::AddResult OPCItems::addItems(const QStringList &itemIds, const QList<quint32> &clientHandles)
{
    AddResult result;
    if (itemIds.size() != clientHandles.size()) {
        result.result = E_INVALIDARG;
        m_server->check(result.result, QStringLiteral("AddItems"));
        return result;
    }
    QList<OpcDBus::ItemDef> defs;
    // VT_EMPTY asks for no particular data type, so the server's canonical type applies.
    for (qsizetype i = 0; i < itemIds.size(); ++i)
        defs.append(OpcDBus::ItemDef { QString(), itemIds[i], true, clientHandles[i], VT_EMPTY });
    const QDBusMessage reply = m_server->call(
        m_group->path(), OpcDBus::GroupInterface, QStringLiteral("AddItems"), { QVariant::fromValue(defs) });
    const QVariantList a = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 3) {
        result.result = E_FAIL;
        return result;
    }
    result.result = a[0].toInt();
    // Each row is split over three lists, so the same index in all of them means the same item.
    for (const OpcDBus::ItemResult &r : qdbus_cast<QList<OpcDBus::ItemResult>>(a[1])) {
        result.serverHandles.append(r.serverHandle);
        result.canonicalTypes.append(r.canonicalType);
        result.accessRights.append(r.accessRights);
    }
    result.errors = qdbus_cast<QList<qint32>>(a[2]);
    // With three ids of which one is unknown, two errors are successes and the count grows by 2.
    for (HResult e : std::as_const(result.errors)) {
        if (succeeded(e))
            ++m_count;
    }
    m_server->check(result.result, QStringLiteral("AddItems"));
    return result;
}

Errors OPCItems::remove(const QList<quint32> &serverHandles)
{
    Errors result;
    const QDBusMessage reply = m_server->call(m_group->path(), OpcDBus::GroupInterface,
        QStringLiteral("RemoveItems"), { QVariant::fromValue(serverHandles) });
    const QVariantList a = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 2) {
        result.result = E_FAIL;
        return result;
    }
    result.result = a[0].toInt();
    result.errors = qdbus_cast<QList<qint32>>(a[1]);
    // Only handles the server really removed are subtracted: from 5 items, one success and one
    // failure leave 4.
    for (HResult e : std::as_const(result.errors)) {
        if (succeeded(e))
            --m_count;
    }
    return result;
}

} // namespace OpcClient
