#include "server/core/CDoc.h"
#include "server/core/ClientWrite.h"
#include "server/core/ODevice.h"
#include "server/core/OKorvelServerTag.h"
#include "server/core/TagValueLock.h"
#include "server/link/JobScheduler.h"
#include "server/link/JobSession.h"
#include "server/link/OPort.h"
#include "support/FastClock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QProcess>
#include <QtTest>
#include <memory>

namespace
{
constexpr qint32 kAccount = 501;

// One KorvelServer process as a computer of its own would run it: its own
// program folder (panels.udl naming the shared database, KorvelServer.kvs
// with port com1 and its Server_ID), its own settings (com1 on its own
// panel simulator) and its own session bus.
class ServerProcess
{
public:
    ServerProcess(const QString &folder, qint16 serverId, const ConnectionInfo &database)
        : m_folder(folder)
        , m_serverId(serverId)
    {
        QDir().mkpath(m_folder);
        writeUdlFile(m_folder + QStringLiteral("/panels.udl"), database.toConnectionString());
    }

    ~ServerProcess() { stop(); }

    PanelSimulator sim;

    // Writes the server's document with the document class itself.
    bool writeDocument()
    {
        const QByteArray previous = qgetenv("KORVEL_HOME");
        qputenv("KORVEL_HOME", m_folder.toLocal8Bit());
        bool ok = false;
        {
            CDoc doc;
            ok = doc.onNewDocument();
            const auto write
                = [&](const QString &item, const QVariant &value) { return clientWrite(doc, item, value); };
            ok = ok
                && write(QStringLiteral("Comm_Ports.Comm_Port_Settings"),
                    QStringLiteral("Communications port = com1"));
            ok = ok && write(QStringLiteral("Comm_Ports.Server_ID"), QVariant::fromValue<qint16>(m_serverId));
        }
        CDoc::setServerId(0);
        qputenv("KORVEL_HOME", previous);
        QSettings settings(m_folder + QStringLiteral("/config/Orv/KorvelServer.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Ports/com1"), sim.devicePath());
        settings.sync();
        return ok;
    }

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_folder + QStringLiteral("/data"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString address = QStringLiteral("unix:path=") + m_folder + QStringLiteral("/bus");
        m_bus.setProcessEnvironment(env);
        m_bus.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + address,
                QStringLiteral("--print-address=1") });
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
            return false;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("KORVEL_HOME"), m_folder);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral(KORVEL_SERVER_EXE), {});
        return m_server.waitForStarted();
    }

    bool isRunning() const { return m_server.state() == QProcess::Running; }

    void stop()
    {
        if (m_server.state() == QProcess::Running) {
            m_server.terminate();
            if (!m_server.waitForFinished(30000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
        if (m_bus.state() == QProcess::Running) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
    }

    qint16 serverId() const { return m_serverId; }

private:
    QString m_folder;
    qint16 m_serverId;
    QProcess m_bus;
    QProcess m_server;
};
} // namespace

class tst_JobScheduler : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;

    DbConnection &sql() { return m_db->connection(); }

    int count(const QString &sqlText, const QVariantList &params = {})
    {
        return sql().scalar(sqlText, params).toInt();
    }

    void addDueJob(qint32 account)
    {
        const QDateTime now = QDateTime::currentDateTime();
        sql().exec(
            R"(INSERT INTO "tblJob" ("AccountId", "StartTime", "StopTime", "ConnectionType", "LoadType", )"
            R"("AllowEarlyCallin", "PermaJobLoadType", "ClearEventBuffer") VALUES (?, ?, ?, 1, 2, 0, 0, 0))",
            { account, now.addSecs(-60), now.addDays(1) });
        for (const char *column : { "PanelTransferMode", "PartitionTransferMode", "EventMaskTransferMode",
                 "AlarmPriorityTransferMode", "SensorTransferMode", "AccessCodeTransferMode",
                 "PhoneTransferMode", "HistoryTransferMode", "AccessoryTransferMode",
                 "FixedOutputsTransferMode", "ProgramOutputTransferMode", "ProgramAuthorityTransferMode",
                 "HolidayTransferMode", "MenuOutputTransferMode", "ActionTransferMode",
                 "ScheduleTransferMode", "LEDTransferMode", "ProgramGroupTransferMode" })
            sql().exec(QStringLiteral(R"(UPDATE "tblJob" SET "%1" = 2 WHERE "AccountId" = ?)")
                           .arg(QLatin1String(column)),
                { account });
    }

    void holdLockTableWhileBothSelect()
    {
        DbConnection blocker = m_db->openConnection();
        blocker.beginTransaction();
        if (blocker.dialect() == Dialect::PostgreSQL) {
            blocker.exec(R"(LOCK TABLE "tblCustomerLock" IN EXCLUSIVE MODE)");
            // Both schedulers wait on their lock inserts (unless one took the
            // job before the table was held).
            [[maybe_unused]] const bool bothWait = QTest::qWaitFor(
                [&] {
                    return count(R"(SELECT COUNT(*) FROM pg_stat_activity WHERE "wait_event_type" = 'Lock' )"
                                 R"(AND "datname" = current_database())")
                        >= 2;
                },
                1800);
        } else {
            // SQLite shows no waiting statements: the hold outlasts one
            // scheduler cycle and stays within the lock wait of the inserts.
            QTest::qWait(1300);
        }
        blocker.rollback();
    }

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QDir::tempPath() + QStringLiteral("/korvel-scheduler-settings-")
                + QString::number(QCoreApplication::applicationPid()));
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        sql().exec(
            R"(INSERT INTO "tblCustomer" ("AccountId", "DownloaderAccountNumber", "Folder", "PanelType", )"
            R"("PanelRevision", "PanelPhoneNumberLine1") VALUES (?, '00001234', 'Dealer', 13, 5, '5551234'))",
            { kAccount });
        sql().exec(R"(INSERT INTO "tblSystem" ("AccountId", "DownLoaderAccessCode", "AccessCodeLength") )"
                   R"(VALUES (?, '12345', 4))",
            { kAccount });
    }

    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    // Two servers on one database, one due job at a time: exactly one of
    // them runs each job, and the other frees its port for the next.
    void twoServersRunEachJobOnce()
    {
        ServerProcess low(m_home->filePath(QStringLiteral("server3")), 3, m_db->info());
        ServerProcess high(m_home->filePath(QStringLiteral("server5")), 5, m_db->info());
        QVERIFY(low.sim.start());
        QVERIFY(high.sim.start());
        QVERIFY(low.writeDocument());
        QVERIFY(high.writeDocument());
        // A stale lock of the low server from an earlier run, cleared at its start.
        sql().exec(
            R"(INSERT INTO "tblCustomer" ("AccountId", "DownloaderAccountNumber", "PanelType", "PanelRevision") )"
            R"(VALUES (502, '00000502', 13, 5))");
        sql().exec(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (502, 3))");
        QVERIFY(low.start());
        QVERIFY(high.start());
        QVERIFY(
            QTest::qWaitFor([&] { return count(R"(SELECT COUNT(*) FROM "tblCustomerLock")") == 0; }, 30000));
        // Both ports are up before the first job is due.
        QVERIFY(QTest::qWaitFor(
            [&] { return !low.sim.modemCommands().isEmpty() && !high.sim.modemCommands().isEmpty(); },
            30000));

        // Every other round holds the lock table while the job is due, so
        // that both schedulers select it and contest the lock when it is let go.
        constexpr int kRounds = 10;
        for (int round = 1; round <= kRounds; ++round) {
            addDueJob(kAccount);
            if (round % 2 == 0)
                holdLockTableWhileBothSelect();
            QVERIFY2(
                QTest::qWaitFor(
                    [&] {
                        return count(R"(SELECT COUNT(*) FROM "tblJob")") == 0
                            && count(R"(SELECT COUNT(*) FROM "tblCustomerLock")") == 0
                            && count(R"(SELECT COUNT(*) FROM "tblLog" WHERE "Description" = 'Job completed')")
                            == round;
                    },
                    60000),
                qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(low.sim.dialledNumbers().size() + high.sim.dialledNumbers().size(), round);
            QVERIFY(low.isRunning() && high.isRunning());
        }
        // Each completion is logged by the server that ran the job.
        const int byLow = count(
            R"(SELECT COUNT(*) FROM "tblLog" WHERE "Description" = 'Job completed' AND "ProcessId" = 3)");
        const int byHigh = count(
            R"(SELECT COUNT(*) FROM "tblLog" WHERE "Description" = 'Job completed' AND "ProcessId" = 5)");
        QCOMPARE(byLow, int(low.sim.dialledNumbers().size()));
        QCOMPARE(byHigh, int(high.sim.dialledNumbers().size()));
        low.stop();
        high.stop();
    }

    // A lock held by the downloader keeps the job from being dialled until it
    // is gone; a job past its stop time is deleted with its log row.
    void lockedAndExpiredJobs()
    {
        ServerProcess server(m_home->filePath(QStringLiteral("server4")), 4, m_db->info());
        QVERIFY(server.sim.start());
        QVERIFY(server.writeDocument());
        sql().exec(
            R"(INSERT INTO "tblCustomer" ("AccountId", "DownloaderAccountNumber", "PanelType", "PanelRevision") )"
            R"(VALUES (503, '00000503', 13, 5))");
        const QDateTime now = QDateTime::currentDateTime();
        sql().exec(
            R"(INSERT INTO "tblJob" ("AccountId", "StartTime", "StopTime", "ConnectionType", "LoadType") )"
            R"(VALUES (503, ?, ?, 0, 0))",
            { now.addDays(-2), now.addSecs(-5) });
        addDueJob(kAccount);
        sql().exec(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, 1))", { kAccount });
        QVERIFY(server.start());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return count(
                           R"(SELECT COUNT(*) FROM "tblLog" WHERE "Description" = 'Past Job Stop Time. Job Deleted' )"
                           R"(AND "DownloaderAccountNumber" = '00000503')")
                    == 1;
            },
            30000));
        QCOMPARE(count(R"(SELECT COUNT(*) FROM "tblJob" WHERE "AccountId" = 503)"), 0);
        QVERIFY(server.sim.dialledNumbers().isEmpty());
        QCOMPARE(count(R"(SELECT COUNT(*) FROM "tblJob" WHERE "AccountId" = ?)", { kAccount }), 1);

        sql().exec(R"(DELETE FROM "tblCustomerLock" WHERE "AccountId" = ?)", { kAccount });
        QVERIFY(QTest::qWaitFor([&] { return count(R"(SELECT COUNT(*) FROM "tblJob")") == 0; }, 60000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return count(R"(SELECT COUNT(*) FROM "tblLog" WHERE "Description" = 'Job completed')") == 1;
            },
            30000));
        QCOMPARE(server.sim.dialledNumbers(), QStringList { QStringLiteral("5551234") });
        server.stop();
    }

    // A server stopped while it opens its ports, whose modems do not answer:
    // the port being opened finishes, the ports after it are not touched.
    void shutdownDuringStartUpStopsOpeningPorts()
    {
        constexpr int kPorts = 5;
        std::vector<std::unique_ptr<PanelSimulator>> sims;
        QSettings settings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
        for (int i = 0; i < kPorts; ++i) {
            sims.push_back(std::make_unique<PanelSimulator>());
            QVERIFY(sims.back()->start());
            sims.back()->setModemResponding(false);
            settings.setValue(QStringLiteral("Ports/com%1").arg(i + 1), sims.back()->devicePath());
        }
        settings.sync();
        {
            // The document with its ports, written by plain ports that open
            // nothing.
            CDoc doc;
            QVERIFY(doc.onNewDocument());
            for (int i = 1; i <= kPorts; ++i)
                QVERIFY(clientWrite(doc, QStringLiteral("Comm_Ports.Comm_Port_Settings"),
                    QStringLiteral("Communications port = com%1").arg(i)));
        }
        FastClock clock;
        ODevice::setPortFactory([&clock](const QString &name) -> PortPtr {
            auto port = std::make_shared<OPort>(name);
            port->setSession(std::make_unique<JobSession>());
            port->setClock(&clock);
            port->modem().setResponseTimeout(300);
            return port;
        });
        CDoc::setSchedulerFactory([] { return std::make_unique<JobScheduler>(); });
        auto doc = std::make_unique<CDoc>();
        QVERIFY(doc->onOpenDocument(CDoc::documentPath()));
        QCOMPARE(doc->ports().size(), kPorts);
        QVERIFY(QTest::qWaitFor([&] { return !sims.front()->modemCommands().isEmpty(); }, 30000));
        doc.reset();
        ODevice::setPortFactory({});
        CDoc::setSchedulerFactory(nullptr);

        int touched = 0;
        for (const auto &sim : sims)
            touched += sim->modemCommands().isEmpty() ? 0 : 1;
        // The first port, and at most the next one if the shutdown came
        // between the two.
        QVERIFY2(touched <= 2, qPrintable(QString::number(touched)));
        QVERIFY(sims.back()->modemCommands().isEmpty());
    }
};

QTEST_MAIN(tst_JobScheduler)
#include "tst_JobScheduler.moc"
