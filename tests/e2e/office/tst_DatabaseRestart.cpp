#include "downloader/editor/EditorFixture.h"
#include "e2e/E2eJobs.h"
#include "e2e/PanelFarm.h"
#include "e2e/ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "support/KeyboardInput.h"
#include "support/PgTestCluster.h"

#include <QLineEdit>
#include <QTest>

using namespace E2eJobs;

namespace
{

// Saves and closes the editor without a word, and reads back the City the
// account now holds.
QString savedCity(EditorFixture &f, DbConnection &db)
{
    f.boxes().clear();
    if (!f.close(frmEditDisposition::SaveAndExit) || !f.boxes().texts().isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("the editor did not save and close quietly: ")
                         + f.boxes().texts().join(u'\n')),
            __FILE__, __LINE__);
        return {};
    }
    db = f.database().openConnection();
    return db
        .scalar(QStringLiteral(R"(SELECT "City" FROM "tblCustomer" WHERE "DownloaderAccountNumber" = ?)"),
            { EditorFixture::Number })
        .toString();
}

} // namespace

// The office's PostgreSQL server restarts (an update, a reboot of the
// database computer) while an operator has unsaved edits open in KorvelDL's
// editor and KorvelServer has a job waiting. Afterwards nobody restarts a
// program: the editor saves and lets the account go, the server dials the
// job and completes it, and the server's log tells of the outage once.
class tst_DatabaseRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officeWorksOnAfterTheServerRestarts();
    void saveWhileTheServerIsAwayKeepsTheEdits();

private:
    PgTestCluster m_cluster;
};

void tst_DatabaseRestart::initTestCase()
{
    const QString reason = PgTestCluster::unavailableReason();
    if (!reason.isEmpty()) {
        if (TestDatabase::postgresRequired())
            QFAIL(qPrintable(reason));
        QSKIP(qPrintable(reason));
    }
    QVERIFY2(m_cluster.start(), qPrintable(m_cluster.errorString()));
    m_cluster.useForTestDatabases();
}

void tst_DatabaseRestart::officeWorksOnAfterTheServerRestarts()
{
    EditorFixture f;
    // Dial characters only, so that the customer page accepts its rows as they are.
    f.setColumn(
        QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QStringLiteral("5551234"));
    f.setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());

    // A job the server may not take yet: another program holds its account.
    const QString account = QStringLiteral("00006201");
    qint32 accountId = 0;
    {
        DbConnection setup = f.database().openConnection();
        accountId = createFilled(setup, account);
        setup.exec(
            QStringLiteral(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, 99))"),
            { accountId });
        insertDueJob(setup, accountId, Direction::Upload);
    }
    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    panels.setPanel(1, PanelFarm::Panel());
    {
        DbConnection setup = f.database().openConnection();
        panels.panel(1).setMemory(countsOf(setup, accountId));
    }
    panels.fill(1, 3);
    ServerProcess server(f.database().info());
    server.setPortDevices(panels.devices());
    OpcClient::OPCServer client;
    QVERIFY2(server.startConfigured(client, 1, 3), qPrintable(server.errorString()));

    // The operator's unsaved edit.
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY2(editor, qPrintable(f.boxes().texts().join(u'\n')));
    auto *city = qobject_cast<QLineEdit *>(editor->currentPage()->fieldControl(QStringLiteral("City")));
    QVERIFY(city);
    f.activate();
    QVERIFY(KeyboardInput::clickAt(KeyboardInput::onScreen(city)));
    QVERIFY(KeyboardInput::pressAsKeyboard(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(KeyboardInput::typeAsKeyboard(QStringLiteral("Lund")));
    QCOMPARE(city->text(), QStringLiteral("Lund"));

    QVERIFY2(m_cluster.restart(), qPrintable(m_cluster.errorString()));
    // The scheduler reads its jobs every second: it finds the server gone and
    // back, and says so.
    QVERIFY2(QTest::qWaitFor([&] { return server.output().contains(" is back."); }, 60000),
        server.output().constData());

    // The editor's connection has not been used since the restart: Save
    // runs on a new session, and closing lets the account go.
    DbConnection db;
    QCOMPARE(savedCity(f, db), QStringLiteral("Lund"));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock"), QStringLiteral(R"("LockedBy" <> 99)")), 0);

    // The other program lets its account go: the job is dialled and completed.
    db.exec(QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE "AccountId" = ?)"), { accountId });
    QVERIFY2(QTest::qWaitFor(
                 [&] { return logRows(db, account).contains(QStringLiteral("Job completed")); }, 120000),
        qPrintable(logRows(db, account).join(u'|') + u'\n' + QString::fromLocal8Bit(server.output())));
    QCOMPARE(count(db, QStringLiteral("tblJob")), 0);
    QCOMPARE(panels.panel(1).dialledNumbers().count(phoneOf(account)), 1);

    // One outage, told once with the server's reason, and once that it ended.
    const QString output = QString::fromLocal8Bit(server.output());
    QCOMPARE(output.count(QStringLiteral("Lost the connection to")), 1);
    QCOMPARE(output.count(QStringLiteral(" is back.")), 1);
    QVERIFY2(output.contains(QLatin1String("terminating connection")), qPrintable(output));
    QCOMPARE(output.count(QStringLiteral("cannot select due jobs")), 0);
    client.disconnectFromServer();
    QVERIFY(server.stop());
}

// While the server is away a Save fails with the server's reason and keeps
// every edit; the Save after it is back sends them and lets the account go.
void tst_DatabaseRestart::saveWhileTheServerIsAwayKeepsTheEdits()
{
    EditorFixture f;
    f.setColumn(
        QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QStringLiteral("5551234"));
    f.setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY2(editor, qPrintable(f.boxes().texts().join(u'\n')));
    auto *city = qobject_cast<QLineEdit *>(editor->currentPage()->fieldControl(QStringLiteral("City")));
    QVERIFY(city);
    f.activate();
    QVERIFY(KeyboardInput::clickAt(KeyboardInput::onScreen(city)));
    QVERIFY(KeyboardInput::pressAsKeyboard(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(KeyboardInput::typeAsKeyboard(QStringLiteral("Malmo")));

    QVERIFY2(m_cluster.stop(), qPrintable(m_cluster.errorString()));
    f.boxes().clear();
    QVERIFY(!f.close(frmEditDisposition::SaveAndExit));
    const QStringList texts = f.boxes().texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(QLatin1String("Error # 57:  Unable to save changes to database. "))
            && texts.first().contains(QLatin1String("Cannot connect to the PostgreSQL database"))
            && texts.first().contains(m_cluster.host()),
        qPrintable(texts.first()));

    QVERIFY2(m_cluster.startAgain(), qPrintable(m_cluster.errorString()));
    DbConnection db;
    QCOMPARE(savedCity(f, db), QStringLiteral("Malmo"));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
}

QTEST_MAIN(tst_DatabaseRestart)
#include "tst_DatabaseRestart.moc"
