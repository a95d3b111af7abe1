#include "E2eJobs.h"
#include "PanelFarm.h"
#include "PortWatch.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "server/groups/CarriedValues.h"
#include "server/groups/EventMaskRows.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "tools/panelsim/SimRecordGroup.h"

#include <QSqlQuery>
#include <QTest>

using namespace E2eJobs;

namespace
{
const QString kNumber = QStringLiteral("00004711");

QString q(const QString &name)
{
    return TableCatalog::quoted(name);
}

int word(const PanelMemory &memory, int item)
{
    const QByteArray v
        = memory.value({ PanelMemory::kCountItems, uint16_t(item), {} }).value_or(QByteArray());
    return v.size() < 2 ? (v.isEmpty() ? 0 : uint8_t(v[0])) : uint8_t(v[0]) | (uint8_t(v[1]) << 8);
}
} // namespace

// One account of revision 1.6 at the panels' highest counts (8 partitions,
// every table filled) downloaded into its panel and uploaded back through
// the real server: its scheduler picks the due dial-out jobs, its port
// dials the simulated panel, and every data group moves both ways.
class tst_MaximalAccountTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        m_panels = std::make_unique<PanelFarm>(1);
        QVERIFY2(m_panels->start(), qPrintable(m_panels->errorString()));
        m_server = std::make_unique<ServerProcess>(m_db->info());
        QVERIFY(m_server->isBusRunning());
        m_server->setPortDevices(m_panels->devices());
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }

    void cleanupTestCase()
    {
        if (m_server)
            QVERIFY(m_server->stop());
        m_server.reset();
        m_panels.reset();
        m_db.reset();
        m_home.reset();
    }

    void maximalAccountBothWays()
    {
        DbConnection &db = m_db->connection();
        const AccountFixture::Limits limits = AccountFixture::maximal();
        const qint32 account = AccountFixture::create(db, kNumber, limits);
        makeReachable(db, account, kNumber);
        EventMaskRows::layOut(db, account, limits.partitions);
        // Every specific type of every partition has its alarm priority (the
        // fixture's maximal account holds them all).
        QCOMPARE(count(db, QStringLiteral("tblEventAlarmPriority"),
                     QStringLiteral("%1 = ?").arg(q(QStringLiteral("AccountId"))), { account }),
            8 * 39);

        // The panel's counts are the account's; access-code slots are
        // numbered from 0, one more slot than codes.
        PanelMemory memory = countsOf(db, account);
        const int codes = word(memory, 1) + 1;
        memory.setValue(
            { PanelMemory::kCountItems, 1, {} }, QByteArray(1, char(codes & 0xFF)) + char(codes >> 8));
        memory.setValue({ PanelMemory::kPanelGroup, 19, {} }, QByteArray("\x9A\x7B\x2C", 3));
        // The panel's history: a full ring of events to upload.
        SimRecordGroup::find(QStringLiteral("History"))->fill(memory, 6, 3);
        PanelFarm::Panel panel;
        panel.accountNumber = kNumber.toLatin1();
        m_panels->setPanel(1, panel);
        m_panels->panel(1).setMemory(memory);

        OpcClient::OPCServer client;
        QVERIFY2(m_server->connect(client), qPrintable(m_server->errorString()));
        QVERIFY2(m_server->configure(client, 1, 3), qPrintable(m_server->errorString()));
        PortWatch watch;
        QVERIFY(watch.watch(client, 1));

        QMap<QString, QList<QVariantMap>> before;
        for (const QString &table : recordTables())
            before.insert(table, GroupTestAccount::rows(db, table, account));
        // The item groups: the record groups are compared below, the history
        // and the buddies are the panel's own.
        const QStringList itemsOnly = notCarried() + uploadedOnly() + recordTables();
        const auto itemsBefore = tables(db, account, itemsOnly);

        insertDueJob(db, account, Direction::Download);
        QVERIFY2(waitForNoJobs(), qPrintable(diagnosis(watch)));
        QVERIFY2(waitForLog(1), qPrintable(diagnosis(watch)));
        // Every record group reached the panel: a sample of each.
        const PanelMemory loaded = m_panels->panel(1).memory();
        for (const SimRecordGroup &group : SimRecordGroup::all()) {
            if (group.name == QLatin1String("History"))
                continue;
            int programmed = 0;
            const auto values = group.snapshot(loaded, 6);
            for (const QByteArray &value : values)
                programmed += value.isEmpty() ? 0 : 1;
            QVERIFY2(programmed > 0, qPrintable(group.name));
        }

        insertDueJob(db, account, Direction::Upload);
        QVERIFY2(waitForNoJobs(), qPrintable(diagnosis(watch)));
        QVERIFY2(waitForLog(2), qPrintable(diagnosis(watch)));
        QVERIFY2(!logRows(db, kNumber).contains(QStringLiteral("Error in Updating Database")),
            qPrintable(diagnosis(watch)));
        // The server's record of every Status change: the LEDs went down in
        // the download, the history came up last in the upload, and each
        // call ended with its database update.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList shown = m_server->statuses(QStringLiteral("com1"));
                return !shown.isEmpty() && shown.last() == QLatin1String("Off Line");
            },
            60000));
        const QStringList status = m_server->statuses(QStringLiteral("com1"));
        const qsizetype led = status.indexOf(QStringLiteral("Downloading LED Data To Panel"));
        const qsizetype historyUpload = status.indexOf(QStringLiteral("Uploading History Data From Panel"));
        QVERIFY2(led >= 0 && historyUpload > led, qPrintable(status.join(u'|')));
        QCOMPARE(status.count(QStringLiteral("Job completed")), 2);
        QVERIFY2(status.indexOf(QStringLiteral("Updating DataBase"), historyUpload) > historyUpload,
            qPrintable(status.join(u'|')));
        QVERIFY(watch.waitForStatus(QStringLiteral("Off Line"), 60000));
        QCOMPARE(watch.value(1, QStringLiteral("Status")).toString(), QStringLiteral("Off Line"));

        // The item groups came back as they were.
        const QStringList diff = differences(tables(db, account, itemsOnly), itemsBefore);
        QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 20).join(u'\n')));

        // The record groups came back as their records carry them, Notes included.
        for (const QString &table : recordTables()) {
            const TableDef *def = TableCatalog::table(table);
            QList<QVariantMap> expected = before.value(table);
            // Access codes below the partition count + 2 have no action slot.
            if (table == QLatin1String("tblAction"))
                expected.removeIf([&](const QVariantMap &r) {
                    return r.value(QStringLiteral("ObjectType")).toInt() == 1
                        && r.value(QStringLiteral("ObjectNumber")).toInt() < limits.partitions + 2;
                });
            const QList<QVariantMap> after = GroupTestAccount::rows(db, table, account);
            QCOMPARE(after.size(), expected.size());
            for (qsizetype r = 0; r < after.size(); ++r) {
                for (const ColumnDef &c : def->columns) {
                    const QString want = CarriedValues::carried(table, c, expected.at(r));
                    if (want == QLatin1String("skip"))
                        continue;
                    const QString got = GroupTestAccount::normal(c, after.at(r).value(c.name));
                    QVERIFY2(got == want,
                        qPrintable(QStringLiteral("%1 row %2 %3: %4 became %5")
                                       .arg(table)
                                       .arg(r)
                                       .arg(c.name, want, got)));
                }
            }
        }
        // The history is the panel's ring, event 1 first.
        const auto history = GroupTestAccount::rows(db, QStringLiteral("tblHistoryBuffer"), account);
        QCOMPARE(history.size(), limits.historyEvents);
        QCOMPARE(history.first().value(QStringLiteral("EventNumber")).toInt(), 1);
        QCOMPARE(history.first().value(QStringLiteral("IsValid")).toInt(), 1);
        QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
    }

private:
    bool waitForNoJobs()
    {
        DbConnection &db = m_db->connection();
        return QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 600000);
    }

    // "Job completed" commits with the job's end; the rows before it are the
    // log writer's, written on a thread of its own.
    bool waitForLog(int completedJobs)
    {
        DbConnection &db = m_db->connection();
        return QTest::qWaitFor(
            [&] { return logRows(db, kNumber).count(QStringLiteral("Job completed")) == completedJobs; },
            30000);
    }

    QString diagnosis(const PortWatch &watch)
    {
        QStringList lines;
        lines << QVariant(watch.history(1, QStringLiteral("Status"))).toStringList().join(u'|');
        lines << m_server->statuses(QStringLiteral("com1")).join(u'|');
        lines << logRows(m_db->connection(), kNumber);
        lines << QString::fromLocal8Bit(m_server->output());
        return lines.join(u'\n');
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<PanelFarm> m_panels;
    std::unique_ptr<ServerProcess> m_server;
};

QTEST_MAIN(tst_MaximalAccountTransfer)
#include "tst_MaximalAccountTransfer.moc"
