/*
 * Runs the maintenance commands on a database made anew for each test, SQLite or PostgreSQL, and
 * compares digests of its tables from before and after. Most tests fill the database through its
 * standing connection, take the digest, close that connection and only then open one with sole use
 * for the command. The kill tests run the command in a helper program, so that SIGKILL ends that
 * process and not the test. They find the moment to kill by watching open files, child processes
 * or the size of the journal. Tests that concern one database system skip on the other.
 */
#include "DatabaseDigest.h"
#include "common/KorvelError.h"
#include "controls/datasource/AccountFixture.h"
#include "dbmanager/DatabaseMaintenance.h"
#include "dbmanager/frmMain.h"
#include "schema/TableCatalog.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// Returns the new account's id. A locked account gets one row in tblCustomerLock, so that table
// holds as many rows as accounts were created locked.
qint32 createAccount(DbConnection &connection, const QString &number, bool locked)
{
    const qint32 accountId = AccountFixture::create(connection, number);
    if (locked)
        connection.exec(
            QStringLiteral("INSERT INTO \"tblCustomerLock\" (\"AccountId\", \"LockedBy\") VALUES (?, ?)"),
            { accountId, 7 });
    return accountId;
}

// rows log rows with a long description each, then every row but each
// keepEvery-th deleted: a database with much unused space.
void addLogRows(DbConnection &connection, int rows, int keepEvery)
{
    DbTransaction transaction(connection);
    // The recursive query counts from 1 to rows inside the server, so one statement makes all the
    // rows. arg() fills %1 while the question marks are bound as values. The blank in "i % 100"
    // matters: without it arg() would take the percent sign and digits for a place marker.
    connection.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO \"tblLog\" (\"DownloaderAccountNumber\", \"DateTime\", "
                       "\"ProcessId\", \"Description\") SELECT ?, ?, i % 100, ? FROM n")
            .arg(rows),
        { QStringLiteral("00001234"), QDateTime(QDate(2024, 5, 17), QTime(10, 30)),
            QString(400, QLatin1Char('x')) });
    // With keepEvery 10 one row in ten stays; with 1 nothing is deleted, as every id divides by 1.
    connection.exec(QStringLiteral("DELETE FROM \"tblLog\" WHERE \"Id\" % %1 <> 0").arg(keepEvery));
    transaction.commit();
}

// Sorted names, hidden ones included, because a backup's unfinished copy starts with a dot.
// Folders are left out.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The hidden name a backup to target gives its copy while it replaces target.
bool isPendingCopyOf(const QString &name, const QString &target)
{
    // Exactly six letters or digits must follow: ".backup.db.kestrum-Ab3dE9" is a pending copy of
    // backup.db, while a shorter or longer ending is not.
    static const QRegularExpression suffix(QStringLiteral("^\\.kestrum-[A-Za-z0-9]{6}$"));
    const QString prefix = QLatin1Char('.') + target;
    return name.startsWith(prefix) && suffix.match(name.mid(prefix.size())).hasMatch();
}

// Whether the process holds a file without a name in folder: a backup
// copy not yet in place.
bool holdsUnnamedFileIn(qint64 pid, const QString &folder)
{
    // Linux lists each open descriptor of a process here as a link to its file.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // A file without a name appears as "#", its inode number and " (deleted)" under its folder.
    // The kernel gives the resolved path, so the folder must be resolved too before the two are
    // compared.
    const QString prefix = QDir(folder).canonicalPath() + QStringLiteral("/#");
    // The links lead to names that do not exist, and QDir lists such broken links only with the
    // System filter. For a process that has ended the list is empty and the answer is false.
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = QFile::symLinkTarget(fds.filePath(fd));
        if (link.startsWith(prefix) && link.endsWith(QLatin1String(" (deleted)")))
            return true;
    }
    return false;
}

