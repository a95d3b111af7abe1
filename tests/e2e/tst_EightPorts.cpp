#include "E2eJobs.h"
#include "PanelFarm.h"
#include "PortWatch.h"
#include "ServerProcess.h"
#include "platform/opc/OPCServer.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSqlQuery>
#include <QTest>

using namespace E2eJobs;

// The main road: due jobs in the database, picked by the server's scheduler,
// dialled through the modems of eight ports, and the panels' programming
// moved both ways, with an OPC client watching the ports.
class tst_EightPorts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eightJobsOnEightPorts();
    void cleanupTestCase();

private:
    // The port whose panel was dialled for the account (after the first
    // `since` numbers each panel dialled), or 0.
    int portOf(const QString &accountNumber, const QList<int> &since = {});
    QList<int> dialledSoFar();
    // What the ports, panels and log show, for a failure message.
    QString diagnosis(const PortWatch &watch);
    // What a download decides of the port's panel: every group it writes.
    QMap<PanelMemory::Key, QByteArray> written(int port);
    bool waitForNoJobs(int timeoutMs);

    static constexpr int kPorts = 8;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<PanelFarm> m_panels;
    std::unique_ptr<ServerProcess> m_server;
};

void tst_EightPorts::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_panels = std::make_unique<PanelFarm>(kPorts);
    QVERIFY2(m_panels->start(), qPrintable(m_panels->errorString()));
    m_server = std::make_unique<ServerProcess>(m_db->info());
    QVERIFY(m_server->isBusRunning());
    m_server->setPortDevices(m_panels->devices());
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void tst_EightPorts::cleanupTestCase()
{
    if (m_server)
        QVERIFY(m_server->stop());
    m_server.reset();
    m_panels.reset();
    m_db.reset();
    m_home.reset();
}

// The elements where two panels differ, for a failure message.
static QStringList differences(
    const QMap<PanelMemory::Key, QByteArray> &a, const QMap<PanelMemory::Key, QByteArray> &b)
{
    QStringList lines;
    QMap<PanelMemory::Key, QByteArray> keys = a;
    keys.insert(b);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (a.value(it.key()) != b.value(it.key()))
            lines << QStringLiteral("%1/%2/%3: %4 against %5")
                         .arg(it.key().first, 0, 16)
                         .arg(it.key().id)
                         .arg(QString::fromLatin1(it.key().index.toHex()),
                             QString::fromLatin1(a.value(it.key()).toHex()),
                             QString::fromLatin1(b.value(it.key()).toHex()));
    }
    return lines;
}

int tst_EightPorts::portOf(const QString &accountNumber, const QList<int> &since)
{
    for (int port = 1; port <= kPorts; ++port) {
        const QStringList dialled = m_panels->panel(port).dialledNumbers().mid(since.value(port - 1));
        if (dialled.contains(phoneOf(accountNumber)))
            return port;
    }
    return 0;
}

QString tst_EightPorts::diagnosis(const PortWatch &watch)
{
    QStringList lines;
    for (int port = 1; port <= kPorts; ++port)
        lines << QStringLiteral("com%1: status %2; modem %3")
                     .arg(port)
                     .arg(QVariant(watch.history(port, QStringLiteral("Status"))).toStringList().join(u'|'),
                         m_panels->panel(port).modemCommands().join(u' '));
    QSqlQuery log = m_db->connection().exec(QStringLiteral("SELECT * FROM \"tblLog\""));
    while (log.next())
        lines << log.value(1).toString() + u' ' + log.value(4).toString();
    lines << QString::fromLocal8Bit(m_server->output());
    return lines.join(u'\n');
}

QMap<PanelMemory::Key, QByteArray> tst_EightPorts::written(int port)
{
    return withoutUploadOnly(m_panels->snapshot(port, movedPanelGroups()));
}

QList<int> tst_EightPorts::dialledSoFar()
{
    QList<int> sizes;
    for (int port = 1; port <= kPorts; ++port)
        sizes << int(m_panels->panel(port).dialledNumbers().size());
    return sizes;
}

bool tst_EightPorts::waitForNoJobs(int timeoutMs)
{
    DbConnection &db = m_db->connection();
    return QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, timeoutMs);
}

