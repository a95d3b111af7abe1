/*
 * Runs the server process against a database it can reach but not work with, and checks that it
 * gives up. Each data row picks the kind of database and the text to look for; the test prepares
 * both, expects the start to fail, waits for the process to end and then reads its exit code and
 * output.
 */
#include "ServerProcess.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>

// KorvelServer that cannot work with its database ends its start with the
// message of a database that cannot be opened, naming the database's reason,
// and a failing exit code, instead of serving ports it can never schedule.
class tst_ServerStartup : public QObject
{
    Q_OBJECT

private slots:
    void unusableDatabaseEndsTheStart_data();
    void unusableDatabaseEndsTheStart();
};

void tst_ServerStartup::unusableDatabaseEndsTheStart_data()
{
    QTest::addColumn<bool>("withoutRights");
    QTest::addColumn<QString>("reason");
    // The reason is looked for as a substring, so the bare table name is enough whatever words the
    // database puts around it.
    QTest::newRow("no tables") << false << "tblJob";
    QTest::newRow("login without rights on the tables") << true << "permission denied for table tblJob";
}

void tst_ServerStartup::unusableDatabaseEndsTheStart()
{
    QFETCH(bool, withoutRights);
    QFETCH(QString, reason);
    KORVEL_REQUIRE_TEST_DATABASE();
    if (withoutRights && TestDatabase::testDialect() != Dialect::PostgreSQL)
        QSKIP("An SQLite file has no logins");
    TestHome home;
    TestDatabase database(home, withoutRights ? TestDatabase::Content::Schema : TestDatabase::Content::Empty);
    ConnectionInfo info = database.info();
    QString role;
    if (withoutRights) {
        // PostgreSQL roles belong to the whole database server, not to one database, so the
        // process id keeps test runs at the same time apart.
        role = QStringLiteral("korvel_no_rights_%1").arg(QCoreApplication::applicationPid());
        database.connection().exec(
            QStringLiteral("CREATE ROLE ") + DbConnection::quoteIdentifier(role) + QStringLiteral(" LOGIN"));
        info.user = role;
    }
    // Declared after the database and before the server, so it runs once the server object is gone
    // and while the connection is still open, even when a failed check returns early.
    const auto dropRole = qScopeGuard([&] {
        if (!role.isEmpty())
            database.connection().exec(
                QStringLiteral("DROP ROLE IF EXISTS ") + DbConnection::quoteIdentifier(role));
    });

    ServerProcess server(info);
    QVERIFY2(!server.start(), "the server came up on a database it cannot use");
    QVERIFY(server.waitForEnd(30000));
    QCOMPARE(server.exitCode(), 1);
    const QString output = QString::fromLocal8Bit(server.output());
    QVERIFY2(output.contains(QLatin1String("Could not open Database.")), qPrintable(output));
    QVERIFY2(output.contains(reason), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_ServerStartup)
#include "tst_ServerStartup.moc"
