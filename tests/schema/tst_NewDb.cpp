/*
 * Runs the korvel-newdb executable as a separate process and judges it by its exit code, its
 * output and the files it leaves behind. Most tests go through run(); those that must control the
 * working folder start a QProcess themselves. Exit code 0 stands for success or requested help, 1
 * for a refusal because of what is already there, and 2 for wrong arguments. initTestCase finds
 * the program and points its settings at the temporary m_config, and each test then works in a
 * temporary folder of its own.
 */
#include "platform/crypto/PasswordHash.h"
#include "platform/db/DbConnection.h"
#include "schema/Schema.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// korvel-newdb, the program that creates the database of a first start.
namespace
{
// Returns the permission bits with setuid, setgid and sticky, without the file type, or -1 if stat
// fails. A missing file can therefore never equal a mode such as 0600.
int modeOf(const QString &path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

class tst_NewDb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createsDatabaseAndDataLink();
    void refusesToOverwrite_data();
    void refusesToOverwrite();
    void usageWithoutFolder();
    void emptyFolderNameIsRefused();
    void neverFollowsALink_data();
    void neverFollowsALink();
    void options_data();
    void options();
    void namesTheSetting();

private:
    using Result = ProgramRun;
    Result run(const QStringList &arguments) { return ProgramRun::of(m_program, arguments); }

    QString m_program;
    QTemporaryDir m_config;
};

void tst_NewDb::initTestCase()
{
    // A skip in initTestCase skips the whole class.
    if (qEnvironmentVariable("KORVEL_TEST_DIALECT") == QLatin1String("postgres"))
        QSKIP("the SQLite path; tst_NewDbPostgres_pg makes PostgreSQL databases");
    m_program = qEnvironmentVariable("KORVEL_NEWDB");
    QVERIFY2(QFile::exists(m_program), "KORVEL_NEWDB names no program");
    // QSettings on Linux takes its user folder from this variable, and child processes inherit it.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void tst_NewDb::createsDatabaseAndDataLink()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program folder"));
    // The child inherits the umask. With 0 nothing is masked away, so the 0600 checked below has
    // to come from the program itself. The old mask is restored before any check can leave the
    // method early.
    const mode_t umaskBefore = ::umask(0);
    const Result result = run({ folder });
    ::umask(umaskBefore);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY(result.out.contains(QLatin1String("Administrator login: admin")));
    // No setting: the line names the shipped default, so a first user can log in.
    QVERIFY2(result.out.contains(QLatin1String("password: tulipmaw, the shipped default")),
        qPrintable(result.out));

    const QString udl = folder + QStringLiteral("/panels.udl");
    // The data link names the database relative to its own folder; openUdl() below turns that into
    // the full path.
    QCOMPARE(readUdlConnectionString(udl), QStringLiteral("Provider=SQLite;Data Source=panels.db"));

    // c has to stay open while the modes are checked: SQLite removes the -wal and -shm files when
    // the last connection closes, and modeOf would then give -1.
    DbConnection c = DbConnection::openUdl(udl);
    QCOMPARE(c.info().databasePath, folder + QStringLiteral("/panels.db"));
    // The database holds the panels' codes: its files and the data link are
    // the user's alone, whatever the umask.
    for (const char *name : { "panels.db", "panels.db-wal", "panels.db-shm", "panels.udl" })
        QCOMPARE(modeOf(folder + QLatin1Char('/') + QLatin1String(name)), 0600);
    QCOMPARE(c.scalar(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\"")).toInt(),
        Schema::DownloaderVersion);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblJobDefaults\"")).toInt(), 9);
    const QString stored
        = c.scalar(QStringLiteral("SELECT \"Password\" FROM \"tblOperator\" WHERE \"LoginName\" = ? "
                                  "AND \"Authority\" = 255"),
               { "admin" })
              .toString();
    // Passwords are matched without regard to case, so the upper-case form of the default is
    // accepted.
    QVERIFY(PasswordHash::verifyPassword(stored, QStringLiteral("TULIPMAW")));
}

void tst_NewDb::refusesToOverwrite_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("database") << "panels.db";
    QTest::newRow("data link") << "panels.udl";
}

void tst_NewDb::refusesToOverwrite()
{
    QFETCH(QString, existing);
    QTemporaryDir dir;
    QFile file(dir.filePath(existing));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious");
    file.close();

    // The file holds a few bytes and no valid database; its mere presence has to stop the program.
    const Result result = run({ dir.path() });
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.err.contains(QLatin1String("already exists")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
    // Nothing else was written beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { existing });
}

void tst_NewDb::usageWithoutFolder()
{
    const Result result = run({});
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains(QLatin1String("usage")));
}