void tst_EightPorts::eightJobsOnEightPorts()
{
    DbConnection &db = m_db->connection();
    QStringList downloads;
    QStringList uploads;
    QList<qint32> downloadIds;
    QList<qint32> uploadIds;
    for (int i = 1; i <= kPorts / 2; ++i) {
        downloads << QStringLiteral("0000100%1").arg(i);
        downloadIds << createFilled(db, downloads.last());
        uploads << QStringLiteral("0000200%1").arg(i);
        uploadIds << createEmpty(db, uploads.last());
    }

    // Every panel holds the same programming to begin with, and answers to
    // whichever account it is called for (a panel with the default account
    // number), since the scheduler chooses the port.
    const PanelMemory counts = countsOf(db, downloadIds.first());
    for (int port = 1; port <= kPorts; ++port) {
        m_panels->setPanel(port, PanelFarm::Panel());
        m_panels->panel(port).setMemory(counts);
        m_panels->fill(port, 7);
    }
    const auto original = written(1);

    OpcClient::OPCServer client;
    QVERIFY2(m_server->connect(client), qPrintable(m_server->errorString()));
    QVERIFY2(m_server->configure(client, kPorts, 3), qPrintable(m_server->errorString()));
    PortWatch watch;
    QVERIFY(watch.watch(client, kPorts));

    for (int i = 0; i < kPorts / 2; ++i) {
        insertDueJob(db, downloadIds.at(i), Direction::Download);
        insertDueJob(db, uploadIds.at(i), Direction::Upload);
    }
    QVERIFY2(waitForNoJobs(180000), qPrintable(diagnosis(watch)));
    QVERIFY(watch.waitForStatus(QStringLiteral("Off Line"), 60000));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);

    // Each job was dialled on some port, completed and logged, and the
    // monitor saw its call.
    QSet<int> ports;
    for (const QString &account : downloads + uploads) {
        const int port = portOf(account);
        QVERIFY2(port > 0, qPrintable(account));
        ports << port;
        const QStringList log = logRows(db, account);
        QVERIFY2(log.contains(QStringLiteral("Job completed")), qPrintable(account + u':' + log.join(u'|')));
        // What the monitor saw of the call.
        QVERIFY2(watch.history(port, QStringLiteral("Account_Number")).contains(account),
            qPrintable(QStringLiteral("com%1 showed no %2").arg(port).arg(account)));
        QVERIFY(watch.history(port, QStringLiteral("Call_Direction")).contains(QStringLiteral("Out")));
    }
    // The server's own record of every Status change: each completed call
    // ended with its database update, and every port is idle again. (The
    // monitor may never see these: they can be shorter than its update.)
    int completions = 0;
    const auto idle = [&](int port) {
        // A port that took no call has no change to record.
        const QStringList status = m_server->statuses(QStringLiteral("com%1").arg(port));
        return status.isEmpty() || status.last() == QLatin1String("Off Line");
    };
    for (int port = 1; port <= kPorts; ++port) {
        QVERIFY2(QTest::qWaitFor([&] { return idle(port); }, 60000),
            qPrintable(m_server->statuses(QStringLiteral("com%1").arg(port)).join(u'|')));
        const QStringList status = m_server->statuses(QStringLiteral("com%1").arg(port));
        for (qsizetype i = 0; i + 2 < status.size(); ++i) {
            if (status.at(i) == QLatin1String("Done")
                && status.at(i + 1) == QLatin1String("Updating DataBase")
                && status.at(i + 2) == QLatin1String("Job completed"))
                ++completions;
        }
        QCOMPARE(
            status.count(QStringLiteral("Job completed")), status.count(QStringLiteral("Updating DataBase")));
    }
    QCOMPARE(completions, int(downloads.size() + uploads.size()));
    // Every port's modem was made ready, and the calls were spread over the
    // ports.
    for (int port = 1; port <= kPorts; ++port)
        QVERIFY(m_panels->panel(port).modemCommands().contains(QStringLiteral("AT&F&D2S7=150S0=0%C0")));
    QVERIFY2(ports.size() > 1, qPrintable(diagnosis(watch)));

    // A port serves one call after another: an upload brings what its
    // panel held then, the first programming or, after a download on the
    // same panel, the downloaded account's. What only uploads read (the
    // buddies, the history, the modules' settings) stays the panel's own.
    const QStringList leftOut = notCarried() + uploadedOnly();
    const auto filledAccount = tables(db, downloadIds.first(), leftOut);
    const auto ownOf = [&](qint32 id) {
        const auto all = tables(db, id, notCarried());
        return QMap<QString, QStringList> { { QStringLiteral("tblBuddy"),
                                                all.value(QStringLiteral("tblBuddy")) },
            { QStringLiteral("tblHistoryBuffer"), all.value(QStringLiteral("tblHistoryBuffer")) } };
    };
    const auto panelsOwn = ownOf(uploadIds.first());
    // The panels' rings are full: as many events as the account counts.
    QCOMPARE(panelsOwn.value(QStringLiteral("tblHistoryBuffer")).size(),
        count(db, QStringLiteral("tblHistoryBuffer"), QStringLiteral("\"AccountId\" = ?"),
            { downloadIds.first() }));
    QList<qint32> fromFirst;
    for (qsizetype i = 0; i < uploads.size(); ++i) {
        const QStringList dialled = m_panels->panel(portOf(uploads.at(i))).dialledNumbers();
        const qsizetype at = dialled.indexOf(phoneOf(uploads.at(i)));
        bool afterDownload = false;
        for (const QString &d : std::as_const(downloads))
            afterDownload = afterDownload || dialled.mid(0, at).contains(phoneOf(d));
        for (const QString &table : movedTables())
            QVERIFY2(count(db, table, QStringLiteral("\"AccountId\" = ?"), { uploadIds.at(i) }) > 0,
                qPrintable(table));
        const QStringList own = differences(ownOf(uploadIds.at(i)), panelsOwn);
        QVERIFY2(own.isEmpty(), qPrintable(own.mid(0, 20).join(u'\n')));
        if (afterDownload) {
            const QStringList diff = differences(tables(db, uploadIds.at(i), leftOut), filledAccount);
            QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 20).join(u'\n')));
        } else {
            fromFirst << uploadIds.at(i);
            const QStringList diff = differences(
                tables(db, uploadIds.at(i), notCarried()), tables(db, fromFirst.first(), notCarried()));
            QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 20).join(u'\n')));
        }
    }
    // Every download left the same programming in its panel.
    const int downloadPort = portOf(downloads.first());
    const auto downloaded = written(downloadPort);
    QVERIFY(downloaded != original);
    for (const QString &account : std::as_const(downloads)) {
        const QStringList diff = differences(written(portOf(account)), downloaded);
        QVERIFY2(diff.isEmpty(), qPrintable(account + u' ' + diff.mid(0, 10).join(u'\n')));
    }

    // The proof that tables and panels hold the same programming: a panel
    // that a download filled, uploaded into a new account, gives the account
    // it came from; an account uploaded from the first panels, downloaded
    // into blank ones, gives the first panels.
    const PanelMemory filledPanel = m_panels->panel(downloadPort).memory();
    for (int port = 1; port <= kPorts; ++port)
        m_panels->panel(port).setMemory(filledPanel);
    const qint32 copyId = createEmpty(db, QStringLiteral("00003001"));
    insertDueJob(db, copyId, Direction::Upload);
    QVERIFY(waitForNoJobs(120000));
    const QStringList diff = differences(tables(db, copyId, leftOut), filledAccount);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.mid(0, 20).join(u'\n')));

    if (fromFirst.isEmpty())
        QSKIP("every upload came after a download on its port");
    for (int port = 1; port <= kPorts; ++port)
        m_panels->panel(port).setMemory(counts);
    const QList<int> before = dialledSoFar();
    insertDueJob(db, fromFirst.first(), Direction::Download);
    QVERIFY(waitForNoJobs(120000));
    const QString account = uploads.at(uploadIds.indexOf(fromFirst.first()));
    const int port = portOf(account, before);
    QVERIFY(port > 0);
    const QStringList back = differences(written(port), original);
    QVERIFY2(back.isEmpty(), qPrintable(back.mid(0, 10).join(u'\n')));
    QCOMPARE(count(db, QStringLiteral("tblCustomerLock")), 0);
}

QTEST_GUILESS_MAIN(tst_EightPorts)
#include "tst_EightPorts.moc"