// The processes the process started (pg_dump during a PostgreSQL backup).
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    // Linux keeps a list of children for each thread, so a child started by another thread than
    // the main one is found only by going through all of them.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        // A thread can end between the listing and this open.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The ids are separated by blanks with one after the last, which leaves an empty piece to
        // pass over.
        for (const QByteArray &child : file.readAll().split(' '))
            if (!child.trimmed().isEmpty())
                children << child.trimmed().toLongLong();
    }
    return children;
}

// Ended: gone, or a zombie that nobody has reaped yet.
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The line reads like "42 (pg_dump) Z 1". The name in brackets may itself hold blanks and
    // brackets, so the last closing one is sought; the state letter stands two characters after
    // it. An empty read means that the process went away after the open, and counts as ended.
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name < 0 || text.mid(name + 2, 1) == "Z";
}

} // namespace

// Kestrum's commands on real databases: what a backup holds, what a
// compaction keeps (also when it is killed), what the integrity check
// reports, and the removal of every account lock.
class tst_DatabaseMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void databaseFileIsRecognised_data();
    void databaseFileIsRecognised();
    void backupCopiesEveryRow();
    void backupReplacesAnEarlierTargetWhole();
    void backupHoldsWhatOnlyTheJournalHolds();
    void failedDumpKeepsTheEarlierTarget();
    void backupKilledPartWayLeavesNothingBehind();
    void dumpEndsWhenKestrumIsKilled();
    void leftoverCopiesAreRemoved();
    void compactionKeepsEveryRowAndShrinks();
    void compactionKilledDuringVacuumLosesNothing();
    void integrityFindingsAreReported();
    void removeLocksDeletesEveryLock();

private:
    // The callers close the standing connection of m_database first, since sole use cannot be had
    // beside it.
    DbConnection soleUse() { return m_database->openConnection(DbConnection::ExclusiveUse); }

    // Declared before m_database, which is built on it, so that it is also destroyed after it.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_database;
};

void tst_DatabaseMaintenance::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

// Runs before every test and every data row, so no test sees rows, locks or files of another.
void tst_DatabaseMaintenance::init()
{
    m_home = std::make_unique<TestHome>();
    m_database = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
}

void tst_DatabaseMaintenance::cleanup()
{
    // The database goes first, while the home it was built on still exists.
    m_database.reset();
    m_home.reset();
}

void tst_DatabaseMaintenance::databaseFileIsRecognised_data()
{
    QTest::addColumn<QString>("target"); // relative to a folder holding panels.db
    QTest::addColumn<bool>("isDatabase");

    QTest::newRow("the same path") << "panels.db" << true;
    QTest::newRow("written with ./") << "./panels.db" << true;
    QTest::newRow("through a parent folder") << "sub/../panels.db" << true;
    QTest::newRow("a symbolic link to it") << "link.db" << true;
    QTest::newRow("a symbolic link to its folder") << "folderlink/panels.db" << true;
    QTest::newRow("a second hard link") << "hard.db" << true;
    // This file and the lock in the next row are not created by the test, so they must be
    // recognised by name. A backup written to either would destroy what belongs to the open
    // database.
    QTest::newRow("its journal") << "panels.db-wal" << true;
    QTest::newRow("its sole-use lock") << "panels.db.lock" << true;
    // File names that differ in case are different files here, and this one does not exist.
    QTest::newRow("other letter case") << "PANELS.DB" << false;
    QTest::newRow("a different name") << "backup.db" << false;
    // The folder exists but holds no such file: the name alone must not count as a match.
    QTest::newRow("the same name elsewhere") << "sub/panels.db" << false;
}

