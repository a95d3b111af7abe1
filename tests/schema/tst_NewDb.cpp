#include "platform/db/DbConnection.h"
#include "schema/PasswordHash.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// korvel-newdb, the program that creates the database of a first start.
namespace {
int modeOf(const QString &path)
{
    struct stat info {};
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

private:
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Result run(const QStringList &arguments);

    QString m_program;
    QTemporaryDir m_config;
};

void tst_NewDb::initTestCase()
{
    if (qEnvironmentVariable("KORVEL_TEST_DIALECT") == QLatin1String("postgres"))
        QSKIP("korvel-newdb creates SQLite databases only");
    m_program = qEnvironmentVariable("KORVEL_NEWDB");
    QVERIFY2(QFile::exists(m_program), "KORVEL_NEWDB names no program");
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

tst_NewDb::Result tst_NewDb::run(const QStringList &arguments)
{
    QProcess process;
    process.start(m_program, arguments);
    Result result;
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void tst_NewDb::createsDatabaseAndDataLink()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("program folder"));
    const mode_t umaskBefore = ::umask(0);
    const Result result = run({folder});
    ::umask(umaskBefore);
    QVERIFY2(result.exitCode == 0, qPrintable(result.err));
    QVERIFY(result.out.contains(QLatin1String("Administrator login: admin")));
    QVERIFY(!result.out.contains(QLatin1String("tulipmaw")));

    const QString udl = folder + QStringLiteral("/panels.udl");
    QCOMPARE(readUdlConnectionString(udl), QStringLiteral("Provider=SQLite;Data Source=panels.db"));

    DbConnection c = DbConnection::openUdl(udl);
    QCOMPARE(c.info().databasePath, folder + QStringLiteral("/panels.db"));
    // The database holds the panels' codes: its files and the data link are
    // the user's alone, whatever the umask.
    for (const char *name : {"panels.db", "panels.db-wal", "panels.db-shm", "panels.udl"})
        QCOMPARE(modeOf(folder + QLatin1Char('/') + QLatin1String(name)), 0600);
    QCOMPARE(c.scalar(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\"")).toInt(),
             Schema::DownloaderVersion);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblJobDefaults\"")).toInt(), 9);
    const QString stored = c.scalar(QStringLiteral("SELECT \"Password\" FROM \"tblOperator\" WHERE \"LoginName\" = ? "
                                                   "AND \"Authority\" = 255"),
                                    {"admin"})
                               .toString();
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

    const Result result = run({dir.path()});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.err.contains(QLatin1String("already exists")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
    // Nothing else was written beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{existing});
}

void tst_NewDb::usageWithoutFolder()
{
    const Result result = run({});
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains(QLatin1String("usage")));
}

QTEST_GUILESS_MAIN(tst_NewDb)
#include "tst_NewDb.moc"
