#pragma once

#include "platform/opc/OPCServer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "tests/e2e/PanelFarm.h"
#include "tests/e2e/PortWatch.h"
#include "tests/e2e/ServerProcess.h"

#include <QList>
#include <memory>

// One measured run: a KorvelServer process with N ports, a simulated panel
// on each, and one upload job per port into an empty account, the panels
// holding the programming of an account of the given limits.
class ServerRun
{
public:
    struct Options {
        int ports = 1;
        int lineSpeed = 0; // bit/s, 0 unthrottled
        bool maximal = false;
    };

    // What the server process had used, from /proc.
    struct ProcessUse {
        double cpuSeconds = 0;
        qint64 peakKiB = 0;
    };

    struct Call {
        PanelSimulator::LineStats line;
        // "Updating DataBase" to the next Status, from the server's own
        // status record (its monotonic clock); -1 when not seen.
        double databaseSeconds = -1;
        qint32 accountId = 0;
    };

    explicit ServerRun(const Options &options);
    ~ServerRun();

    // Sets everything up, runs the jobs to their end; false with errorString().
    bool run();
    QString errorString() const { return m_error; }

    QList<Call> calls() const { return m_calls; }
    ProcessUse idle() const { return m_idle; }
    ProcessUse afterIdle() const { return m_afterIdle; }
    double idleSeconds() const { return m_idleSeconds; }
    ProcessUse end() const { return m_end; }
    double jobsSeconds() const { return m_jobsSeconds; }
    DbConnection &database() { return m_db->connection(); }

    // The process's CPU time and peak resident memory so far.
    static ProcessUse processUse(qint64 pid);

private:
    bool fail(const QString &text);

    Options m_options;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<PanelFarm> m_panels;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<OpcClient::OPCServer> m_client;
    std::unique_ptr<PortWatch> m_watch;
    QList<Call> m_calls;
    ProcessUse m_idle;
    ProcessUse m_afterIdle;
    double m_idleSeconds = 0;
    ProcessUse m_end;
    double m_jobsSeconds = 0;
    QString m_error;
};