void tst_DatabaseMaintenance::databaseFileIsRecognised()
{
    QFETCH(QString, target);
    QFETCH(bool, isDatabase);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("panels.db"));
    {
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SQLite format 3");
    }
    // "sub/../panels.db" can only be resolved if the folder sub exists.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(database, dir.filePath(QStringLiteral("link.db"))));
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("folderlink"))));
    // QFile::link makes symbolic links, so the second hard link needs the system call. It shares
    // the inode with panels.db, and no comparison of paths could reveal that.
    QCOMPARE(::link(QFile::encodeName(database).constData(),
                 QFile::encodeName(dir.filePath(QStringLiteral("hard.db"))).constData()),
        0);

    QCOMPARE(DatabaseMaintenance::isDatabaseFile(database, dir.filePath(target)), isDatabase);
    // Now the database's own path is written in a roundabout way, so both arguments have to be
    // resolved, not just the target.
    QCOMPARE(DatabaseMaintenance::isDatabaseFile(
                 dir.path() + QStringLiteral("/./panels.db"), dir.filePath(target)),
        isDatabase);
}

void tst_DatabaseMaintenance::backupCopiesEveryRow()
{
    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), true);
    createAccount(connection, QStringLiteral("00005678"), false);
    const DatabaseDigest expected = digestOf(connection);
    // Guards the comparison below: with empty tables, a backup that copied no rows would pass as
    // well.
    QVERIFY(expected.value(QStringLiteral("tblSensor")).rows > 0);
    connection.close();

    const QString folder = m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.db");
    {
        DbConnection sole = soleUse();
        DatabaseMaintenance::backup(sole, target);
    }
    // Any hidden or unfinished copy left in the folder would make this list longer.
    QCOMPARE(filesIn(folder), QStringList { QStringLiteral("backup.db") });

    // An SQLite backup is a database itself and can be opened and read directly. A PostgreSQL dump
    // has to be restored first, which the rest of the test does.
    if (m_database->dialect() == Dialect::SQLite) {
        ConnectionInfo info;
        info.databasePath = target;
        DbConnection copy = DbConnection::open(info, DbConnection::MustExist);
        QCOMPARE(
            copy.scalar(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\"")).toInt(), 26);
        const DatabaseDigest actual = digestOf(copy);
        QVERIFY2(actual == expected, qPrintable(digestDifference(expected, actual)));
        return;
    }

    // The dump restores into a new database with the same rows.
    TestHome restoreHome;
    TestDatabase restored(restoreHome, TestDatabase::Content::Empty);
    const ConnectionInfo info = restored.info();
    QProcess restore;
    restore.setProgram(QStandardPaths::findExecutable(QStringLiteral("pg_restore")));
    // An empty path means that pg_restore is not installed; this stops the test before it tries to
    // start nothing.
    QVERIFY(!restore.program().isEmpty());
    // Without --exit-on-error pg_restore would go on past a failed statement. --no-password keeps
    // it from asking for one, which would hang the test, as the wait below has no time limit.
    // --no-owner lets the restoring user own everything.
    restore.setArguments(
        { QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--no-password"),
            QStringLiteral("--host=") + info.host, QStringLiteral("--port=") + QString::number(info.port),
            QStringLiteral("--username=") + info.user, QStringLiteral("--dbname=") + info.database, target });
    restore.start();
    QVERIFY(restore.waitForFinished(-1));
    QVERIFY2(restore.exitStatus() == QProcess::NormalExit && restore.exitCode() == 0,
        restore.readAllStandardError().constData());
    QCOMPARE(restored.connection()
                 .scalar(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\""))
                 .toInt(),
        26);
    const DatabaseDigest actual = digestOf(restored.connection());
    QVERIFY2(actual == expected, qPrintable(digestDifference(expected, actual)));
}

