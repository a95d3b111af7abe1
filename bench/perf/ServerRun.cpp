/*
 * Runs a server process against simulated panels and samples its CPU time and peak memory around
 * an idle phase and a job phase. run() builds the parts in order of need: database, panels,
 * server, client, watch. It then queues one upload per port, waits for the job table to empty and
 * the ports to go off line, and collects the figures per call. A step that fails leaves its text
 * in m_error and ends the run, and the destructor copes with whatever had been built by then.
 */
#include "ServerRun.h"

#include "controls/datasource/AccountFixture.h"
#include "tests/e2e/E2eJobs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <unistd.h>

using namespace E2eJobs;

ServerRun::ServerRun(const Options &options)
    : m_options(options)
{
}

ServerRun::~ServerRun()
{
    // The watch goes before the client it was set up on, and the client disconnects while the
    // server still runs. The panels are members, so they outlast the server's stop.
    m_watch.reset();
    if (m_client)
        m_client->disconnectFromServer();
    m_client.reset();
    if (m_server)
        m_server->stop();
}

bool ServerRun::fail(const QString &text)
{
    m_error = text;
    return false;
}

// Figures that cannot be read stay 0. The CPU time is a running total, so a phase's use is the
// difference of two samples.
ServerRun::ProcessUse ServerRun::processUse(qint64 pid)
{
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The fields after the command name, which is in parentheses.
        const QByteArray text = stat.readAll();
        // The last parenthesis is sought because the name may itself hold spaces or parentheses.
        // Index 0 is then field 3, so field 14 is at index 11 and field 15 at 12.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the whole line.
        if (fields.size() > 12)
            use.cpuSeconds = double(fields.at(11).toLongLong() + fields.at(12).toLongLong())
                / double(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The kernel's high-water mark of resident memory: "VmHWM: 5120 kB" gives 5120. It
            // covers the process's life so far, not one phase.
            if (line.startsWith("VmHWM:"))
                use.peakKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return use;
}

bool ServerRun::run()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    DbConnection &db = m_db->connection();
    const AccountFixture::Limits limits
        = m_options.maximal ? AccountFixture::maximal() : AccountFixture::typical();
    // This account is not uploaded into; it supplies the counts that size every panel's memory.
    const qint32 reference = AccountFixture::create(db, QStringLiteral("09999999"), limits);
    const PanelMemory counts = countsOf(db, reference);

    m_panels = std::make_unique<PanelFarm>(m_options.ports);
    if (!m_panels->start())
        return fail(m_panels->errorString());
    QList<qint32> accounts;
    for (int port = 1; port <= m_options.ports; ++port) {
        PanelFarm::Panel panel;
        panel.lineSpeed = m_options.lineSpeed;
        m_panels->setPanel(port, panel);
        m_panels->panel(port).setMemory(counts);
        m_panels->fill(port, 7);
        // Port 7 gets account 07000007. The list is in port order, so port n's account is at n -
        // 1.
        accounts << createEmpty(db, QStringLiteral("0700%1").arg(port, 4, 10, QLatin1Char('0')));
    }

    m_server = std::make_unique<ServerProcess>(m_db->info());
    m_server->setPortDevices(m_panels->devices());
    if (!m_server->start())
        return fail(m_server->errorString());
    m_client = std::make_unique<OpcClient::OPCServer>();
    // configure() is tried only once the connection stands.
    if (!m_server->connect(*m_client) || !m_server->configure(*m_client, m_options.ports, 3))
        return fail(m_server->errorString());
    m_watch = std::make_unique<PortWatch>();
    if (!m_watch->watch(*m_client, m_options.ports, 10))
        return fail(QStringLiteral("the server refused the port items"));

    // The ports' modems made ready, then a few seconds of idling.
    if (!m_watch->waitForStatus(QStringLiteral("Off Line"), 60000))
        return fail(QStringLiteral("the ports did not come up"));
    m_idle = processUse(m_server->pid());
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(3000);
    m_afterIdle = processUse(m_server->pid());
    // The measured time is kept, not the nominal 3 s, since the wait can run over. m_afterIdle
    // also serves as the starting sample of the job phase.
    m_idleSeconds = idle.elapsed() / 1000.0;

    QElapsedTimer jobs;
    jobs.start();
    for (qint32 id : std::as_const(accounts))
        insertDueJob(db, id, Direction::Upload);
    const int timeout = m_options.lineSpeed > 0 ? 600000 : 300000;
    if (!QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, timeout))
        return fail(QStringLiteral("%1 jobs were left").arg(count(db, QStringLiteral("tblJob"))));
    // The end sample waits for this too, so that it takes in the work up to the ports being off
    // line again.
    if (!m_watch->waitForStatus(QStringLiteral("Off Line"), 30000))
        return fail(QStringLiteral("the ports did not go back off line"));
    m_jobsSeconds = jobs.elapsed() / 1000.0;
    m_end = processUse(m_server->pid());

    for (int port = 1; port <= m_options.ports; ++port) {
        Call call;
        call.line = m_panels->panel(port).lineStats();
        call.accountId = accounts.value(port - 1);
        QList<ServerProcess::StatusChange> record;
        for (const ServerProcess::StatusChange &change : m_server->statusRecord()) {
            // The whole name is compared, so com1 does not collect the changes of com10.
            if (change.port == QStringLiteral("com%1").arg(port))
                record << change;
        }
        // A state lasts until the next change, so the last entry, having no successor, is not
        // looked at. Stamps of 2,000,000 and 2,350,000 give 0.35 s; if the text occurs more than
        // once, the last one counts.
        for (qsizetype at = 0; at + 1 < record.size(); ++at) {
            if (record.at(at).text == QLatin1String("Updating DataBase"))
                call.databaseSeconds = (record.at(at + 1).stampUs - record.at(at).stampUs) / 1e6;
        }
        m_calls << call;
    }
    for (int port = 1; port <= m_options.ports; ++port) {
        const QString account = QStringLiteral("0700%1").arg(port, 4, 10, QLatin1Char('0'));
        // An empty tblJob shows only that the jobs are gone; the account's log tells whether each
        // one completed.
        const QStringList log = logRows(db, account);
        if (!log.contains(QStringLiteral("Job completed")))
            return fail(QStringLiteral("the job of %1 did not complete: %2")
                            .arg(account, log.join(QStringLiteral(" | "))));
    }
    return true;
}
