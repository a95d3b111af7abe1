#include "E2eJobs.h"
#include "PanelFarm.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>

using namespace E2eJobs;

// A termination signal ends KorvelServer in order, whatever clients are
// connected: nobody is there to answer the window's question, and a server
// that stays up can only be killed, leaving its account locks behind.
class tst_ServerTerminated : public QObject
{
    Q_OBJECT

private slots:
    void terminatedWithAClientConnected();
};

void tst_ServerTerminated::terminatedWithAClientConnected()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    DbConnection &db = database.connection();
    const qint32 id = createEmpty(db, QStringLiteral("00006101"));

    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    ServerProcess server(database.info());
    server.setPortDevices(panels.devices());
    OpcClient::OPCServer client;
    QVERIFY2(server.startConfigured(client, 1, 7), qPrintable(server.errorString()));
    // A lock the server holds on an account, as during a call.
    db.exec(
        QStringLiteral(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, 7))"), { id });

    QVERIFY2(server.stop(30000), "the server did not end on SIGTERM with a client connected");
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
}

QTEST_MAIN(tst_ServerTerminated)
#include "tst_ServerTerminated.moc"
