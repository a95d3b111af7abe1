#include "E2eJobs.h"
#include "PanelFarm.h"
#include "PortWatch.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>

using namespace E2eJobs;

// A panel that drops the line in the middle of every upload: the calls
// write nothing, the job is tried three times and then deleted.
class tst_LineDropped : public QObject
{
    Q_OBJECT

private slots:
    void droppedUploadsAbortTheJob();
};

void tst_LineDropped::droppedUploadsAbortTheJob()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase database(home, TestDatabase::Content::Schema);
    DbConnection &db = database.connection();
    const QString account = QStringLiteral("00005001");
    const qint32 id = createFilled(db, account);
    const auto before = tables(db, id);

    PanelFarm panels(1);
    QVERIFY2(panels.start(), qPrintable(panels.errorString()));
    panels.setPanel(1, PanelFarm::Panel());
    panels.panel(1).setMemory(countsOf(db, id));
    panels.fill(1, 3);
    // Identification, access code, dealer code, buffer sizes and limits take
    // eight frames, the upload's block mode the ninth: the line drops after
    // the first upload block.
    SimPanel::Faults faults;
    faults.dropAfterFrames = 10;
    panels.panel(1).setFaults(faults);

    ServerProcess server(database.info());
    server.setPortDevices(panels.devices());
    OpcClient::OPCServer client;
    QVERIFY2(server.startConfigured(client, 1, 3), qPrintable(server.errorString()));
    PortWatch watch;
    QVERIFY(watch.watch(client, 1));

    insertDueJob(db, id, Direction::Upload);
    QVERIFY2(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 120000),
        qPrintable(logRows(db, account).join(u'|')));
    QVERIFY(watch.waitForStatus(QStringLiteral("Off Line"), 60000));
    // The log writer works on a thread of its own: its row follows the
    // job's deletion.
    QVERIFY2(
        QTest::qWaitFor([&] { return logRows(db, account).contains(QStringLiteral("Job aborted.")); }, 60000),
        qPrintable(logRows(db, account).join(u'|')));

    const QStringList log = logRows(db, account);
    QCOMPARE(panels.panel(1).dialledNumbers().count(phoneOf(account)), 3);
    QCOMPARE(log.count(QStringLiteral("Job aborted.")), 1);
    QCOMPARE(log.last(), QStringLiteral("Job aborted."));
    // The monitor's Status history is no proof that the upload began: its
    // status can last less than one update period and never be reported.
    // The server's own record is, and so is the drop itself: the panel drops
    // the line only at the upload's frame.
    const QStringList status = server.statuses(QStringLiteral("com1"));
    QVERIFY2(status.count(QStringLiteral("Uploading Data From Panel")) >= 1, qPrintable(status.join(u'|')));
    QVERIFY2(status.contains(QStringLiteral("Job aborted.")), qPrintable(status.join(u'|')));
    QCOMPARE(status.last(), QStringLiteral("Off Line"));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
    const QStringList diff = differences(tables(db, id), before);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 20).join(u'\n')));
    client.disconnectFromServer();
    QVERIFY(server.stop());
}

QTEST_GUILESS_MAIN(tst_LineDropped)
#include "tst_LineDropped.moc"