void tst_DatabaseMaintenance::backupReplacesAnEarlierTargetWhole()
{
    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), false);
    connection.close();

    const QString folder = m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.db");
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(1 << 20, 'e')); // larger than what replaces it, so leftovers would show
    earlier.close();

    DbConnection sole = soleUse();
    DatabaseMaintenance::backup(sole, target);
    QCOMPARE(filesIn(folder), QStringList { QStringLiteral("backup.db") });
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    // The earlier file was a single run of this letter, so 64 of them in a row could only be its
    // remains.
    QVERIFY(!bytes.contains(QByteArray(64, 'e')));
    // The first bytes tell a real backup of either kind: SQLite's file header, or the mark of
    // pg_dump's custom format.
    QVERIFY(bytes.startsWith(
        m_database->dialect() == Dialect::SQLite ? QByteArray("SQLite format 3") : QByteArray("PGDMP")));
}

void tst_DatabaseMaintenance::backupHoldsWhatOnlyTheJournalHolds()
{
    if (m_database->dialect() != Dialect::SQLite)
        QSKIP("the write-ahead journal is SQLite's");
    m_database->connection().close();

    // Rows written by the connection that backs up, with the journal never
    // written into the database file: the file alone lacks them.
    DbConnection sole = soleUse();
    // Turns off the automatic checkpoint, by which SQLite would move the journal into the database
    // file once it had grown large enough.
    sole.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    createAccount(sole, QStringLiteral("00001234"), true);
    addLogRows(sole, 2000, 3);
    const DatabaseDigest expected = digestOf(sole);
    QVERIFY(expected.value(QStringLiteral("tblLog")).rows > 0);
    const QString databasePath = m_database->info().databasePath;
    // Proves the setup: the journal holds data at the time of the backup. The connection must stay
    // open until then, because closing the last one writes the journal into the file.
    QVERIFY(QFileInfo(databasePath + QStringLiteral("-wal")).size() > 0);

    const QString folder = m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.db");
    // Backs up through the connection that wrote the rows. A plain copy of the database file would
    // lack them and fail the digest below.
    DatabaseMaintenance::backup(sole, target);
    QCOMPARE(filesIn(folder), QStringList { QStringLiteral("backup.db") });

    ConnectionInfo info;
    info.databasePath = target;
    DbConnection copy = DbConnection::open(info, DbConnection::MustExist);
    QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const DatabaseDigest actual = digestOf(copy);
    QVERIFY2(actual == expected, qPrintable(digestDifference(expected, actual)));
}

void tst_DatabaseMaintenance::failedDumpKeepsTheEarlierTarget()
{
    if (m_database->dialect() != Dialect::PostgreSQL)
        QSKIP("pg_dump is PostgreSQL's");
    m_database->connection().close();
    const QString folder = m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.dump");
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the backup of last week");
    }

    // Opened before the environment is changed, so that this connection succeeds and only
    // pg_dump's is refused.
    DbConnection sole = soleUse();
    // pg_dump's own connection is refused: the server knows no such setting.
    const QByteArray previous = qgetenv("PGOPTIONS");
    // libpq reads this variable when it connects, and pg_dump inherits it from this process.
    qputenv("PGOPTIONS", "-c korvel_no_such_setting=1");
    try {
        DatabaseMaintenance::backup(sole, target);
        // Put back on both ways out, and before QFAIL leaves the function; otherwise later tests
        // could not connect either.
        qputenv("PGOPTIONS", previous);
        QFAIL("the backup did not fail");
    } catch (const KorvelError &error) {
        qputenv("PGOPTIONS", previous);
        // The server's own reason must reach the error text, not just the news that the dump
        // failed.
        QVERIFY2(error.text().contains(QStringLiteral("korvel_no_such_setting")), qPrintable(error.text()));
        QVERIFY(error.code() != 0);
    }
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the backup of last week"));
    // Neither a partial dump nor a hidden copy may stay beside the earlier target.
    QCOMPARE(filesIn(folder), QStringList { QStringLiteral("backup.dump") });
}

