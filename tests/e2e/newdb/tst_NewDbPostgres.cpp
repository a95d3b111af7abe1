#include "common/frmLogin.h"
#include "dbmanager/frmMain.h"
#include "downloader/shell/DownloaderStartup.h"
#include "e2e/E2eJobs.h"
#include "e2e/PanelFarm.h"
#include "e2e/ServerProcess.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/opc/OPCServer.h"
#include "schema/Schema.h"
#include "schema/TableCatalog.h"
#include "support/ProgramRun.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace E2eJobs;

// An office on one PostgreSQL database, set up as a dealer would: korvel-newdb
// makes the tables and seed rows in an empty database and writes panels.udl;
// KorvelDL, Kestrum and a KorvelServer that runs a job all start from that
// file. And what korvel-newdb refuses, with nothing changed or written.
namespace
{

int modeOf(const QString &path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QString pgHost()
{
    return qEnvironmentVariable("KORVEL_TEST_PG_HOST");
}

QString pgPort()
{
    const QString port = qEnvironmentVariable("KORVEL_TEST_PG_PORT");
    return port.isEmpty() ? QStringLiteral("5432") : port;
}

QString pgUser()
{
    return qEnvironmentVariable("KORVEL_TEST_PG_USER");
}

// The login libpq uses when none is given.
QString libpqLogin()
{
    const QString fromEnvironment = qEnvironmentVariable("PGUSER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Answers Kestrum's login dialog when it comes up (looked for on a timer,
// since the dialog runs its own event loop).
class LoginAnswer : public QObject
{
public:
    LoginAnswer(const QString &name, const QString &password)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, name, password] {
            auto *dialog = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
            if (!dialog || m_answered)
                return;
            m_answered = true;
            dialog->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(name);
            dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
            dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
    bool m_answered = false;
};

} // namespace

class tst_NewDbPostgres : public QObject
{
    Q_OBJECT

public:
    enum class Existing { Nothing, WholeSchema, OneTable };
    Q_ENUM(Existing)

private Q_SLOTS:
    void initTestCase();
    void officeOnOneDatabase();
    void refused_data();
    void refused();

private:
    using Result = ProgramRun;
    Result run(const QStringList &arguments) { return ProgramRun::of(m_program, arguments); }
    // Row counts of every catalog table.
    static QMap<QString, qint64> rowCounts(DbConnection &db);

    QString m_program;
    QTemporaryDir m_config;
};

void tst_NewDbPostgres::initTestCase()
{
    if (TestDatabase::testDialect() != Dialect::PostgreSQL)
        QSKIP("runs on the PostgreSQL cluster only (tst_NewDbPostgres_pg)");
    KORVEL_REQUIRE_TEST_DATABASE();
    m_program = qEnvironmentVariable("KORVEL_NEWDB");
    QVERIFY2(QFile::exists(m_program), "KORVEL_NEWDB names no program");
    // No DefaultPassword setting: the shipped default is used and named.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

QMap<QString, qint64> tst_NewDbPostgres::rowCounts(DbConnection &db)
{
    QMap<QString, qint64> counts;
    for (const QString &table : TableCatalog::tableNames())
        counts.insert(table,
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + TableCatalog::quoted(table)).toLongLong());
    return counts;
}

void tst_NewDbPostgres::officeOnOneDatabase()
{
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Empty);
    DbConnection &db = database.connection();
    // The program folder holds nothing but what korvel-newdb writes.
    QVERIFY(QFile::remove(database.udlPath()));
    const QString udlPath = home.filePath(QStringLiteral("panels.udl"));

    // A quoted value, as libpq takes it.
    const QString keywords = QStringLiteral("host='%1' port=%2 dbname=%3 user=%4")
                                 .arg(pgHost(), pgPort(), database.info().database, pgUser());
    const mode_t umaskBefore = ::umask(0);
    const Result made = run({ QStringLiteral("--postgres"), keywords, home.path() });
    ::umask(umaskBefore);
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QVERIFY2(made.out.contains(
                 QLatin1String("Administrator login: admin (password: tulipmaw, the shipped default")),
        qPrintable(made.out));

    // The data link names the database and nothing secret, and is the user's alone.
    QCOMPARE(readUdlConnectionString(udlPath),
        QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
            .arg(pgHost(), pgPort(), database.info().database, pgUser()));
    QCOMPARE(modeOf(udlPath), 0600);

    // The same seed rows as a new SQLite database.
    QTemporaryDir sqliteFolder;
    QCOMPARE(run({ sqliteFolder.path() }).exitCode, 0);
    DbConnection sqlite = DbConnection::openUdl(sqliteFolder.filePath(QStringLiteral("panels.udl")));
    const QMap<QString, qint64> counts = rowCounts(db);
    QCOMPARE(counts, rowCounts(sqlite));
    sqlite.close();
    QCOMPARE(counts.value(QStringLiteral("tblJobDefaults")), 9);
    QCOMPARE(db.scalar(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\"")).toInt(),
        Schema::DownloaderVersion);
    QVERIFY(PasswordHash::verifyPassword(
        db.scalar(QStringLiteral("SELECT \"Password\" FROM \"tblOperator\" WHERE \"LoginName\" = ? "
                                 "AND \"Authority\" = 255"),
              { QStringLiteral("admin") })
            .toString(),
        QStringLiteral("tulipmaw")));

    ScriptedMessageBoxService boxes;
    {
        // KorvelDL's start-up: the database is reached and of the right version.
        DownloaderStartup startup({ home.filePath(QStringLiteral("KorvelDL.lock")), udlPath });
        QVERIFY2(startup.run(), qPrintable(boxes.texts().join(u'|')));
        QCOMPARE(startup.connection().dialect(), Dialect::PostgreSQL);
    }
    {
        // Kestrum's login with the first administrator unlocks its commands.
        frmMain window;
        window.show();
        LoginAnswer answer(QStringLiteral("admin"), QStringLiteral("tulipmaw"));
        window.login();
        QVERIFY2(window.commandsEnabled(), qPrintable(boxes.texts().join(u'|')));
    }
    QCOMPARE(boxes.texts(), QStringList());

    // A server started from the same file runs a job through a panel.
    const QString account = QStringLiteral("00003801");
    const qint32 id = createEmpty(db, account);
    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    panels.setPanel(1, PanelFarm::Panel());
    panels.panel(1).setMemory(countsOf(db, createFilled(db, QStringLiteral("00003899"))));
    panels.fill(1, 7);

    ServerProcess server(database.info());
    const QString serverUdl = QDir(server.home()).filePath(QStringLiteral("panels.udl"));
    QVERIFY(QFile::remove(serverUdl));
    QVERIFY(QFile::copy(udlPath, serverUdl));
    server.setPortDevices(panels.devices());
    OpcClient::OPCServer client;
    QVERIFY2(server.startConfigured(client, 1, 3), qPrintable(server.errorString()));

    insertDueJob(db, id, Direction::Upload);
    QVERIFY2(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 60000),
        qPrintable(logRows(db, account).join(u'|')));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return logRows(db, account).contains(QStringLiteral("Job completed")); }, 30000),
        qPrintable(logRows(db, account).join(u'|')));
    QCOMPARE(panels.panel(1).dialledNumbers().count(phoneOf(account)), 1);
    QVERIFY(count(db, QStringLiteral("tblSensor"), QStringLiteral("\"AccountId\" = ?"), { id }) > 0);
    client.disconnectFromServer();
    QVERIFY(server.stop());
}

