#include "E2eJobs.h"
#include "PanelFarm.h"
#include "PortWatch.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "schema/TableCatalog.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>

using namespace E2eJobs;

// KorvelServer killed outright while it writes an upload into the database:
// the write is one transaction, so the account keeps its old programming
// whole, and the job is still there to be run again.
class tst_ServerKilled : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileUpdatingTheDatabase();
};

void tst_ServerKilled::killedWhileUpdatingTheDatabase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    DbConnection &db = database.connection();
    const QString account = QStringLiteral("00006001");
    const qint32 id = createFilled(db, account);
    const auto before = tables(db, id);

    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    PanelFarm::Panel panel;
    panel.lineSpeed = 9600; // long enough a call to see it coming
    panels.setPanel(1, panel);
    panels.panel(1).setMemory(countsOf(db, id));
    panels.fill(1, 5);

    ServerProcess server(database.info());
    server.setPortDevices(panels.devices());
    OpcClient::OPCServer client;
    QVERIFY2(server.startConfigured(client, 1, 3), qPrintable(server.errorString()));
    PortWatch watch;
    QVERIFY(watch.watch(client, 1, 20));

    // Another program holds part of the database, so that the server's
    // update waits in the middle: on PostgreSQL the account's zone rows, on
    // SQLite (which locks the whole file) the write lock, taken once the
    // call is under way.
    DbConnection other = database.openConnection();
    const bool postgres = database.dialect() == Dialect::PostgreSQL;
    if (postgres) {
        other.beginTransaction();
        other.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? FOR UPDATE")
                       .arg(TableCatalog::quoted(QStringLiteral("tblSensor")),
                           TableCatalog::quoted(QStringLiteral("AccountId"))),
            { id });
    }

    insertDueJob(db, id, Direction::Upload);
    if (!postgres) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return watch.value(1, QStringLiteral("Status"))
                    .toString()
                    .startsWith(QLatin1String("Uploading"));
            },
            30000));
        other.beginTransaction();
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            return watch.value(1, QStringLiteral("Status")).toString() == QLatin1String("Updating DataBase");
        },
        40000));
    QVERIFY(server.kill());
    other.rollback();

    // All or nothing: nothing. The job waits for its next call; the server's
    // lock row stays until that server clears its own.
    QCOMPARE(count(db, QStringLiteral("tblJob"), QStringLiteral("\"AccountId\" = ?"), { id }), 1);
    const QStringList diff = differences(tables(db, id), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 20).join(u'\n')));
    QVERIFY(!logRows(db, account).contains(QStringLiteral("Job completed")));

    // Started again, the server clears the lock it left and runs the job.
    panels.panel(1).setLineSpeed(0);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    OpcClient::OPCServer again;
    QVERIFY2(server.connect(again), qPrintable(server.errorString()));
    QVERIFY(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 30000));
    QVERIFY(logRows(db, account).contains(QStringLiteral("Job completed")));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
    QVERIFY(!differences(tables(db, id), before).isEmpty());
    again.disconnectFromServer();
    QVERIFY(server.stop());
}

QTEST_GUILESS_MAIN(tst_ServerKilled)
#include "tst_ServerKilled.moc"