void tst_DatabaseMaintenance::backupKilledPartWayLeavesNothingBehind()
{
    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), true);
    // With keepEvery 1 all 60000 rows stay.
    addLogRows(connection, 60000, 1); // a copy that takes a while
    const DatabaseDigest expected = digestOf(connection);
    connection.close();

    const QString folder = m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.db");
    const bool sqlite = m_database->dialect() == Dialect::SQLite;
    // Each kill strikes at a slightly different point of the copy, so several rounds cover more
    // than one of them.
    constexpr int Kills = 8;
    int leftBehind = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        // Backs up again and again over a complete earlier backup; killed
        // while it writes a copy.
        QProcess child;
        child.setProgram(QStringLiteral(KESTRUM_BACKUP_CHILD));
        child.setArguments({ m_database->udlPath(), target, QStringLiteral("repeat") });
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        // The first "done" means that the target is now a complete backup, which the kill must not
        // harm. Waiting also for the end of the process keeps a failed helper from using up the
        // whole time.
        QVERIFY(QTest::qWaitFor(
            [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 120000));
        // Since the helper starts over at once, an unnamed file in the folder shows that a further
        // copy is being written.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return holdsUnnamedFileIn(child.processId(), folder) || child.state() == QProcess::NotRunning;
            },
            120000));
        QVERIFY2(child.state() == QProcess::Running, "the backup ended before it could be killed");
        // Must be read before the kill: afterwards the process is gone from /proc and its children
        // have another parent.
        const QList<qint64> dumps = childrenOf(child.processId());
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(-1));
        // Confirms that the signal ended the helper and that it had not just finished by itself.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        for (const qint64 dump : dumps)
            QVERIFY2(QTest::qWaitFor([&] { return hasEnded(dump); }, 30000), "pg_dump outlived Kestrum");

        // Only a kill between putting a name on the copy and renaming it
        // over the target, a moment, can leave a hidden copy.
        // (The files SQLite keeps beside the backup come from the checks below.)
        for (const QString &name : filesIn(folder)) {
            if (isPendingCopyOf(name, QStringLiteral("backup.db")))
                ++leftBehind;
            else
                QVERIFY2(name.startsWith(QLatin1String("backup.db")), qPrintable(name));
        }
        // The earlier backup is whole.
        if (sqlite) {
            ConnectionInfo info;
            info.databasePath = target;
            DbConnection copy = DbConnection::open(info, DbConnection::MustExist);
            QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const DatabaseDigest actual = digestOf(copy);
            QVERIFY2(actual == expected, qPrintable(digestDifference(expected, actual)));
        } else {
            // Listing reads the dump's table of contents without a server, so a dump cut off
            // before that would fail here. The list itself is thrown away.
            QProcess list;
            list.setProgram(QStandardPaths::findExecutable(QStringLiteral("pg_restore")));
            list.setArguments({ QStringLiteral("--list"), target });
            list.setStandardOutputFile(QProcess::nullDevice());
            list.start();
            QVERIFY(list.waitForFinished(-1));
            QVERIFY2(list.exitStatus() == QProcess::NormalExit && list.exitCode() == 0,
                list.readAllStandardError().constData());
        }
    }
    // The number depends on timing, so it is reported and not compared with a limit.
    qInfo("%d kills during backups, %d left a hidden copy", Kills, leftBehind);

    // The next backup removes what any of them left.
    DbConnection sole = soleUse();
    // The helpers were killed, so their locks on any leftover copies went with them and this
    // backup can remove the files.
    DatabaseMaintenance::backup(sole, target);
    for (const QString &name : filesIn(folder))
        QVERIFY2(name.startsWith(QLatin1String("backup.db")), qPrintable(name));
}