void tst_NewDbPostgres::refused_data()
{
    QTest::addColumn<Existing>("existing");
    // %HOST%, %PORT%, %DB%, %USER%, %ROLE% (a login without rights that the
    // test makes), %LOGIN% (the login libpq picks when none is given) and
    // %HOME% are filled in.
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<int>("exitCode");
    // The database a failure to reach or use it names: what an operator at
    // another computer needs to see which of host, port, database and login
    // is wrong. Empty for refused keywords, where no database was tried.
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("says");

    const QString cluster = QStringLiteral("host=%HOST% port=%PORT% dbname=%DB% user=%USER%");
    const QString ours = QStringLiteral("database \"%DB%\" on host %HOST%, port %PORT% as user \"%USER%\"");
    QTest::newRow("every table there") << Existing::WholeSchema << cluster << 1 << ours
                                       << QStringList { QStringLiteral("already holds the table \""),
                                              QStringLiteral("nothing was changed") };
    QTest::newRow("one table of ours there")
        << Existing::OneTable << cluster << 1 << ours
        << QStringList { QStringLiteral("already holds the table \"tblText\"") };
    QTest::newRow("a login without rights")
        << Existing::Nothing << QStringLiteral("host=%HOST% port=%PORT% dbname=%DB% user=%ROLE%") << 1
        << QStringLiteral("database \"%DB%\" on host %HOST%, port %PORT% as user \"%ROLE%\"")
        << QStringList { QStringLiteral("\": permission denied for schema public"),
               QStringLiteral("; nothing was changed.") };
    QTest::newRow("no server at the socket")
        << Existing::Nothing << QStringLiteral("host=%HOME%/no-server port=5432 dbname=korvel user=korvel")
        << 1 << QStringLiteral("database \"korvel\" on host %HOME%/no-server, port 5432 as user \"korvel\"")
        << QStringList { QStringLiteral("/no-server/.s.PGSQL.5432\" failed: No such file or directory") };
    QTest::newRow("no server on that port of the socket")
        << Existing::Nothing << QStringLiteral("host=%HOST% port=1 dbname=%DB% user=%USER%") << 1
        << QStringLiteral("database \"%DB%\" on host %HOST%, port 1 as user \"%USER%\"")
        << QStringList { QStringLiteral("/.s.PGSQL.1\" failed: No such file or directory") };
    QTest::newRow("nothing listens on the port, no user given")
        << Existing::Nothing << QStringLiteral("host=127.0.0.1 port=1 dbname=korvel") << 1
        << QStringLiteral("database \"korvel\" on host 127.0.0.1, port 1 as user \"%LOGIN%\"")
        << QStringList { QStringLiteral("Connection refused") };
    QTest::newRow("login refused")
        << Existing::Nothing << QStringLiteral("host=%HOST% port=%PORT% dbname=%DB% user=no_such_role") << 1
        << QStringLiteral("database \"%DB%\" on host %HOST%, port %PORT% as user \"no_such_role\"")
        << QStringList { QStringLiteral("role \"no_such_role\" does not exist") };
    QTest::newRow("no such database")
        << Existing::Nothing << QStringLiteral("host=%HOST% port=%PORT% dbname=no_such_db user=%USER%") << 1
        << QStringLiteral("database \"no_such_db\" on host %HOST%, port %PORT% as user \"%USER%\"")
        << QStringList { QStringLiteral("database \"no_such_db\" does not exist") };
    QTest::newRow("password in the keywords")
        << Existing::Nothing << cluster + QStringLiteral(" password=secret") << 2 << QString()
        << QStringList { QStringLiteral("must not hold the password"), QStringLiteral("~/.pgpass") };
    QTest::newRow("keyword panels.udl cannot keep")
        << Existing::Nothing << cluster + QStringLiteral(" sslmode=require") << 2 << QString()
        << QStringList { QStringLiteral("\"sslmode\" cannot be kept in panels.udl") };
    QTest::newRow("no database named") << Existing::Nothing << QStringLiteral("host=%HOST% user=%USER%") << 2
                                       << QString() << QStringList { QStringLiteral("name no database") };
    QTest::newRow("a URI") << Existing::Nothing << QStringLiteral("postgresql://%USER%@localhost/%DB%") << 2
                           << QString() << QStringList { QStringLiteral("not as a URI") };
    QTest::newRow("unclosed quote") << Existing::Nothing << QStringLiteral("host='%HOST% dbname=%DB%") << 2
                                    << QString() << QStringList { QStringLiteral("no closing quote") };
}

