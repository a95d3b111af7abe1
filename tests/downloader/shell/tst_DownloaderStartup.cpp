/*
 * Runs DownloaderStartup against a real test database that is first put into a good or a broken
 * state, and checks whether it starts and which message the operator gets. startUp() is driven by
 * a table: each row names a Setup, a switch turns that into a change to the lock, the tables or
 * the data-link file, and the outcome is compared with the row. The state has to be prepared
 * before run() is called, since all checks happen inside it. A second test combines two faults to
 * show which check comes first.
 */
#include "downloader/shell/DownloaderStartup.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// The checks before the main window: one instance per computer, a readable
// panels.udl, a reachable database of the right version.
class tst_DownloaderStartup : public QObject
{
    Q_OBJECT

public:
    enum class Setup {
        Good,
        LockFolderMissing,
        SecondInstance,
        VersionBelow,
        VersionAbove,
        VersionWithoutValue,
        EmptyVersionTable,
        NoVersionTable,
        MissingUdl,
        UnusableUdl,
        UnreachableServer,
    };
    // Makes the enum known to Qt's meta-object system, so it can serve as a test data column and a
    // failed comparison can print its names.
    Q_ENUM(Setup)

private Q_SLOTS:
    void initTestCase();
    void startUp_data();
    void startUp();
    void secondInstanceLeavesTheDatabaseAlone();
};

void tst_DownloaderStartup::initTestCase()
{
    // A skip or failure in initTestCase() keeps all other tests of the class from running, so the
    // database is checked once, here.
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_DownloaderStartup::startUp_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("message"); // with %1 for the data-link file's path
    // Compared only when the start is refused; startUp() returns earlier for the rows that start,
    // so their 0 has no effect.
    QTest::addColumn<int>("icon");
    // What the line after the message says (connection failures only).
    QTest::addColumn<QStringList>("reason");

    const QString connecting = QStringLiteral("Error # 76:  Error connecting to database:  %1");
    QTest::newRow("good database") << Setup::Good << true << QString() << 0 << QStringList();
    // Without a lock file the rule cannot be checked; that alone does not
    // keep the operator out.
    QTest::newRow("no folder for the instance lock")
        << Setup::LockFolderMissing << true << QString() << 0 << QStringList();
    QTest::newRow("second instance") << Setup::SecondInstance << false
                                     << QStringLiteral(
                                            "Error # 78:  Program is already running on this computer.")
                                     << 0 << QStringList();
    QTest::newRow("version 25")
        << Setup::VersionBelow << false
        << QStringLiteral(
               "Error # 82:  Data base version 25 is not compatible with version 26 of down loader.")
        << int(MessageBoxService::Exclamation) << QStringList();
    QTest::newRow("version 27")
        << Setup::VersionAbove << false
        << QStringLiteral(
               "Error # 82:  Data base version 27 is not compatible with version 26 of down loader.")
        << int(MessageBoxService::Exclamation) << QStringList();
    // A NULL version gives an empty text, hence the two spaces in a row in the expected message.
    // It is refused like a wrong version, not reported as a connection error.
    QTest::newRow("version without value")
        << Setup::VersionWithoutValue << false
        << QStringLiteral("Error # 82:  Data base version  is not compatible with version 26 of down loader.")
        << int(MessageBoxService::Exclamation) << QStringList();
    QTest::newRow("empty tblVersion") << Setup::EmptyVersionTable << false << connecting << 0
                                      << QStringList { QStringLiteral("tblVersion holds no row.") };
    // Only the table's name is required here, so the wording of the server's own error is left
    // open.
    QTest::newRow("no tblVersion") << Setup::NoVersionTable << false << connecting << 0
                                   << QStringList { QStringLiteral("tblVersion") };
    QTest::newRow("missing panels.udl") << Setup::MissingUdl << false << connecting << 0
                                        << QStringList { QStringLiteral("Cannot open the data-link file") };
    QTest::newRow("unusable panels.udl") << Setup::UnusableUdl << false << connecting << 0
                                         << QStringList { QStringLiteral("has no [oledb] line") };
    // The text is checked in three pieces because the temporary folder's path, different in each
    // run, stands before "no-server-here" and again in the socket name.
    QTest::newRow("unreachable server")
        << Setup::UnreachableServer << false << connecting << 0
        << QStringList { QStringLiteral("Cannot connect to the PostgreSQL database \"korvel\" on host "),
               QStringLiteral("no-server-here, port 5432 as user \"dealer\": connection to server on socket"),
               QStringLiteral("failed: No such file or directory") };
}

