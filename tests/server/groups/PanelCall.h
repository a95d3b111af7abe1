#pragma once

#include "platform/db/RecordSet.h"
#include "platform/serial/HayesModem.h"
#include "platform/serial/SerialPort.h"
#include "server/link/GroupTransfer.h"
#include "server/link/PanelLine.h"
#include "server/link/RecordingLog.h"
#include "support/FastClock.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QMutex>
#include <QStringList>
#include <QtTest>
#include <memory>

// The port's log rows, captured while the object lives.
class CapturedLog : public RecordingLog
{
public:
    CapturedLog() { PortLog::setInstance(this); }
    ~CapturedLog() override { PortLog::setInstance(nullptr); }
};

// A panel call over a pseudo-terminal to the simulator, driving a group
// transfer through the upload, download and command loops the port runs.
class PanelCall
{
public:
    PanelCall()
    {
        sim = std::make_unique<PanelSimulator>();
        m_ok = sim->start();
        if (!m_ok)
            return;
        port = std::make_unique<SerialPort>();
        m_ok = port->openDevice(sim->devicePath()) && port->setLineSettings(8, 0, 3, 0);
        modem = std::make_unique<HayesModem>(*port);
        line = std::make_unique<PanelLine>(*port, clock);
    }

    bool connect()
    {
        if (!m_ok || modem->dial("5551234") != 0)
            return false;
        HayesModem::DialProgress progress = HayesModem::NoConnectionYet;
        return QTest::qWaitFor(
                   [&] { return (progress = modem->dialProgress()) != HayesModem::NoConnectionYet; }, 5000)
            && progress == HayesModem::Connected;
    }

    static bool wait(GroupTransfer &transfer)
    {
        return QTest::qWaitFor([&] { return transfer.isDone(); }, 30000);
    }

    // One direction as the port drives it: 1 done, 2 a bad reply, 5 a
    // Goodbye, or the transfer's failed status.
    int run(GroupTransfer &transfer, int direction)
    {
        titles.clear();
        if (!transfer.Start(direction) || !wait(transfer))
            return -1;
        if (transfer.status() != GroupTransfer::Success)
            return transfer.status();
        QList<QByteArray> batches;
        if (!transfer.StartBuildNext(&batches) || !wait(transfer))
            return -1;
        if (transfer.status() != GroupTransfer::Success)
            return transfer.status();
        if (batches.isEmpty())
            return 1;
        PanelMessage message;
        message.BuildBlockModeRequest(direction != GroupTransfer::Download);
        line->Transact(message);
        if (!message.IsValidReply())
            return 2;
        while (!batches.isEmpty()) {
            titles << transfer.GetCurrentTitle();
            QList<QByteArray> replies;
            for (const QByteArray &batch : std::as_const(batches)) {
                requestSizes << int(batch.size());
                if (direction == GroupTransfer::Upload)
                    message.BuildUploadBlock(batch);
                else
                    message.BuildDownloadBlock(batch);
                line->Transact(message);
                if (!message.IsValidReply())
                    return 2;
                if (message.IsGoodbye())
                    return 5;
                if (direction == GroupTransfer::Upload)
                    replies << message.GetBlockBody();
            }
            if (direction == GroupTransfer::Upload) {
                if (!transfer.StartParseReplies(&replies) || !wait(transfer))
                    return -1;
                if (transfer.status() != GroupTransfer::Success)
                    return transfer.status();
            }
            if (!transfer.StartBuildNext(&batches) || !wait(transfer))
                return -1;
            if (transfer.status() != GroupTransfer::Success)
                return transfer.status();
        }
        return 1;
    }

    static int updateDatabase(GroupTransfer &transfer)
    {
        if (!transfer.StartDatabaseUpdate())
            return 1;
        if (!wait(transfer))
            return -1;
        return transfer.status();
    }

    // One direction and, when it is done, the database step: 1 when both
    // are done, else what failed as run() and updateDatabase() say it.
    int runAndUpdate(GroupTransfer &transfer, int direction)
    {
        const int result = run(transfer, direction);
        if (result != 1)
            return result;
        return updateDatabase(transfer);
    }

    // The group transfer of a type 25 panel of the revision, attached to the
    // account's job as a port on com1 attaches it, with both buffer limits
    // bufferSize.
    static std::unique_ptr<GroupTransfer> attachedTransfer(int revision, const DbConnection &connection,
        qint32 accountId, std::shared_ptr<RecordSet> job, PanelLimits &limits, QueuedSqlList &queue,
        int bufferSize)
    {
        auto t = GroupTransfer::create(25, revision);
        GroupTransferSetup setup;
        setup.connection = connection;
        setup.accountId = quint32(accountId);
        setup.jobRow = std::move(job);
        setup.limits = &limits;
        setup.queuedSql = &queue;
        setup.replyLimit = bufferSize;
        setup.requestLimit = bufferSize;
        setup.portName = QStringLiteral("com1");
        t->Attach(setup);
        return t;
    }

    std::unique_ptr<PanelSimulator> sim;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<HayesModem> modem;
    FastClock clock;
    std::unique_ptr<PanelLine> line;
    QStringList titles;
    QList<int> requestSizes;

private:
    bool m_ok = false;
};
