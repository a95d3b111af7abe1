#include "E2eJobs.h"
#include "PanelFarm.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "schema/TableCatalog.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>
#include <algorithm>

using namespace E2eJobs;

// KorvelServer killed outright while it writes an upload into the database:
// the write is one transaction, so the account keeps its old programming
// whole, and the job is still there to be run again. Killed again and again
// around a job's completion: the job's data, its row, its lock and its
// "Job completed" row are in together or not at all, and a job whose data is
// in is never dialled again.
class tst_ServerKilled : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileUpdatingTheDatabase();
    void killedAroundTheCompletion();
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

    // The server's own record of its Status changes is waited on, not what
    // the client happens to see of them: a loaded machine may report a
    // status to the client after it has already changed again.
    const auto statusSet = [&](auto &&matches) {
        const QStringList set = server.statuses(QStringLiteral("com1"));
        return std::any_of(set.cbegin(), set.cend(), matches);
    };
    insertDueJob(db, id, Direction::Upload);
    if (!postgres) {
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return statusSet(
                             [](const QString &text) { return text.startsWith(QLatin1String("Uploading")); });
                     },
                     90000),
            qPrintable(server.statuses(QStringLiteral("com1")).join(u'|')));
        other.beginTransaction();
    }
    // Held by the other program's lock, the update stays where it is: the
    // kill falls inside it however late the test sees that it began.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return statusSet(
                         [](const QString &text) { return text == QLatin1String("Updating DataBase"); });
                 },
                 120000),
        qPrintable(server.statuses(QStringLiteral("com1")).join(u'|')));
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
    // "Job completed" commits with the job's end.
    QVERIFY(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 90000));
    QVERIFY(logRows(db, account).contains(QStringLiteral("Job completed")));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
    QVERIFY(!differences(tables(db, id), before).isEmpty());
    again.disconnectFromServer();
    QVERIFY(server.stop());
}

void tst_ServerKilled::killedAroundTheCompletion()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    DbConnection &db = database.connection();
    const QString account = QStringLiteral("00006002");
    const qint32 id = createEmpty(db, account);
    const auto codeLastLoad = [&] {
        return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(TableCatalog::quoted(QStringLiteral("DLCodeLastLoad")),
                                 TableCatalog::quoted(QStringLiteral("tblSystem")),
                                 TableCatalog::quoted(QStringLiteral("AccountId"))),
            { id });
    };
    const QString ofAccount = QStringLiteral("\"AccountId\" = ?");

    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    panels.setPanel(1, PanelFarm::Panel());
    panels.panel(1).setMemory(countsOf(db, id));
    ServerProcess server(database.info());
    server.setPortDevices(panels.devices());
    auto client = std::make_unique<OpcClient::OPCServer>();
    QVERIFY2(server.startConfigured(*client, 1, 3), qPrintable(server.errorString()));

    // The moments the kill follows, in turn: the update shown, the job row
    // gone from the database, "Job completed" shown.
    enum Moment { Updating, JobGone, Completed, Moments };
    constexpr int kRounds = 12;
    int kills = 0;
    int committedAtKill = 0;
    int expectedDials = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Moment moment = Moment(round % Moments);
        db.exec(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = ?")
                    .arg(TableCatalog::quoted(QStringLiteral("tblSystem")),
                        TableCatalog::quoted(QStringLiteral("DLCodeLastLoad")),
                        TableCatalog::quoted(QStringLiteral("AccountId"))),
            { id });
        const int loggedBefore = int(logRows(db, account).count(QStringLiteral("Job completed")));
        const qsizetype statusMark = server.statuses(QStringLiteral("com1")).size();
        // A call with nothing to move: the completion itself is most of it.
        insertDueJob(db, id, Direction::Upload);
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(
                        TableCatalog::quoted(QStringLiteral("tblJob")),
                        [] {
                            QStringList sets;
                            for (const QString &column : movedGroups())
                                sets << TableCatalog::quoted(column) + QStringLiteral(" = 2");
                            return sets.join(QStringLiteral(", "));
                        }(),
                        TableCatalog::quoted(QStringLiteral("AccountId"))),
            { id });
        const bool reached = QTest::qWaitFor(
            [&] {
                const QStringList shown = server.statuses(QStringLiteral("com1")).mid(statusMark);
                switch (moment) {
                case Updating:
                    return shown.contains(QStringLiteral("Updating DataBase"));
                case JobGone:
                    return count(db, QStringLiteral("tblJob"), ofAccount, { id }) == 0;
                default:
                    return shown.contains(QStringLiteral("Job completed"));
                }
            },
            90000);
        QVERIFY2(reached, qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(server.kill());
        ++kills;

        // The data, the job's end, the lock's release and the log row: all or nothing.
        const bool committed = !codeLastLoad().isNull();
        committedAtKill += committed ? 1 : 0;
        QCOMPARE(count(db, QStringLiteral("tblJob"), ofAccount, { id }), committed ? 0 : 1);
        QCOMPARE(count(db, QStringLiteral("tblCustomerLock"), ofAccount, { id }), committed ? 0 : 1);
        const int logged = int(logRows(db, account).count(QStringLiteral("Job completed"))) - loggedBefore;
        QVERIFY2(logged == (committed ? 1 : 0), qPrintable(QStringLiteral("round %1").arg(round)));
        expectedDials += committed ? 1 : 2;

        // Started again: a job left is done now, and logged once.
        client = std::make_unique<OpcClient::OPCServer>();
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY2(server.connect(*client), qPrintable(server.errorString()));
        if (!committed) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return count(db, QStringLiteral("tblJob"), ofAccount, { id }) == 0
                        && logRows(db, account).count(QStringLiteral("Job completed")) == loggedBefore + 1;
                },
                90000));
            QVERIFY(!codeLastLoad().isNull());
        }
    }
    // The last round's job, if it was left, has been dialled again by now;
    // a job whose data was in never was.
    QCOMPARE(panels.panel(1).dialledNumbers().size(), qsizetype(expectedDials));
    QVERIFY(logRows(db, account).count(QStringLiteral("Job completed")) <= kRounds);
    qInfo("%d kills, %d of them after the commit", kills, committedAtKill);
    client->disconnectFromServer();
    QVERIFY(server.stop());
}

QTEST_GUILESS_MAIN(tst_ServerKilled)
#include "tst_ServerKilled.moc"
