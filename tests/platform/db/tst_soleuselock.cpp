/*
 * Checks who may have a database open together by opening and closing connections and seeing which
 * opens are refused. Refusal is the probe: openFails turns the thrown error into a value, which
 * the tests compare with Locked. TestDatabase has a connection of its own, so a test closes that
 * one too before it expects an exclusive open to succeed. The last two tests run on SQLite alone
 * and look at the lock file itself: its name, its effect when locked directly, and its permission
 * bits.
 */
#include "platform/db/SoleUseLock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QFile>
#include <QTest>
#include <optional>
#include <sys/stat.h>

// Every connection holds the database's sole-use lock shared; the database
// manager asks for it exclusively and gets it only when nobody else has the
// database open.
class tst_SoleUseLock : public QObject
{
    Q_OBJECT

private:
    // Gives nullopt when the open succeeds, so a comparison with Locked fails both on success and
    // on an error of another class. The new connection is not stored and ends with the statement,
    // so a probe that gets through does not stay open.
    static std::optional<DbErrorClass> openFails(
        const TestDatabase &database, DbConnection::OpenOptions options)
    {
        try {
            database.openConnection(options);
        } catch (const DbError &error) {
            return error.errorClass();
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void exclusiveFailsWhileASharedIsHeld()
    {
        TestHome home;
        TestDatabase database(home); // its connection holds the lock shared
        DbConnection second = database.openConnection();
        QCOMPARE(openFails(database, DbConnection::ExclusiveUse), std::optional(DbErrorClass::Locked));

        // Two shared holders become one here, and one must still be enough to refuse the exclusive
        // open.
        database.connection().close();
        QCOMPARE(openFails(database, DbConnection::ExclusiveUse), std::optional(DbErrorClass::Locked));
        second.close();

        DbConnection manager = database.openConnection(DbConnection::ExclusiveUse);
        QVERIFY(manager.isOpen());
        // While the manager holds it, nobody else opens the database.
        QCOMPARE(openFails(database, DbConnection::NoOption), std::optional(DbErrorClass::Locked));
        QCOMPARE(openFails(database, DbConnection::ExclusiveUse), std::optional(DbErrorClass::Locked));
        manager.close();
        DbConnection again = database.openConnection();
        QVERIFY(again.isOpen());
    }

    void lockEndsWithTheLastCopyOfAConnection()
    {
        TestHome home;
        TestDatabase database(home);
        // The database's own connection has to go first: it would keep the lock shared, and the
        // last exclusive open would fail whatever the copies did.
        database.connection().close();
        {
            DbConnection first = database.openConnection();
            DbConnection copy = first;
            // Drops one of two handles to the same connection; the copy alone must keep the lock.
            first = DbConnection();
            QCOMPARE(openFails(database, DbConnection::ExclusiveUse), std::optional(DbErrorClass::Locked));
        }
        // The block ended without a close(), so the release must come from the destruction of the
        // last copy.
        DbConnection manager = database.openConnection(DbConnection::ExclusiveUse);
        QVERIFY(manager.isOpen());
    }

    void lockFileLiesBesideTheDatabaseFile()
    {
        if (TestDatabase::testDialect() != Dialect::SQLite)
            QSKIP("PostgreSQL holds the lock in the session, not in a file");
        TestHome home;
        TestDatabase database(home);
        const QString path = home.filePath(QStringLiteral("panels.db"));
        QCOMPARE(SoleUseLock::lockFilePath(path), path + QStringLiteral(".lock"));
        QVERIFY(QFile::exists(path + QStringLiteral(".lock")));

        SoleUseLock lock;
        // The test database's connection holds this file shared, in the same process, so exclusive
        // is refused while shared is granted below. The failed call must leave the object unheld
        // and usable for the next acquire.
        QVERIFY_THROWS_EXCEPTION(DbError, lock.acquireFile(path, SoleUseLock::Mode::Exclusive));
        QVERIFY(!lock.isHeld());
        lock.acquireFile(path, SoleUseLock::Mode::Shared);
        QVERIFY(lock.isHeld());
        lock.release();
        QVERIFY(!lock.isHeld());
    }

    // Another local user able to open the lock file could hold it and keep
    // every program from the database: it has the database's own mode.
    void lockFileHasTheDatabasesMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("databaseMode"); // 0: a new database
        QTest::addColumn<int>("expected");
        QTest::newRow("new database, umask 022") << 022 << 0 << 0600;
        QTest::newRow("new database, umask 000") << 0 << 0 << 0600;
        // 0660 created under umask 022 would shrink to 0640, so this row passes only if the mask
        // does not decide the mode.
        QTest::newRow("database of a group, umask 022") << 022 << 0660 << 0660;
        QTest::newRow("database of a group, umask 000") << 0 << 0660 << 0660;
    }

    void lockFileHasTheDatabasesMode()
    {
        if (TestDatabase::testDialect() != Dialect::SQLite)
            QSKIP("PostgreSQL holds the lock in the session, not in a file");
        QFETCH(int, mask);
        QFETCH(int, databaseMode);
        QFETCH(int, expected);
        TestHome home;
        ConnectionInfo info;
        info.databasePath = home.filePath(QStringLiteral("panels.db"));
        // The file must exist with its mode before the open. chmod sets the mode exactly, since
        // the umask applies only at creation, and SQLite takes an empty file as an empty database.
        if (databaseMode) {
            QFile file(info.databasePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(::chmod(QFile::encodeName(info.databasePath).constData(), mode_t(databaseMode)) == 0);
        }
        // The umask belongs to the whole process, so it is changed just for the open and put back
        // on both paths, before QFAIL leaves the function.
        const mode_t before = ::umask(mode_t(mask));
        // Declared outside the try block so that the connection is still open when the lock file
        // is examined.
        std::optional<DbConnection> connection;
        try {
            connection = DbConnection::open(info);
        } catch (const DbError &error) {
            ::umask(before);
            QFAIL(qPrintable(error.text()));
        }
        ::umask(before);
        struct stat lock = {};
        QCOMPARE(
            ::stat(QFile::encodeName(SoleUseLock::lockFilePath(info.databasePath)).constData(), &lock), 0);
        // st_mode also carries the file type: 0100600 & 07777 leaves 0600.
        QCOMPARE(int(lock.st_mode & 07777), expected);
    }
};

QTEST_GUILESS_MAIN(tst_SoleUseLock)
#include "tst_soleuselock.moc"