void tst_DatabaseMaintenance::dumpEndsWhenKestrumIsKilled()
{
    if (m_database->dialect() != Dialect::PostgreSQL)
        QSKIP("pg_dump is PostgreSQL's");
    const QString folder = m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/backup.dump");
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the backup of last week");
    }

    // pg_dump waits for a table that this connection holds, so it is
    // running for certain when Kestrum is killed. The connection gives up
    // its part of the sole-use lock, which Kestrum needs whole.
    DbConnection &holder = m_database->connection();
    // Gives up the session's advisory locks but keeps the connection, which must stay open to hold
    // the table.
    holder.exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
    {
        // The table lock lasts as long as this transaction, so everything up to the wait for
        // pg_dump's end must happen inside this block.
        DbTransaction holding(holder);
        // This mode conflicts with every other table lock, even the weak one that pg_dump takes in
        // order to read.
        holder.exec(QStringLiteral("LOCK TABLE \"tblLog\" IN ACCESS EXCLUSIVE MODE"));

        QProcess child;
        child.setProgram(QStringLiteral(KESTRUM_BACKUP_CHILD));
        child.setArguments({ m_database->udlPath(), target, QStringLiteral("once") });
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        // Outside the lambda because the ids are needed after the kill, when they can no longer be
        // looked up.
        QList<qint64> dumps;
        QVERIFY(QTest::qWaitFor(
            [&] {
                dumps = childrenOf(child.processId());
                return !dumps.isEmpty() || child.state() == QProcess::NotRunning;
            },
            60000));
        QVERIFY2(child.state() == QProcess::Running, "the backup ended before it could be killed");
        QCOMPARE(dumps.size(), 1);
        // SIGKILL cannot be caught, so Kestrum gets no chance to stop pg_dump itself; the end has
        // to come about without its help.
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(-1));
        // Still waiting for the table, pg_dump could only end by being told.
        QVERIFY2(
            QTest::qWaitFor([&] { return hasEnded(dumps.constFirst()); }, 30000), "pg_dump outlived Kestrum");
    }
    // The only backup was cut off while it waited, so the earlier file must be unchanged and
    // alone.
    QCOMPARE(filesIn(folder), QStringList { QStringLiteral("backup.dump") });
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the backup of last week"));
}

void tst_DatabaseMaintenance::leftoverCopiesAreRemoved()
{
    m_database->connection().close();
    // Beside the database file, where a backup is first offered.
    const QString folder = m_database->dialect() == Dialect::SQLite
        ? QFileInfo(m_database->info().databasePath).absolutePath()
        : m_home->filePath(QStringLiteral("copies"));
    QVERIFY(QDir().mkpath(folder));
    // True only if the file was both created and written, so each QVERIFY below covers the whole
    // setup. The file is closed on return.
    const auto make = [&](const QString &name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("half a copy") > 0;
    };
    QVERIFY(make(QStringLiteral(".panels.db.kestrum-Ab3dE9"))); // left by a killed backup
    QVERIFY(make(QStringLiteral(".weekly.db.kestrum-000000"))); // likewise
    // The name fits the pattern of a leftover, with six characters at the end, so only the lock
    // taken below can spare it.
    QVERIFY(make(QStringLiteral(".panels.db.kestrum-held01"))); // a running backup's
    QVERIFY(make(QStringLiteral(".panels.db.old"))); // the operator's own
    // Five characters at the end instead of six, and in the next row no leading dot: names that
    // come close to the pattern but must be kept.
    QVERIFY(make(QStringLiteral(".panels.db.kestrum-short")));
    QVERIFY(make(QStringLiteral("panels.db.kestrum-Ab3dE9")));
    // flock belongs to the opened file, not to the process. Another open of it, even within this
    // process, meets the lock, so the test can play the running backup itself.
    const int held = ::open(
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".panels.db.kestrum-held01"))).constData(),
        O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    // On SQLite the removal is run as at Kestrum's start, without being told the folder. On
    // PostgreSQL the folder is given, and the count of 2 stands for the two unlocked leftovers.
    if (m_database->dialect() == Dialect::SQLite)
        frmMain::removeLeftoverBackups(); // Kestrum's start
    else
        QCOMPARE(DatabaseMaintenance::removeLeftoverCopies(folder), 2);
    ::close(held);

    // Checked name by name, since on SQLite the folder also holds the database's own files.
    const QStringList left = filesIn(folder);
    QVERIFY(!left.contains(QStringLiteral(".panels.db.kestrum-Ab3dE9")));
    QVERIFY(!left.contains(QStringLiteral(".weekly.db.kestrum-000000")));
    const QStringList kept = { QStringLiteral(".panels.db.kestrum-held01"), QStringLiteral(".panels.db.old"),
        QStringLiteral(".panels.db.kestrum-short"), QStringLiteral("panels.db.kestrum-Ab3dE9") };
    for (const QString &name : kept)
        QVERIFY2(left.contains(name), qPrintable(name));
}