void tst_DownloaderStartup::startUp()
{
    QFETCH(Setup, setup);
    QFETCH(bool, starts);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QStringList, reason);

    TestHome home;
    // Each row builds its own home and database, so a row may drop a table or delete the link file
    // without disturbing the next one.
    TestDatabase database(home, TestDatabase::Content::Schema);
    DbConnection &db = database.connection();
    const QString udlPath = database.udlPath();
    const QString lockPath
        = home.filePath(setup == Setup::LockFolderMissing ? QStringLiteral("none/KorvelDL.lock")
                                                          : QStringLiteral("KorvelDL.lock"));
    // Built for each row but locked only for SecondInstance. It lives to the end of the function,
    // so the lock is still held while run() asks for it.
    SingleInstance other(lockPath);

    switch (setup) {
    case Setup::Good:
    case Setup::LockFolderMissing:
        break;
    case Setup::SecondInstance:
        QCOMPARE(other.tryLock(), SingleInstance::Result::Acquired);
        break;
    case Setup::VersionBelow:
        db.exec(QStringLiteral("UPDATE \"tblVersion\" SET \"Downloader Version\" = 25"));
        break;
    case Setup::VersionAbove:
        db.exec(QStringLiteral("UPDATE \"tblVersion\" SET \"Downloader Version\" = 27"));
        break;
    case Setup::VersionWithoutValue:
        // NULL keeps the row but takes its value; the next case deletes the row itself. The two
        // lead to different errors, 82 and 76.
        db.exec(QStringLiteral("UPDATE \"tblVersion\" SET \"Downloader Version\" = NULL"));
        break;
    case Setup::EmptyVersionTable:
        db.exec(QStringLiteral("DELETE FROM \"tblVersion\""));
        break;
    case Setup::NoVersionTable:
        db.exec(QStringLiteral("DROP TABLE \"tblVersion\""));
        break;
    case Setup::MissingUdl:
        QVERIFY(QFile::remove(udlPath));
        break;
    case Setup::UnusableUdl: {
        QFile file(udlPath);
        // Truncating removes the valid connection text, so the file can still be opened but has
        // nothing usable in it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is no data link\n");
        break;
    }
    case Setup::UnreachableServer: {
        ConnectionInfo nowhere;
        nowhere.dialect = Dialect::PostgreSQL;
        // PostgreSQL's client library takes a host that begins with a slash as a folder for Unix
        // sockets. A path that does not exist therefore fails at once, without name lookup or a
        // network timeout.
        nowhere.host = home.filePath(QStringLiteral("no-server-here"));
        nowhere.database = QStringLiteral("korvel");
        nowhere.user = QStringLiteral("dealer");
        writeUdlFile(udlPath, nowhere.toConnectionString());
        break;
    }
    }

    ScriptedMessageBoxService boxes;
    DownloaderStartup startup({ lockPath, udlPath });
    QCOMPARE(startup.run(), starts);
    if (starts) {
        QVERIFY(boxes.texts().isEmpty());
        // A successful run leaves the connection open and the splash still there for the caller to
        // take over.
        QVERIFY(startup.connection().isOpen());
        QVERIFY(startup.takeSplash());
        return;
    }
    // The program's own message, then the reason on a line of its own.
    QCOMPARE(boxes.texts().size(), 1);
    const QStringList lines = boxes.texts().first().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), message.arg(udlPath));
    // A PostgreSQL statement error adds the statement's lines to the reason.
    QCOMPARE(lines.size() > 1, !reason.isEmpty());
    for (const QString &part : std::as_const(reason))
        QVERIFY2(lines.at(1).contains(part), qPrintable(boxes.texts().first()));
    QCOMPARE(int(boxes.last().icon()), icon);
    // In the version rows the server was reached before the refusal, so this also shows that the
    // connection is closed again.
    QVERIFY(!startup.connection().isOpen());
    // No splash is left on the screen.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

// The refusal comes before the data-link file is even read: a second
// instance pointed at a broken panels.udl still sees only error 78.
void tst_DownloaderStartup::secondInstanceLeavesTheDatabaseAlone()
{
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    const QString lockPath = home.filePath(QStringLiteral("KorvelDL.lock"));
    SingleInstance first(lockPath);
    QCOMPARE(first.tryLock(), SingleInstance::Result::Acquired);
    // With the link file gone, a start that read it first would report error 76 instead of 78.
    QVERIFY(QFile::remove(database.udlPath()));

    ScriptedMessageBoxService boxes;
    bool splashShown = false;
    // Looks at the windows while the message is being shown. After run() returns, a splash that
    // had been up could already be gone and would go unnoticed.
    boxes.setHandler([&splashShown](const ScriptedMessageBoxService::Request &) {
        for (QWidget *window : QApplication::topLevelWidgets())
            splashShown = splashShown || window->isVisible();
        return std::optional<int>();
    });
    DownloaderStartup startup({ lockPath, database.udlPath() });
    QVERIFY(!startup.run());
    QCOMPARE(boxes.texts(),
        QStringList { QStringLiteral("Error # 78:  Program is already running on this computer.") });
    QVERIFY(!splashShown);
    // Asked through the test's own connection: the refused start has added no row to tblProcessId.
    QCOMPARE(
        database.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblProcessId\"")).toInt(), 0);
}

QTEST_MAIN(tst_DownloaderStartup)
#include "tst_DownloaderStartup.moc"
