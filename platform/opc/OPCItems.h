#pragma once

#include "OpcTypes.h"

#include <QObject>
#include <QStringList>

// The automation-style client of the OPC server, over D-Bus.
namespace OpcClient
{

class OPCGroup;
class OPCServer;

// The items of one group.
class OPCItems : public QObject
{
    Q_OBJECT

public:
    OPCItems(OPCServer *server, OPCGroup *group);

    struct AddResult {
        Opc::HResult result = Opc::S_OK;
        QList<quint32> serverHandles;
        QList<Opc::HResult> errors;
        QList<quint16> canonicalTypes;
        QList<quint32> accessRights;
    };
    // Adds active items with the given client handles; an id the server does
    // not know gets server handle 0 and OPC_E_UNKNOWNITEMID.
    AddResult addItems(const QStringList &itemIds, const QList<quint32> &clientHandles);
    Opc::Errors remove(const QList<quint32> &serverHandles);
    int count() const { return m_count; }

private:
    OPCServer *m_server;
    OPCGroup *m_group;
    int m_count = 0;
};

} // namespace OpcClient