void tst_DatabaseMaintenance::compactionKeepsEveryRowAndShrinks()
{
    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), true);
    addLogRows(connection, 20000, 10);
    const DatabaseDigest expected = digestOf(connection);
    // Any 20000 consecutive ids hold exactly 2000 that divide by 10.
    QCOMPARE(expected.value(QStringLiteral("tblLog")).rows, 2000);
    connection.close(); // the last connection to an SQLite file writes its journal into it

    if (m_database->dialect() == Dialect::PostgreSQL) {
        // Whether VACUUM FULL can drop the deleted rows depends on every
        // snapshot in the cluster (a concurrent autovacuum's included), so
        // the size proves nothing; that each table was rewritten does.
        DbConnection sole = soleUse();
        // PostgreSQL gives a table a new file number when it rewrites it, so a changed number
        // proves the rewrite.
        const QString fileNode = QStringLiteral("SELECT relfilenode FROM pg_class WHERE relname = ?");
        QHash<QString, qint64> before;
        for (const QString &table : TableCatalog::tableNames())
            before.insert(table, sole.scalar(fileNode, { table }).toLongLong());
        DatabaseMaintenance::compact(sole);
        for (const QString &table : TableCatalog::tableNames())
            QVERIFY2(sole.scalar(fileNode, { table }).toLongLong() != before.value(table), qPrintable(table));
    } else {
        qint64 before = 0;
        {
            DbConnection sole = soleUse();
            before = QFileInfo(sole.info().databasePath).size();
            DatabaseMaintenance::compact(sole);
        }
        const qint64 after = QFileInfo(m_database->info().databasePath).size();
        // Nine log rows in ten were deleted. Asking for less than half leaves room for the schema
        // and the other tables.
        QVERIFY2(after < before / 2,
            qPrintable(QStringLiteral("%1 bytes before, %2 after").arg(before).arg(after)));
    }
    // Read through a new connection, so the digest comes from what was stored and not from the
    // state of the one that compacted.
    DbConnection reopened = m_database->openConnection();
    const DatabaseDigest actual = digestOf(reopened);
    QVERIFY2(actual == expected, qPrintable(digestDifference(expected, actual)));
}

void tst_DatabaseMaintenance::compactionKilledDuringVacuumLosesNothing()
{
    if (m_database->dialect() != Dialect::SQLite)
        QSKIP("PostgreSQL's VACUUM FULL runs in the server, which rolls back what a lost client began");

    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), true);
    // Large enough that VACUUM writes for a good while.
    addLogRows(connection, 120000, 2);
    const DatabaseDigest expected = digestOf(connection);
    const QString databasePath = connection.info().databasePath;
    connection.close(); // writes the journal into the file and removes it
    const QString journal = databasePath + QStringLiteral("-wal");
    // With no journal at the start, any bytes seen in it later come from the helper.
    QVERIFY(!QFileInfo::exists(journal));

    // The compaction writes nothing to the journal before VACUUM: the first
    // journal bytes are VACUUM's.
    QProcess child;
    child.setProgram(QStringLiteral(KESTRUM_COMPACT_CHILD));
    child.setArguments({ m_database->udlPath() });
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    QVERIFY(child.waitForStarted());
    // Each poll makes a new QFileInfo, because an existing one may keep the size it read before. A
    // missing journal counts as size 0.
    QVERIFY(QTest::qWaitFor(
        [&] { return QFileInfo(journal).size() > 0 || child.state() == QProcess::NotRunning; }, 120000));
    QVERIFY2(child.state() == QProcess::Running, "the compaction ended before it could be killed");
    child.kill(); // SIGKILL
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The first open after the kill is where SQLite recovers: it takes over committed parts of the
    // journal and ignores the unfinished VACUUM.
    DbConnection reopened = m_database->openConnection(DbConnection::MustExist);
    // An empty list means that there were no findings.
    QCOMPARE(DatabaseMaintenance::integrityCheck(reopened), QStringList());
    const DatabaseDigest actual = digestOf(reopened);
    QVERIFY2(actual == expected, qPrintable(digestDifference(expected, actual)));
}

