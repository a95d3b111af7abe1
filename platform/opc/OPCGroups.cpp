/*
 * Keeps the client's list of groups in step with the server. add() asks the server for a group,
 * wraps the answer in an OPCGroup owned by this collection and appends it. Both remove() overloads
 * and removeAll() go through removeGroup(), which tells the server first and then drops the local
 * object. The client handle chosen in add() is the key by which OPCServer finds the group for an
 * incoming data change.
 */
#include "OPCGroups.h"

#include "OPCGroup.h"
#include "OPCServer.h"
#include "OpcDBusTypes.h"

#include <QDBusObjectPath>

namespace OpcClient
{

using namespace Opc;

// Only stores the pointer: OPCServer creates this collection in its own initializer list, before
// its later members are set.
OPCGroups::OPCGroups(OPCServer *server)
    : QObject(server)
    , m_server(server)
{
}

OPCGroup *OPCGroups::add(const QString &name)
{
    if (!m_server->isConnected()) {
        m_server->check(E_FAIL, QStringLiteral("Add"));
        return nullptr;
    }
    // The number is used up even if the call fails: after a failed add with handle 1, the next
    // group gets 2.
    const quint32 clientHandle = m_nextClientHandle++;
    const QDBusMessage reply
        = m_server->call(m_server->serverPath(), OpcDBus::ServerInterface, QStringLiteral("AddGroup"),
            { name, m_defaultActive, quint32(m_defaultRate), clientHandle, false, 0, false, 0.0,
                quint32(LocaleSystemDefault) });
    const QVariantList a = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 4)
        return nullptr;
    if (!m_server->check(a[0].toInt(), QStringLiteral("AddGroup")))
        return nullptr;
    const QString path = qdbus_cast<QDBusObjectPath>(a[3]).path();
    // The server names a group added without a name; ask for it.
    QString groupName = name;
    const QDBusMessage state = m_server->call(path, OpcDBus::GroupInterface, QStringLiteral("GetState"), {});
    if (state.type() == QDBusMessage::ReplyMessage && state.arguments().size() == 8)
        groupName = state.arguments().at(2).toString();
    // The path, a[1] and a[2] come from the server's answer; the client handle and active state
    // are the values that were sent.
    auto *group = new OPCGroup(
        m_server, path, groupName, a[1].toUInt(), clientHandle, m_defaultActive, int(a[2].toUInt()), this);
    m_list.append(group);
    return group;
}

OPCGroup *OPCGroups::item(const QString &name) const
{
    for (OPCGroup *group : m_list) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

OPCGroup *OPCGroups::byClientHandle(quint32 clientHandle) const
{
    for (OPCGroup *group : m_list) {
        if (group->clientHandle() == clientHandle)
            return group;
    }
    return nullptr;
}

bool OPCGroups::removeGroup(OPCGroup *group)
{
    if (!group) {
        m_server->check(E_INVALIDARG, QStringLiteral("Remove"));
        return false;
    }
    const QDBusMessage reply = m_server->call(m_server->serverPath(), OpcDBus::ServerInterface,
        QStringLiteral("RemoveGroup"), { group->serverHandle(), false });
    // The group leaves the list whatever the server answered, which is what lets removeAll()
    // finish. Deletion waits for the event loop, so the object is not destroyed under code still
    // running in it.
    m_list.removeOne(group);
    group->release();
    group->deleteLater();
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && m_server->check(reply.arguments().at(0).toInt(), QStringLiteral("RemoveGroup"));
}

bool OPCGroups::remove(const QString &name)
{
    return removeGroup(item(name));
}

bool OPCGroups::remove(quint32 serverHandle)
{
    for (OPCGroup *group : std::as_const(m_list)) {
        if (group->serverHandle() == serverHandle)
            return removeGroup(group);
    }
    // No match ends like a null group: E_INVALIDARG is recorded and false returned.
    return removeGroup(nullptr);
}

void OPCGroups::removeAll()
{
    while (!m_list.isEmpty())
        removeGroup(m_list.first());
}

} // namespace OpcClient