// An empty name would otherwise be the working folder.
void tst_NewDb::emptyFolderNameIsRefused()
{
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // QProcess passes the null string as one empty argument, which is a different case from no
    // argument at all.
    process.start(m_program, { QString() });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QString text = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(text.contains(QLatin1String("the folder name is empty")), qPrintable(text));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void tst_NewDb::neverFollowsALink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("database, link to nothing") << "panels.db" << false;
    QTest::newRow("data link, link to nothing") << "panels.udl" << false;
    QTest::newRow("database, link to a file") << "panels.db" << true;
}

// The database would be made wherever the link points, with another mode.
void tst_NewDb::neverFollowsALink()
{
    QFETCH(QString, link);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program folder"));
    // The folder must exist before the link can be put into it.
    QVERIFY(QDir().mkpath(folder));
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    // The target is left empty, so that any byte written through the link shows in its size.
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(target, folder + QLatin1Char('/') + link));

    const Result result = run({ folder });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QLatin1String("symbolic link")), qPrintable(result.err));
    // size() is 0 for a missing file as well as for an empty one; the next check tells the two
    // apart and catches a target that was created.
    QCOMPARE(QFileInfo(target).size(), 0);
    QCOMPARE(QFileInfo::exists(target), targetExists);
    // QDir::System is needed for the listing to include a link whose target does not exist.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList { link });
}

void tst_NewDb::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("usageOn"); // "out" or "err"

    QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << 0 << QStringLiteral("out");
    QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << 0 << QStringLiteral("out");
    // Help wins over the folder given with it: exit code 0 and nothing created.
    QTest::newRow("help beside a folder")
        << QStringList { QStringLiteral("folder"), QStringLiteral("--help") } << 0 << QStringLiteral("out");
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--force") } << 2
                                    << QStringLiteral("err");
    QTest::newRow("unknown short option")
        << QStringList { QStringLiteral("-x"), QStringLiteral("folder") } << 2 << QStringLiteral("err");
    QTest::newRow("two folders") << QStringList { QStringLiteral("a"), QStringLiteral("b") } << 2
                                 << QStringLiteral("err");
    QTest::newRow("--postgres without keywords")
        << QStringList { QStringLiteral("--postgres") } << 2 << QStringLiteral("err");
    QTest::newRow("--postgres without folder") << QStringList { QStringLiteral("--postgres"),
        QStringLiteral("dbname=korvel") } << 2 << QStringLiteral("err");
}

// An option is never taken for a folder: nothing is created in the working folder.
void tst_NewDb::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, usageOn);

    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(m_program, arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exitCode);
    // Usage that was asked for goes to standard output, usage after an error to standard error;
    // reading only the named stream makes the check fail if the text went to the other.
    const QString text = QString::fromLocal8Bit(
        usageOn == QLatin1String("out") ? process.readAllStandardOutput() : process.readAllStandardError());
    QVERIFY2(text.contains(QLatin1String("usage: korvel-newdb")), qPrintable(text));
    // Both forms: the SQLite file and an existing PostgreSQL database.
    QVERIFY2(text.contains(QLatin1String("korvel-newdb --postgres \"<connection keywords>\" <folder>")),
        qPrintable(text));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// With the setting in place, the line says the setting's value was used.
void tst_NewDb::namesTheSetting()
{
    // This is where QSettings looks for organization Orv and application KorvelDL under
    // XDG_CONFIG_HOME; keys without a group stand under [General].
    const QString configFile = m_config.filePath(QStringLiteral("Orv/KorvelDL.conf"));
    QDir().mkpath(m_config.filePath(QStringLiteral("Orv")));
    QFile file(configFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nDefaultPassword=Otter42\n");
    file.close();

    QTemporaryDir dir;
    const Result result = run({ dir.filePath(QStringLiteral("db")) });
    // Removed before the checks, since a failing one returns at once and would leave the setting
    // to later tests.
    QFile::remove(configFile);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.contains(QLatin1String("password: the DefaultPassword setting of Orv/KorvelDL")),
        qPrintable(result.out));
    // The output names the setting but must not reveal its value.
    QVERIFY(!result.out.contains(QLatin1String("Otter42")));
}

QTEST_GUILESS_MAIN(tst_NewDb)
#include "tst_NewDb.moc"
