/*
 * Walks the server's tree of item names through D-Bus calls. The current position is kept by the
 * server, not here, so moves, listings and itemId() depend on the calls made before them. Only the
 * names of the last listing are held locally, and a move does not refresh them.
 */
#include "OPCBrowser.h"

#include "OPCServer.h"
#include "OpcDBusTypes.h"

namespace OpcClient
{

using namespace Opc;

OPCBrowser::OPCBrowser(OPCServer *server)
    : m_server(server)
{
}

void OPCBrowser::moveToRoot()
{
    // Up until the server says there is no parent; the depth of the tree
    // bounds the loop.
    for (int i = 0; i < 64 && moveUp(); ++i) { }
}

// A refusal is the normal end of the loop in moveToRoot(), so the result is only tested with
// succeeded() and not passed to the server's check().
bool OPCBrowser::moveUp()
{
    const QDBusMessage reply = m_server->call(m_server->serverPath(), OpcDBus::ServerInterface,
        QStringLiteral("ChangeBrowsePosition"), { quint32(BrowseUp), QString() });
    return reply.type() == QDBusMessage::ReplyMessage && succeeded(reply.arguments().value(0).toInt());
}

bool OPCBrowser::moveDown(const QString &branch)
{
    const QDBusMessage reply = m_server->call(m_server->serverPath(), OpcDBus::ServerInterface,
        QStringLiteral("ChangeBrowsePosition"), { quint32(BrowseDown), branch });
    return reply.type() == QDBusMessage::ReplyMessage
        && m_server->check(reply.arguments().value(0).toInt(), QStringLiteral("MoveTo"));
}

bool OPCBrowser::moveTo(const QStringList &branches)
{
    // When a branch is missing, the position stays at the last one reached: for A, B with no B, at
    // A.
    moveToRoot();
    for (const QString &branch : branches) {
        if (!moveDown(branch))
            return false;
    }
    return true;
}

bool OPCBrowser::browse(quint32 type)
{
    // Cleared first, so a failed listing leaves no names from an earlier position.
    m_names.clear();
    // VT_EMPTY and 0 ask for no filter by data type or access rights.
    const QDBusMessage reply = m_server->call(m_server->serverPath(), OpcDBus::ServerInterface,
        QStringLiteral("BrowseOPCItemIDs"), { type, QString(), QVariant::fromValue<quint16>(VT_EMPTY), 0u });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return false;
    if (!m_server->check(reply.arguments().at(0).toInt(), QStringLiteral("Browse")))
        return false;
    m_names = reply.arguments().at(1).toStringList();
    return true;
}

bool OPCBrowser::showBranches()
{
    return browse(Branch);
}

bool OPCBrowser::showLeafs()
{
    return browse(Leaf);
}

QString OPCBrowser::itemId(const QString &name)
{
    // The name is resolved at the current position, so ask before moving away from the branch that
    // listed it.
    const QDBusMessage reply = m_server->call(
        m_server->serverPath(), OpcDBus::ServerInterface, QStringLiteral("GetItemID"), { name });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2
        || !m_server->check(reply.arguments().at(0).toInt(), QStringLiteral("GetItemID")))
        return {};
    return reply.arguments().at(1).toString();
}

} // namespace OpcClient
