/*
 * Records what an OPC server reports for its communication ports. watch() subscribes one group per
 * port, and each data change lands in record(), which appends to two parallel maps of values and
 * time stamps. The readers look into those maps, so they see news only after the event loop has
 * run.
 */
#include "PortWatch.h"

#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"

#include <QTest>

const QStringList &PortWatch::itemNames()
{
    // A name's index here doubles as the item's client handle, so record() can turn a handle back
    // into a name.
    static const QStringList names { QStringLiteral("Status"), QStringLiteral("Account_Number"),
        QStringLiteral("Call_Direction"), QStringLiteral("Load_Progress") };
    return names;
}

PortWatch::PortWatch(QObject *parent)
    : QObject(parent)
{
}

bool PortWatch::watch(OpcClient::OPCServer &client, int portCount, int updateRateMs)
{
    m_ports = portCount;
    for (int port = 1; port <= portCount; ++port) {
        const QString name = QStringLiteral("com%1").arg(port);
        OpcClient::OPCGroup *group = client.opcGroups()->add(name);
        if (!group || !group->setUpdateRate(updateRateMs))
            return false;
        // Connected before the subscription starts, so that the first values are not missed.
        connect(group, &OpcClient::OPCGroup::dataChange, this,
            [this, port](quint32, const QList<quint32> &handles, const QVariantList &values,
                const QList<quint16> &,
                const QList<QDateTime> &timeStamps) { record(port, handles, values, timeStamps); });
        if (!group->setIsSubscribed(true))
            return false;
        QStringList ids;
        QList<quint32> handles;
        for (qsizetype i = 0; i < itemNames().size(); ++i) {
            ids << QStringLiteral("comm_ports.%1.%2").arg(name, itemNames().at(i));
            handles << quint32(i);
        }
        const auto added = group->opcItems()->addItems(ids, handles);
        if (added.errors != QList<Opc::HResult>(ids.size(), Opc::S_OK))
            return false;
    }
    return true;
}

void PortWatch::record(int port, const QList<quint32> &clientHandles, const QVariantList &values,
    const QList<QDateTime> &timeStamps)
{
    for (qsizetype i = 0; i < clientHandles.size() && i < values.size(); ++i) {
        // Handles beyond the name list are ignored rather than used as an index.
        if (clientHandles.at(i) >= quint32(itemNames().size()))
            continue;
        const QString &name = itemNames().at(clientHandles.at(i));
        QVariantList &list = m_history[port][name];
        // Repeats are dropped: "A", "A", "B" is kept as "A", "B", with the time of the first "A".
        if (list.isEmpty() || list.last() != values.at(i)) {
            list << values.at(i);
            // value(i) gives an invalid time when the stamp is missing, which keeps both lists
            // equally long.
            m_times[port][name] << timeStamps.value(i);
        }
    }
}

QList<QDateTime> PortWatch::times(int port, const QString &item) const
{
    return m_times.value(port).value(item);
}

QVariant PortWatch::value(int port, const QString &item) const
{
    const QVariantList list = history(port, item);
    return list.isEmpty() ? QVariant() : list.last();
}

QVariantList PortWatch::history(int port, const QString &item) const
{
    return m_history.value(port).value(item);
}

bool PortWatch::waitForStatus(const QString &text, int timeoutMs)
{
    // qWaitFor runs the event loop, which lets data changes arrive meanwhile. With no ports
    // watched the condition holds at once.
    return QTest::qWaitFor(
        [&] {
            for (int port = 1; port <= m_ports; ++port) {
                if (value(port, QStringLiteral("Status")).toString() != text)
                    return false;
            }
            return true;
        },
        timeoutMs);
}