// Nothing is written (the folder is not even made) and the database keeps
// what it held; a failure to connect is one line.
void tst_NewDbPostgres::refused()
{
    QFETCH(Existing, existing);
    QFETCH(QString, keywords);
    QFETCH(int, exitCode);
    QFETCH(QString, names);
    QFETCH(QStringList, says);

    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Empty);
    DbConnection &db = database.connection();
    // A login that may connect but create nothing: roles belong to the
    // cluster, so the name is this run's own and the role goes at the end.
    const QString role = QStringLiteral("korvel_no_rights_%1").arg(QCoreApplication::applicationPid());
    db.exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
    db.exec(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN"));
    db.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    const auto dropRole = qScopeGuard([&] { db.exec(QStringLiteral("DROP ROLE IF EXISTS ") + role); });
    if (existing == Existing::WholeSchema) {
        Schema::createDatabase(db);
    } else if (existing == Existing::OneTable) {
        for (const QString &statement :
            TableCatalog::ddl(*TableCatalog::table(QStringLiteral("tblText")), Dialect::PostgreSQL))
            db.exec(statement);
        db.exec(
            QStringLiteral("INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", \"Number\", "
                           "\"Text\") VALUES (1, 1, 1, 1, 'kept')"));
    }
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("%HOST%"), pgHost())
            .replace(QLatin1String("%PORT%"), pgPort())
            .replace(QLatin1String("%DB%"), database.info().database)
            .replace(QLatin1String("%USER%"), pgUser())
            .replace(QLatin1String("%ROLE%"), role)
            .replace(QLatin1String("%LOGIN%"), libpqLogin())
            .replace(QLatin1String("%HOME%"), home.path());
    };
    const QMap<QString, qint64> before
        = existing == Existing::WholeSchema ? rowCounts(db) : QMap<QString, qint64>();

    const QString folder = home.filePath(QStringLiteral("office"));
    const Result result = run({ QStringLiteral("--postgres"), fill(keywords), folder });
    QCOMPARE(result.exitCode, exitCode);
    // One line that names the database, then the server's reason.
    if (!names.isEmpty())
        QVERIFY2(result.err.startsWith(QLatin1String("korvel-newdb: ")) && result.err.contains(fill(names)),
            qPrintable(result.err));
    for (const QString &text : std::as_const(says))
        QVERIFY2(result.err.contains(fill(text)), qPrintable(result.err));
    if (exitCode == 1)
        QVERIFY2(!result.err.trimmed().contains(QLatin1Char('\n')), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(folder));

    switch (existing) {
    case Existing::Nothing:
        QCOMPARE(Schema::firstExistingTable(db), QString());
        break;
    case Existing::WholeSchema:
        QCOMPARE(rowCounts(db), before);
        break;
    case Existing::OneTable:
        // No other table was made beside it, and its row is still there.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                          "WHERE table_schema = current_schema()"))
                     .toInt(),
            1);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT \"Text\" FROM \"tblText\"")).toString(), QStringLiteral("kept"));
        break;
    }
}

QTEST_MAIN(tst_NewDbPostgres)
#include "tst_NewDbPostgres.moc"