void tst_DatabaseMaintenance::integrityFindingsAreReported()
{
    if (m_database->dialect() != Dialect::SQLite)
        QSKIP("PostgreSQL keeps its own files sound; there is no integrity check to run");

    // An index whose stored definition no longer matches its entries: VACUUM
    // copies it as it is, the integrity check finds every entry missing.
    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), false);
    connection.exec(
        QStringLiteral("CREATE INDEX \"IX_CheckMe\" ON \"tblCustomer\" (\"DownloaderAccountNumber\")"));
    // SQLite refuses changes to its schema table unless this is on.
    connection.exec(QStringLiteral("PRAGMA writable_schema=ON"));
    // The entries were built from the account number, but the definition now names Folder, so the
    // check looks for entries that were never made.
    connection.exec(
        QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE INDEX \"IX_CheckMe\" ON \"tblCustomer\" "
                       "(\"Folder\")' WHERE name = 'IX_CheckMe'"));
    // The altered definition takes effect when a new connection reads the schema.
    connection.close();

    DbConnection sole = soleUse();
    try {
        // Compaction reports damage by throwing, so reaching the next line is the failure.
        DatabaseMaintenance::compact(sole);
        QFAIL("the compaction reported nothing");
    } catch (const KorvelError &error) {
        QVERIFY2(
            error.text().contains(QStringLiteral("missing from index IX_CheckMe")), qPrintable(error.text()));
        // The text may not grow with the number of damaged entries: its line breaks stay below the
        // limit on findings.
        QVERIFY(error.text().count(QLatin1Char('\n')) < DatabaseMaintenance::MaxIntegrityFindings);
    }
    // The finding is still there afterwards: compaction reported the index and did not repair it.
    // The connection also remains usable after the exception.
    QVERIFY(!DatabaseMaintenance::integrityCheck(sole).isEmpty());
}

void tst_DatabaseMaintenance::removeLocksDeletesEveryLock()
{
    DbConnection &connection = m_database->connection();
    createAccount(connection, QStringLiteral("00001234"), true);
    createAccount(connection, QStringLiteral("00005678"), true);
    createAccount(connection, QStringLiteral("00009999"), false);
    // Counted here, not assumed from the three calls above, so the last check holds whatever else
    // the table contains.
    const qint64 customers
        = connection.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toLongLong();
    connection.close();

    DbConnection sole = soleUse();
    // Two of the three accounts were created locked; this shows that there is something to remove.
    QCOMPARE(sole.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\"")).toInt(), 2);
    DatabaseMaintenance::removeLocks(sole);
    QCOMPARE(sole.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\"")).toInt(), 0);
    // Without any lock left it succeeds as well, and the accounts stay.
    DatabaseMaintenance::removeLocks(sole);
    QCOMPARE(sole.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toLongLong(), customers);
}

// Gives the tests an application object without a display, which the helper processes and the
// timed waits need for their events.
QTEST_GUILESS_MAIN(tst_DatabaseMaintenance)
#include "tst_DatabaseMaintenance.moc"
