#include "E2eJobs.h"
#include "PanelFarm.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>

using namespace E2eJobs;

// Two servers, each on its own bus with its own Server_ID and four ports,
// share one database: their schedulers contend for the same due jobs
// through the account locks, and every job runs exactly once.
class tst_TwoServers : public QObject
{
    Q_OBJECT

private slots:
    void everyJobRunsOnce();
};

void tst_TwoServers::everyJobRunsOnce()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    constexpr int kPortsEach = 4;
    constexpr int kJobs = 12;
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    DbConnection &db = database.connection();

    PanelFarm panels(2 * kPortsEach);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    QStringList accounts;
    QList<qint32> ids;
    for (int i = 1; i <= kJobs; ++i) {
        accounts << QStringLiteral("000040%1").arg(i, 2, 10, QLatin1Char('0'));
        ids << createEmpty(db, accounts.last());
    }
    const PanelMemory counts = countsOf(db, createFilled(db, QStringLiteral("00004999")));
    for (int port = 1; port <= panels.count(); ++port) {
        panels.setPanel(port, PanelFarm::Panel());
        panels.panel(port).setMemory(counts);
        panels.fill(port, 11);
    }

    // Server_IDs 3 and 5: on a tie for an account, 3 keeps it.
    const qint16 serverIds[2] = { 3, 5 };
    std::unique_ptr<ServerProcess> servers[2];
    OpcClient::OPCServer clients[2];
    for (int s = 0; s < 2; ++s) {
        servers[s] = std::make_unique<ServerProcess>(database.info());
        servers[s]->setPortDevices(panels.devices().mid(s * kPortsEach, kPortsEach));
        QVERIFY2(servers[s]->start(), qPrintable(servers[s]->errorString()));
        QVERIFY2(servers[s]->connect(clients[s]), qPrintable(servers[s]->errorString()));
        QVERIFY2(servers[s]->configure(clients[s], kPortsEach, serverIds[s]),
            qPrintable(servers[s]->errorString()));
    }

    for (qint32 id : std::as_const(ids))
        insertDueJob(db, id, Direction::Upload);
    QVERIFY2(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 180000),
        qPrintable(QStringLiteral("%1 jobs left").arg(count(db, QStringLiteral("tblJob")))));
    QVERIFY(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblCustomerLock")) == 0; }, 60000));
    // "Job completed" commits with each job's end.
    QCOMPARE(count(db, QStringLiteral("tblLog"), QStringLiteral("\"Description\" = ?"),
                 { QStringLiteral("Job completed") }),
        int(ids.count()));

    // Each account was dialled once, by one of the servers, and completed once.
    int byServer[2] = { 0, 0 };
    for (const QString &account : std::as_const(accounts)) {
        int dials = 0;
        for (int port = 1; port <= panels.count(); ++port) {
            const int n = int(panels.panel(port).dialledNumbers().count(phoneOf(account)));
            dials += n;
            byServer[(port - 1) / kPortsEach] += n;
        }
        QCOMPARE(dials, 1);
        const QStringList log = logRows(db, account);
        QCOMPARE(log.count(QStringLiteral("Job completed")), 1);
        QVERIFY(count(db, QStringLiteral("tblSensor"), QStringLiteral("\"AccountId\" = ?"),
                    { ids.at(accounts.indexOf(account)) })
            > 0);
    }
    QVERIFY2(byServer[0] > 0 && byServer[1] > 0, "both servers took jobs");

    // The log rows carry the process identity of the server that made them.
    QCOMPARE(count(db, QStringLiteral("tblLog"), QStringLiteral("\"Description\" = ? AND \"ProcessId\" = ?"),
                 { QStringLiteral("Job completed"), serverIds[0] }),
        byServer[0]);
    QCOMPARE(count(db, QStringLiteral("tblLog"), QStringLiteral("\"Description\" = ? AND \"ProcessId\" = ?"),
                 { QStringLiteral("Job completed"), serverIds[1] }),
        byServer[1]);
    for (int s = 0; s < 2; ++s) {
        clients[s].disconnectFromServer();
        QVERIFY(servers[s]->stop());
    }
}

QTEST_GUILESS_MAIN(tst_TwoServers)
#include "tst_TwoServers.moc"
