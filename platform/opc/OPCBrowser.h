#pragma once

#include "OpcTypes.h"

#include <QStringList>

// The automation-style client of the OPC server, over D-Bus.
namespace OpcClient
{

class OPCServer;

// Browses the server's address space: move to a branch, list the branches
// or leaves there, and enumerate the names listed.
class OPCBrowser
{
public:
    explicit OPCBrowser(OPCServer *server);

    // From the root down through the branches named; false when one is missing.
    bool moveTo(const QStringList &branches);
    void moveToRoot();
    bool moveUp();
    bool moveDown(const QString &branch);

    bool showBranches();
    bool showLeafs();
    int count() const { return int(m_names.size()); }
    QString item(int index) const { return m_names.value(index); }
    QStringList names() const { return m_names; }
    // The full item id of a name at the position.
    QString itemId(const QString &name);

private:
    bool browse(quint32 type);

    OPCServer *m_server;
    QStringList m_names;
};

} // namespace OpcClient
