#pragma once

#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCServer.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The live status of one modem port of the server: account, call direction,
// status and progress of the current job, from a subscribed group of the
// port's six items. "Abort this Job" ends the running call; "Hangup /
// Redial" makes a dialling port hang up and dial again.
class frmKolvatus : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString portName READ portName WRITE setPortName)

public:
    // Client handles of the port's items, in the order they are added.
    enum ItemHandle : quint32 {
        AccountNumber = 1,
        CallDirection = 2,
        LoadProgress = 3,
        Status = 4,
        AbortJob = 5,
        HangUpRedial = 6,
    };
    // The item names of the handles 1 to 6.
    static const QStringList &itemNames();
    // The longest statuses the server sets: the status label shows each whole.
    static const QStringList &longestStatuses();
    // The statuses of a call's final steps, which cannot be aborted.
    static const QStringList &finalStepStatuses();

    explicit frmKolvatus(QWidget *parent = nullptr);
    ~frmKolvatus() override;

    OpcClient::OPCServer *communicationsServer() const { return m_server; }
    void setCommunicationsServer(OpcClient::OPCServer *server) { m_server = server; }
    QString portName() const { return m_portName; }
    // Kept in lower case: it names the group and the items.
    void setPortName(const QString &portName) { m_portName = portName.toLower(); }

    // Adds the port's group and items and subscribes. A failure shows error
    // 280 and leaves the window without live values; false then.
    bool load();
    // Removes the port's group (when it has one). Done when the window goes.
    void unload();
    OpcClient::OPCGroup *portGroup() const { return m_group; }

public Q_SLOTS:
    // A change report of the port's group: each item applied in turn.
    void dataChange(quint32 transactionId, const QList<quint32> &clientHandles, const QVariantList &values,
        const QList<quint16> &qualities, const QList<QDateTime> &timeStamps);

private:
    void abortJob();
    void hangUpRedial();
    void writeItem(ItemHandle handle, const QVariant &value);

    QPointer<OpcClient::OPCServer> m_server;
    QString m_portName;
    QPointer<OpcClient::OPCGroup> m_group;
    QList<quint32> m_serverHandles; // by client handle - 1

    QLabel *m_status = nullptr;
    QLabel *m_account = nullptr;
    QLabel *m_callDirection = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_abortJob = nullptr;
    QPushButton *m_hangUpRedial = nullptr;
};
