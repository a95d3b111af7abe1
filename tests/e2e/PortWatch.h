#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace OpcClient
{
class OPCGroup;
class OPCServer;
} // namespace OpcClient

// An OPC client's view of the ports' status items, as the monitor keeps it:
// one subscribed group per port, and every value each item took, in order.
class PortWatch : public QObject
{
    Q_OBJECT

public:
    static const QStringList &itemNames(); // Status, Account_Number, Call_Direction, Load_Progress

    explicit PortWatch(QObject *parent = nullptr);

    // Subscribes to com1..comN; false when the server refuses a group or item.
    bool watch(OpcClient::OPCServer &client, int portCount, int updateRateMs = 50);

    QVariant value(int port, const QString &item) const;
    QVariantList history(int port, const QString &item) const;
    // When the server gave each value of history() (its item time stamps).
    QList<QDateTime> times(int port, const QString &item) const;
    // Waits until every port's Status reads text (at most timeoutMs).
    bool waitForStatus(const QString &text, int timeoutMs);

private:
    void record(int port, const QList<quint32> &clientHandles, const QVariantList &values,
        const QList<QDateTime> &timeStamps);

    QMap<int, QMap<QString, QVariantList>> m_history;
    QMap<int, QMap<QString, QList<QDateTime>>> m_times;
    int m_ports = 0;
};
