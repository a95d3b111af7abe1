/*
 * Checks how ProcessIdentification gives each pair of computer name and process type one id in
 * tblProcessId. setConnection() reads the table, isRegistered() and myId() answer from the rows
 * read, and registerProcess() adds a row if the pair has none. Each test that needs a database
 * creates its own, so ids and row counts start afresh. A second connection to the same database
 * plays the part of another program.
 */
#include "common/General.h"
#include "common/KorvelError.h"
#include "common/ProcessIdentification.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSqlQuery>
#include <QtTest>

class tst_ProcessIdentification : public QObject
{
    Q_OBJECT

private:
    // Counts with a query of its own, so the result does not depend on the rows a
    // ProcessIdentification has read.
    static int rowCount(DbConnection &connection)
    {
        return connection.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblProcessId\"")).toInt();
    }

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void firstStartRegistersNextStartFindsTheSameId()
    {
        // Declared before the database that is built on it, and therefore destroyed after it. The
        // other tests keep the same order.
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        ProcessIdentification first;
        first.setConnection(db.connection());
        first.setProcessType(ProcessIdentification::Editor);
        QVERIFY(!first.isRegistered());
        // Before registration the id is -1; ids given out start at 1, so the two cannot be
        // confused.
        QCOMPARE(first.myId(), qint16(-1));
        first.registerProcess();
        QVERIFY(first.isRegistered());
        const qint16 id = first.myId();
        QVERIFY(id >= 1);
        QCOMPARE(rowCount(db.connection()), 1);

        ProcessIdentification next;
        next.setConnection(db.openConnection());
        next.setProcessType(ProcessIdentification::Editor);
        // A later start finds the row by computer and type without calling registerProcess(), and
        // the table keeps its single row.
        QVERIFY(next.isRegistered());
        QCOMPARE(next.myId(), id);
        QCOMPARE(rowCount(db.connection()), 1);

        // The other process type of the same computer is a row of its own.
        ProcessIdentification monitor;
        // Connected after the editor was registered, so the rows it reads include that one; the
        // translation of the editor's id below relies on this.
        monitor.setConnection(db.connection());
        monitor.setProcessType(ProcessIdentification::LoadingSystem);
        QVERIFY(!monitor.isRegistered());
        monitor.registerProcess();
        QVERIFY(monitor.myId() != id);
        // The host name may contain apostrophes, which the class turns into blanks, so the
        // expected name gets the same replacement.
        QCOMPARE(monitor.computerName(),
            General::localComputerName().replace(QLatin1Char('\''), QLatin1Char(' ')));
        QCOMPARE(monitor.translateId2Text(),
            QStringLiteral("Computer: ") + monitor.computerName() + QStringLiteral(" loading system"));
        QCOMPARE(monitor.translateId2Text(id),
            QStringLiteral("Computer: ") + monitor.computerName() + QStringLiteral(" editor"));
    }

    void apostrophesAreStoredAsBlanks()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        ProcessIdentification process;
        process.setComputerName(QStringLiteral("O'BRIEN'S PC"));
        process.setConnection(db.connection());
        process.setProcessType(ProcessIdentification::Editor);
        process.registerProcess();
        QCOMPARE(db.connection()
                     .scalar(QStringLiteral("SELECT \"ComputerName\" FROM \"tblProcessId\""))
                     .toString(),
            QStringLiteral("O BRIEN S PC"));
        ProcessIdentification again;
        again.setComputerName(QStringLiteral("O'BRIEN'S PC"));
        again.setConnection(db.connection());
        again.setProcessType(ProcessIdentification::Editor);
        // The lookup must replace the apostrophes as the registration did; searching for
        // "O'BRIEN'S PC" itself would not find the stored "O BRIEN S PC".
        QCOMPARE(again.myId(), process.myId());
    }

    void twoProgramsRegisteringAtOnceShareOneId()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        ProcessIdentification a;
        ProcessIdentification b;
        a.setConnection(db.connection());
        b.setConnection(db.openConnection());
        a.setProcessType(ProcessIdentification::Editor);
        b.setProcessType(ProcessIdentification::Editor);
        // Both looked before either registered.
        QVERIFY(!a.isRegistered());
        QVERIFY(!b.isRegistered());
        a.registerProcess();
        b.registerProcess(); // the unique key refuses the second row: b takes a's id
        QCOMPARE(b.myId(), a.myId());
        QCOMPARE(rowCount(db.connection()), 1);
    }

    // Both names have 28 characters and differ only in the last, while at most 15 are kept. A
    // plain cut would make both "dealer-office-w", so the shortening has to preserve the
    // difference.
    void longHostNamesSharingAPrefixGetTwoIds()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        ProcessIdentification one;
        ProcessIdentification two;
        one.setComputerName(QStringLiteral("dealer-office-workstation-01"));
        two.setComputerName(QStringLiteral("dealer-office-workstation-02"));
        one.setConnection(db.connection());
        two.setConnection(db.openConnection());
        one.setProcessType(ProcessIdentification::Editor);
        two.setProcessType(ProcessIdentification::Editor);
        one.registerProcess();
        QVERIFY(!two.isRegistered());
        two.registerProcess();
        // This is the decisive check: two read the table before one registered, so its
        // isRegistered() would be false even if the shortened names were equal. In that case it
        // would have taken over one's id here.
        QVERIFY(one.myId() != two.myId());
        QVERIFY(one.computerName().size() <= 15);
        QCOMPARE(rowCount(db.connection()), 2);
    }

    void translateId2Text()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        ProcessIdentification reader;
        reader.setConnection(db.connection());
        reader.setProcessType(ProcessIdentification::Editor);
        QCOMPARE(reader.translateId2Text(), QStringLiteral("Unspecified")); // not registered
        // An id without a row gives the same text as a process that is not registered, not an
        // error.
        QCOMPARE(reader.translateId2Text(12345), QStringLiteral("Unspecified"));

        ProcessIdentification monitor;
        monitor.setComputerName(QStringLiteral("MONITOR-PC"));
        monitor.setConnection(db.openConnection());
        monitor.setProcessType(ProcessIdentification::LoadingSystem);
        monitor.registerProcess();
        // Registered after reader read the table: invisible to it.
        QCOMPARE(reader.translateId2Text(monitor.myId()), QStringLiteral("Unspecified"));
        // Needs neither a process type nor a registration, because translating a given id uses
        // only the rows read on connecting.
        ProcessIdentification fresh;
        fresh.setConnection(db.connection());
        QCOMPARE(
            fresh.translateId2Text(monitor.myId()), QStringLiteral("Computer: MONITOR-PC loading system"));
    }

    // Only 0 and 1 have a text. The values just outside, -1 and 2, must give "unknown".
    void translateProcessType2Text_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("editor") << 0 << "editor";
        QTest::newRow("loading system") << 1 << "loading system";
        QTest::newRow("unset") << -1 << "unknown";
        QTest::newRow("other") << 2 << "unknown";
    }
    // The overload with an argument is tried before a type is set, the one without after it; both
    // must agree, and neither needs a connection.
    void translateProcessType2Text()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        ProcessIdentification process;
        QCOMPARE(process.translateProcessType2Text(type), text);
        process.setProcessType(type);
        QCOMPARE(process.translateProcessType2Text(), text);
    }

    void connectionIsSetOnce()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        ProcessIdentification process;
        process.setProcessType(ProcessIdentification::Editor);
        process.setConnection(db.connection());
        process.registerProcess();
        const qint16 id = process.myId();
        // The second database gets a home of its own, so it is separate from the first.
        TestHome otherHome;
        TestDatabase other(otherHome, TestDatabase::Content::Schema);
        try {
            // Refused although the new connection is good: an id belongs to one database and would
            // mean nothing in another.
            process.setConnection(other.connection());
            QFAIL("expected error 240");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 240);
            QCOMPARE(error.text(), QStringLiteral("The Connection property may only be set once."));
        }
        QCOMPARE(process.myId(), id); // the first rows stay in use
    }

    void missingTableIsError241()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Empty);
        ProcessIdentification process;
        try {
            // The table is read right here, so a missing table shows up on connecting and not at
            // the first question about the id.
            process.setConnection(db.connection());
            QFAIL("expected error 241");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 241);
            QCOMPARE(error.text(), QStringLiteral("Error openning tblProcessId database table."));
        }
        // Not connected: registering fails with 242, not a crash.
        process.setProcessType(ProcessIdentification::Editor);
        QVERIFY_THROWS_EXCEPTION(KorvelError, process.registerProcess());
    }

    void idBeyond32767IsRefused()
    {
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        // Written by hand to get an id above 32767, the largest qint16. A plain conversion would
        // turn 40000 into -25536. The name and the type 0, the editor, must match the process
        // below so that it finds this row.
        db.connection().exec(
            QStringLiteral("INSERT INTO \"tblProcessId\" (\"id\", \"ComputerName\", \"ProcessType\") "
                           "VALUES (?, ?, ?)"),
            { 40000, QStringLiteral("BIG-ID-PC"), 0 });
        ProcessIdentification process;
        process.setComputerName(QStringLiteral("BIG-ID-PC"));
        process.setConnection(db.connection());
        process.setProcessType(ProcessIdentification::Editor);
        try {
            // Connecting does not object to the large id; the error comes when the id is asked
            // for.
            process.myId();
            QFAIL("expected error 242");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 242);
        }
    }
};

QTEST_MAIN(tst_ProcessIdentification)
#include "tst_ProcessIdentification.moc"
