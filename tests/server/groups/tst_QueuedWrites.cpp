/*
 * Exercises the step of a transfer that writes queued SQL statements to the database, with no
 * panel connected. A test fills m_queue, calls StartDatabaseUpdate and waits; the status is then 1
 * if the statements were written and 2 if the step failed, and the queue is expected to be empty
 * in both cases. The statements mostly change Notes in tblPartition, which is read back to tell a
 * write from a rollback.
 */
#include "GroupTestAccount.h"
#include "PanelCall.h"
#include "server/groups/PanelGroupTransfer16.h"
#include "server/groups/SqlStatements.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTimer>
#include <QtTest>

using namespace GroupTestAccount;

// The database step against a database that another program holds locked.
class tst_QueuedWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CapturedLog> m_log;
    // Transfers get the address of this list, so it has to outlive them, and a test can go on
    // adding statements after the transfer was made.
    QueuedSqlList m_queue;
    // Set by init to a new account for each test; the statements and the helpers below all work on
    // its rows.
    qint32 m_account = 0;

    std::unique_ptr<PanelGroupTransfer> transfer()
    {
        auto t = std::make_unique<PanelGroupTransfer16>();
        GroupTransferSetup setup;
        setup.connection = m_db->connection();
        setup.accountId = quint32(m_account);
        setup.queuedSql = &m_queue;
        t->Attach(setup);
        return t;
    }

    // Changes the Notes of all partition rows of the account. The text is bound as a value, so the
    // SQL is identical for every note, and repeatedStatementTakesEachRunsValues can take just the
    // sql member and supply values of its own.
    QueuedStatement setNotes(const QString &notes) const
    {
        return { QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                     .arg(q(QStringLiteral("tblPartition")), q(QStringLiteral("Notes")),
                         q(QStringLiteral("AccountId"))),
            { notes, m_account } };
    }

    // Another program's open write transaction on the account's rows.
    DbConnection lockAccount()
    {
        // Needs a connection of its own, since a transaction on the transfer's connection would
        // not block the transfer. The caller has to keep the returned object: the lock lasts as
        // long as its uncommitted update.
        DbConnection other = m_db->openConnection();
        other.beginTransaction();
        other.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                       .arg(q(QStringLiteral("tblPartition")), q(QStringLiteral("Notes")),
                           q(QStringLiteral("AccountId"))),
            { QStringLiteral("held"), m_account });
        return other;
    }

    QString notes()
    {
        // Looks at the first partition row only, so the account must have one. A NULL comes back
        // as an empty string here, which is why the NULL test looks at the variant itself.
        return rows(m_db->connection(), QStringLiteral("tblPartition"), m_account)
            .at(0)
            .value(QStringLiteral("Notes"))
            .toString();
    }

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        m_log = std::make_unique<CapturedLog>();
        m_queue.clear();
        m_account = AccountFixture::create(m_db->connection(), QStringLiteral("00004321"));
    }

    void cleanup()
    {
        m_log.reset();
        m_db.reset();
        m_home.reset();
    }

    void progressCountsStatements()
    {
        auto t = transfer();
        // Five updates of the same column: "pass 4" remains only if the statements ran in the
        // order they were queued and the last one was not dropped.
        for (int i = 0; i < 5; ++i)
            m_queue << setNotes(QStringLiteral("pass %1").arg(i));
        QVERIFY(t->StartDatabaseUpdate());
        QCOMPARE(t->databaseProgress(), 0);
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
        QCOMPARE(t->databaseProgress(), 100);
        QCOMPARE(notes(), QStringLiteral("pass 4"));
        QVERIFY(m_queue.isEmpty());
    }

    // The same statement run again binds each run's own values: a NULL
    // after a text stays NULL, a text after a NULL is written.
    void repeatedStatementTakesEachRunsValues()
    {
        auto t = transfer();
        m_queue << setNotes(QStringLiteral("first"));
        // A null variant that still has the string type, so the value bound is NULL and not an
        // empty text.
        m_queue << QueuedStatement { setNotes({}).sql,
            { QVariant(QMetaType::fromType<QString>()), m_account } };
        QVERIFY(t->StartDatabaseUpdate());
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
        QVERIFY(rows(m_db->connection(), QStringLiteral("tblPartition"), m_account)
                    .at(0)
                    .value(QStringLiteral("Notes"))
                    .isNull());
        // Second round on the same transfer with the order turned round, NULL first and then text.
        // It also shows that a finished transfer can be started again once the queue is refilled.
        m_queue << QueuedStatement { setNotes({}).sql,
            { QVariant(QMetaType::fromType<QString>()), m_account } };
        m_queue << setNotes(QStringLiteral("last"));
        QVERIFY(t->StartDatabaseUpdate());
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 1);
        QCOMPARE(t->databaseProgress(), 100);
        QCOMPARE(notes(), QStringLiteral("last"));
    }

    // A lock that goes away is waited for: the statements are tried again.
    void lockReleasedBeforeTheLastAttempt()
    {
        // The lock has to be in place before the update starts, or the first attempt would simply
        // succeed.
        DbConnection other = lockAccount();
        auto t = transfer();
        t->setRetryPause(200);
        m_queue << setNotes(QStringLiteral("written"));
        QVERIFY(t->StartDatabaseUpdate());
        // The first attempt runs into the lock and waits its time out.
        QTimer::singleShot(DbConnection::LockWaitMilliseconds + 500, [&] { other.rollback(); });
        QVERIFY(QTest::qWaitFor([&] { return t->isDone(); }, 60000));
        QCOMPARE(t->status(), 1);
        QCOMPARE(notes(), QStringLiteral("written"));
        // Attempts that ran into the lock leave no trace in the log if a later one succeeds.
        QVERIFY(m_log->rows().isEmpty());
    }

    // A lock that stays: fifteen attempts, then one log row and status 2.
    void lockThatStaysFailsAfterTheLastAttempt()
    {
        DbConnection other = lockAccount();
        auto t = transfer();
        // A short pause, since this test goes through all the attempts.
        t->setRetryPause(10);
        m_queue << setNotes(QStringLiteral("lost"));
        QVERIFY(t->StartDatabaseUpdate());
        // Grants each attempt its full lock wait and one second more. If the lock wait were 2000
        // ms, fifteen attempts would get 45 seconds.
        QVERIFY(QTest::qWaitFor([&] { return t->isDone(); },
            PanelGroupTransfer::kDatabaseAttempts * (DbConnection::LockWaitMilliseconds + 1000)));
        QCOMPARE(t->status(), 2);
        QCOMPARE(m_log->rows(), QStringList { QStringLiteral("Error in Updating Database") });
        QVERIFY(m_queue.isEmpty());
        // Ends the other transaction before the read, so that notes() neither runs into the lock
        // nor depends on the uncommitted "held".
        other.rollback();
        QVERIFY(notes() != QLatin1String("lost"));
    }

    // A table the step cannot reach: the rows of a bulk-written table name
    // their writer, then the step's own text follows; any other statement
    // keeps the general text. Nothing of the list is written.
    void missingTableNamesItsWriter_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("first");
        const QString general = QStringLiteral("Error in Updating Database");
        QTest::newRow("event masks") << "tblEventReportingMask"
                                     << "Error Creating Record Instance in ProcessEventQueries";
        QTest::newRow("actions") << "tblAction"
                                 << "Error Creating Record Instance in ProcessActionQueries";
        QTest::newRow("alarm priorities") << "tblEventAlarmPriority"
                                          << "Error Creating Record Instance in ProcessAlarmQueries";
        QTest::newRow("menu outputs") << "tblMenuOutputControl"
                                      << "Error Creating Record Instance in ProcessMenuQueries";
        QTest::newRow("schedules") << "tblSchedule"
                                   << "Error Creating Record Instance in ProcessScheduleQueries";
        // Statements and conditions are two tables with one writer, so both rows expect the same
        // text.
        QTest::newRow("output statements") << "tblOutputStatement"
                                           << "Error Creating Record Instance in ProcessOutQueries";
        QTest::newRow("output conditions") << "tblOutputConditions"
                                           << "Error Creating Record Instance in ProcessOutQueries";
        // With no writer text for this table, the log is expected to hold the general text twice.
        QTest::newRow("zones: no writer of their own") << "tblSensor" << general;
    }

    void missingTableNamesItsWriter()
    {
        QFETCH(QString, table);
        QFETCH(QString, first);
        // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given,
        // so it is added for that dialect alone.
        const bool postgres = m_db->dialect() == Dialect::PostgreSQL;
        m_db->connection().exec(QStringLiteral("DROP TABLE %1%2")
                                    .arg(q(table), postgres ? QStringLiteral(" CASCADE") : QString()));
        auto t = transfer();
        // A valid statement goes in ahead of the failing one. If its note is not found afterwards,
        // the list was rolled back as a whole and not just cut off at the error.
        m_queue << setNotes(QStringLiteral("lost"));
        m_queue << SqlStatements::insert(table, { { QStringLiteral("AccountId"), m_account } });
        QVERIFY(t->StartDatabaseUpdate());
        QVERIFY(PanelCall::wait(*t));
        QCOMPARE(t->status(), 2);
        QCOMPARE(m_log->rows(), (QStringList { first, QStringLiteral("Error in Updating Database") }));
        QVERIFY(m_queue.isEmpty());
        QVERIFY(notes() != QLatin1String("lost"));
    }
};

QTEST_MAIN(tst_QueuedWrites)
#include "tst_QueuedWrites.moc"
