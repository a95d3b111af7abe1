#pragma once

#include <QList>
#include <QObject>

// The automation-style client of the OPC server, over D-Bus.
namespace OpcClient
{

class OPCGroup;
class OPCServer;

// The groups of one server connection. New groups take the default active
// state and update rate, and a client handle of the collection's own.
class OPCGroups : public QObject
{
    Q_OBJECT

public:
    explicit OPCGroups(OPCServer *server);

    bool defaultGroupIsActive() const { return m_defaultActive; }
    void setDefaultGroupIsActive(bool active) { m_defaultActive = active; }
    int defaultGroupUpdateRate() const { return m_defaultRate; }
    void setDefaultGroupUpdateRate(int milliseconds) { m_defaultRate = milliseconds; }

    // The new group, or nullptr (the server's lastError() tells why; a name
    // another group of this connection has is OPC_E_DUPLICATENAME).
    OPCGroup *add(const QString &name = {});
    bool remove(const QString &name);
    bool remove(quint32 serverHandle);
    void removeAll();

    int count() const { return int(m_list.size()); }
    OPCGroup *item(int index) const { return m_list.value(index); }
    OPCGroup *item(const QString &name) const;
    OPCGroup *byClientHandle(quint32 clientHandle) const;

private:
    bool removeGroup(OPCGroup *group);

    OPCServer *m_server;
    QList<OPCGroup *> m_list;
    bool m_defaultActive = true;
    int m_defaultRate = 1000;
    quint32 m_nextClientHandle = 1;
};

} // namespace OpcClient
