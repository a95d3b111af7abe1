/*
 * Runs the log writer against a real database and reads back what it stored. A test queues rows
 * with log(), waits for them with flush() or by destroying the writer, and then reads tblLog
 * through rows(). Home, database and document are built afresh for each test and taken down in
 * reverse, since each rests on the one before. The server id is static in CDoc: init() sets it to
 * 9 and cleanup() puts it back to 0.
 */
#include "server/core/CDoc.h"
#include "server/link/LogWriter.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QThread>
#include <QtTest>
#include <memory>

class tst_LogWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Built from *m_home, so the home has to exist first and go last.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<CDoc> m_doc;

    struct Row {
        QString account;
        QDateTime time;
        int processId;
        QString text;
    };

    // Sorted by Id, so the list follows the order of insertion; the check of each thread's row
    // order below depends on that.
    QList<Row> rows()
    {
        QList<Row> result;
        QSqlQuery q = m_db->connection().exec(QStringLiteral(
            R"(SELECT "DownloaderAccountNumber", "DateTime", "ProcessId", "Description" FROM "tblLog" ORDER BY "Id")"));
        while (q.next())
            result.append({ q.value(0).toString(), q.value(1).toDateTime(), q.value(2).toInt(),
                q.value(3).toString() });
        return result;
    }

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        m_doc = std::make_unique<CDoc>();
        QVERIFY(m_doc->openDatabase());
        // The one account the writer can look up: id 601 gives the number 00000601. The ids 0 and
        // 999 used below have no row here.
        m_db->connection().exec(
            QStringLiteral(R"(INSERT INTO "tblCustomer" ("AccountId", "DownloaderAccountNumber", )"
                           R"("PanelType", "PanelRevision") VALUES (601, '00000601', 13, 5))"));
        // Must be above zero for the writer to write at all; the value comes back in the ProcessId
        // column.
        CDoc::setServerId(9);
    }

    void cleanup()
    {
        CDoc::setServerId(0);
        m_doc.reset();
        m_db.reset();
        m_home.reset();
    }

    void rowsCarryAccountTimeAndServer_data()
    {
        QTest::addColumn<quint32>("accountId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("stored");
        QTest::newRow("known account") << 601u << "Job completed"
                                       << "00000601"
                                       << "Job completed";
        // Without an account the column holds a single blank, not an empty string. The quote and
        // semicolon show that the text is stored as data and is not read as SQL.
        QTest::newRow("no account yet") << 0u << "Account # 0000'1; DROP does not exist."
                                        << " "
                                        << "Account # 0000'1; DROP does not exist.";
        QTest::newRow("unknown account") << 999u << "Connection terminated."
                                         << " "
                                         << "Connection terminated.";
        // Bytes from the line: control characters are written as \xNN, so
        // that the text is never cut at a NUL nor split at a line feed.
        QTest::newRow("NUL from the line")
            << 0u << (QStringLiteral("Account # 0") + QChar(0) + QStringLiteral("'--;\"x does not exist."))
            << " "
            << "Account # 0\\x00'--;\"x does not exist.";
        // The literal is split after \x1b and \x7f because a C++ hex escape takes in all hex
        // digits that follow: "\x1b4" would be one escape, not ESC and the digit 4. Stored codes
        // have two upper-case digits, so a line feed becomes \x0A.
        QTest::newRow("line feed, CR, escape, DEL") << 0u
                                                    << QString::fromLatin1("Account # 1\n2\r3\x1b"
                                                                           "4\x7f"
                                                                           "5 does not exist.")
                                                    << " "
                                                    << "Account # 1\\x0A2\\x0D3\\x1B4\\x7F5 does not exist.";
        // A backslash is not escaped itself, so a typed \x41 is stored as those four characters
        // and looks just like an escaped byte. 0xE9 lies above the control characters and stays as
        // it is.
        QTest::newRow("other bytes unchanged")
            << 0u << QString::fromLatin1("Account # \\x41\xe9~ does not exist.") << " "
            << QString::fromLatin1("Account # \\x41\xe9~ does not exist.");
    }

    void rowsCarryAccountTimeAndServer()
    {
        QFETCH(quint32, accountId);
        QFETCH(QString, text);
        QFETCH(QString, account);
        QFETCH(QString, stored);
        LogWriter log;
        // Stored times have no milliseconds. A row logged at 10:00:00.700 is stored as
        // 10:00:00.000, which is earlier than the moment the test began; going back one second
        // keeps the lower bound valid.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        log.log(accountId, QStringLiteral("com1"), text);
        QVERIFY(log.flush());
        const QList<Row> written = rows();
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0].account, account);
        QCOMPARE(written[0].text, stored);
        QCOMPARE(written[0].processId, 9);
        QVERIFY(written[0].time >= before && written[0].time <= QDateTime::currentDateTime());
        QCOMPARE(written[0].time.time().msec(), 0);
    }

    void serverIdZeroOrBelowWritesNothing_data()
    {
        QTest::addColumn<int>("serverId");
        QTest::newRow("0") << 0;
        QTest::newRow("-3") << -3;
    }

    void serverIdZeroOrBelowWritesNothing()
    {
        QFETCH(int, serverId);
        CDoc::setServerId(qint16(serverId));
        LogWriter log;
        log.log(601, QStringLiteral("com1"), QStringLiteral("Job completed"));
        // With nothing to write, flush() still reports success, so the empty table is not the
        // result of a timeout.
        QVERIFY(log.flush());
        QVERIFY(rows().isEmpty());
    }

    // Two equal rows for one account, normally within the same second, must both survive: neither
    // time nor text serves as a key.
    void sameSecondKeepsBothRows()
    {
        LogWriter log;
        log.log(601, QString(), QStringLiteral("Received a Goodbye From Panel"));
        log.log(601, QString(), QStringLiteral("Received a Goodbye From Panel"));
        QVERIFY(log.flush());
        QCOMPARE(rows().size(), 2);
    }

    // Several threads log at once while another program holds the write lock:
    // the writer waits for the database and loses no row.
    void busyDatabaseIsWaitedFor()
    {
        LogWriter log;
        DbConnection blocker = m_db->openConnection();
        blocker.beginTransaction();
        // The lock has to stop inserts into tblLog. PostgreSQL locks by table, so that table is
        // locked by name; in SQLite a write to any table holds the lock for the whole database, so
        // changing a customer row is enough.
        if (blocker.dialect() == Dialect::PostgreSQL)
            blocker.exec(QStringLiteral(R"(LOCK TABLE "tblLog" IN EXCLUSIVE MODE)"));
        else
            blocker.exec(
                QStringLiteral(R"(UPDATE "tblCustomer" SET "Folder" = 'x' WHERE "AccountId" = 601)"));
        constexpr int kThreads = 3;
        constexpr int kRows = 20;
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop changes it while the thread runs; log is taken by
            // reference and outlives the threads, which are waited for below.
            threads << QThread::create([&log, t] {
                for (int i = 0; i < kRows; ++i)
                    log.log(601, QStringLiteral("com%1").arg(t + 1),
                        QStringLiteral("thread %1 row %2").arg(t).arg(i));
            });
            threads.last()->start();
        }
        // The threads finish while the lock is still held, so log() itself must not wait for the
        // database.
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        // Longer than a lock wait: the writer has met the busy database.
        QVERIFY(!log.flush(DbConnection::LockWaitMilliseconds + 1000));
        // Frees the lock; the second flush() then has to bring out all 3 * 20 = 60 rows.
        blocker.rollback();
        QVERIFY(log.flush());

        const QList<Row> written = rows();
        QCOMPARE(written.size(), kThreads * kRows);
        // Rows of different threads may mix in any way, but the rows of one thread must keep the
        // order in which it logged them.
        for (int t = 0; t < kThreads; ++t) {
            QStringList ofThread;
            for (const Row &row : written)
                if (row.text.startsWith(QStringLiteral("thread %1 ").arg(t)))
                    ofThread << row.text;
            QCOMPARE(ofThread.size(), kRows);
            for (int i = 0; i < kRows; ++i)
                QCOMPARE(ofThread[i], QStringLiteral("thread %1 row %2").arg(t).arg(i));
        }
    }

    void stopWritesWhatIsQueued()
    {
        // Held by pointer so that the writer can be destroyed before the table is read. There is
        // no flush() here: the destructor alone must write the ten rows.
        auto log = std::make_unique<LogWriter>();
        for (int i = 0; i < 10; ++i)
            log->log(601, QString(), QStringLiteral("row %1").arg(i));
        log.reset();
        QCOMPARE(rows().size(), 10);
    }
};

QTEST_MAIN(tst_LogWriter)
#include "tst_LogWriter.moc"
