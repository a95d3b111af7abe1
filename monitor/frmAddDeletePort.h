#pragma once

#include "platform/opc/OPCServer.h"

#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;

// Adds one of the ports com1 to com9 to the server or deletes one: each
// command is one write of the server's port settings item, and a new browse
// of the server's ports tells whether it took effect.
class frmAddDeletePort : public QDialog
{
    Q_OBJECT

public:
    static QString title() { return QStringLiteral("Add/Delete Port"); }
    static QString addCommand(const QString &port);
    static QString deleteCommand(const QString &port);

    explicit frmAddDeletePort(QWidget *parent = nullptr);
    ~frmAddDeletePort() override;

    OpcClient::OPCServer *communicationsServer() const { return m_server; }
    void setCommunicationsServer(OpcClient::OPCServer *server) { m_server = server; }

    // Fills both lists from the server's ports.
    void load();

    QListWidget *inUsePorts() const { return m_inUse; }
    QListWidget *availablePorts() const { return m_available; }

    // Writes the add or delete command of the port; false after error 346.
    bool sendPortCommand(const QString &port, bool deletePort);
    // Whether a new browse lists the port (names compared exactly).
    bool portExists(const QString &port);

public Q_SLOTS:
    void addPort();
    void deletePort();
    void reject() override; // the dialog closes only through "Ok"

private:
    void runCommand(bool deletePort);
    void applyAddRule();

    QPointer<OpcClient::OPCServer> m_server;
    QListWidget *m_inUse = nullptr;
    QListWidget *m_available = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_ok = nullptr;
};
