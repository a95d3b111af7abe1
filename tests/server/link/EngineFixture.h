#pragma once

#include "FrameCapture.h"
#include "PortItems.h"
#include "platform/db/RecordSet.h"
#include "server/core/CDoc.h"
#include "server/core/OKorvelServerTag.h"
#include "server/core/OTagGroup.h"
#include "server/core/TagValueLock.h"
#include "server/groups/GroupsSetup.h"
#include "server/link/JobSession.h"
#include "server/link/LogWriter.h"
#include "server/link/OPort.h"
#include "support/FastClock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <memory>

// A server port with its items and the job session, a panel simulator on a
// pseudo-terminal behind it, a fresh database of the test dialect, the
// server's document connection and the log writer: what every job-engine
// test starts from.
class EngineFixture
{
public:
    static constexpr qint16 kServerId = 7;
    static constexpr qint32 kAccount = 501;

    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<CDoc> doc;
    std::unique_ptr<LogWriter> log;
    std::unique_ptr<PanelSimulator> sim;
    std::shared_ptr<OPort> port;
    std::shared_ptr<OTagGroup> group;
    FastClock clock;

    static void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QDir::tempPath() + QStringLiteral("/korvel-jobengine-settings-")
                + QString::number(QCoreApplication::applicationPid()));
        Groups::install();
    }

    bool setUp()
    {
        home = std::make_unique<TestHome>();
        db = std::make_unique<TestDatabase>(*home, TestDatabase::Content::Schema);
        doc = std::make_unique<CDoc>();
        if (!doc->openDatabase())
            return false;
        CDoc::setServerId(kServerId);
        log = std::make_unique<LogWriter>();
        PortLog::setInstance(log.get());
        sim = std::make_unique<PanelSimulator>();
        if (!sim->start())
            return false;
        QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"))
            .setValue(QStringLiteral("Ports/com1"), sim->devicePath());
        port = std::make_shared<OPort>(QStringLiteral("com1"));
        group = std::make_shared<OTagGroup>(QStringLiteral("com1"));
        for (const OKorvelServerTag::Kind kind : OKorvelServerTag::portItemKinds())
            group->insertTag(OKorvelServerTag::create(kind, OKorvelServerTag::portItemName(kind)));
        port->setTagGroup(group);
        port->setSession(std::make_unique<JobSession>());
        port->setClock(&clock);
        port->modem().setGuardTime(250);
        return port->open();
    }

    // setUp() with the account kAccount (number 00001234) and the log rows
    // so far marked as old.
    bool setUpWithAccount()
    {
        if (!setUp())
            return false;
        addAccount(kAccount, QStringLiteral("00001234"));
        m_logMark = logRows();
        return true;
    }

    void tearDown()
    {
        port.reset();
        if (sim)
            FrameCapture::log(*sim, QStringLiteral("com1"));
        sim.reset();
        PortLog::setInstance(nullptr);
        log.reset();
        doc.reset();
        CDoc::setServerId(0);
        db.reset();
        home.reset();
        group.reset();
    }

    // --- items ---------------------------------------------------------------

    void setTag(const QString &name, const QVariant &value) { PortItems::set(*group, name, value); }
    QVariant tag(const QString &name) const { return PortItems::value(*group, name); }
    QString status() const { return tag(QStringLiteral("Status")).toString(); }

    // --- database ------------------------------------------------------------

    DbConnection &sql() { return db->connection(); }

    void addAccount(qint32 id, const QString &number, const QString &folder = QStringLiteral("Dealer"),
        int type = 13, int revision = 5)
    {
        sql().exec(QStringLiteral(
                       R"(INSERT INTO "tblCustomer" ("AccountId", "DownloaderAccountNumber", "Folder", )"
                       R"("PanelType", "PanelRevision", "PanelPhoneNumberLine1") VALUES (?, ?, ?, ?, ?, ?))"),
            { id, number, folder, type, revision, QStringLiteral("5551234") });
        sql().exec(QStringLiteral(
                       R"(INSERT INTO "tblSystem" ("AccountId", "DownLoaderAccessCode", "AccessCodeLength") )"
                       R"(VALUES (?, ?, ?))"),
            { id, QStringLiteral("12345"), 4 });
    }

    // A job whose every transfer mode is "don't transfer".
    void addJob(qint32 id, int connectionType = 1, int permanent = 0, const QDateTime &start = {},
        bool earlyCallIn = false)
    {
        const QDateTime now = QDateTime::currentDateTime();
        sql().exec(
            QStringLiteral(R"(INSERT INTO "tblJob" ("AccountId", "StartTime", "StopTime", "ConnectionType", )"
                           R"("LoadType", "AllowEarlyCallin", "PermaJobLoadType", "ClearEventBuffer") )"
                           R"(VALUES (?, ?, ?, ?, 2, ?, ?, 0))"),
            { id, start.isValid() ? start : now.addSecs(-60), now.addDays(1), connectionType,
                earlyCallIn ? -1 : 0, permanent });
        for (const QString &column : transferModeColumns())
            sql().exec(
                QStringLiteral(R"(UPDATE "tblJob" SET "%1" = 2 WHERE "AccountId" = ?)").arg(column), { id });
    }

    static QStringList transferModeColumns()
    {
        return { "PanelTransferMode", "PartitionTransferMode", "EventMaskTransferMode",
            "AlarmPriorityTransferMode", "SensorTransferMode", "AccessCodeTransferMode", "PhoneTransferMode",
            "HistoryTransferMode", "AccessoryTransferMode", "FixedOutputsTransferMode",
            "ProgramOutputTransferMode", "ProgramAuthorityTransferMode", "HolidayTransferMode",
            "MenuOutputTransferMode", "ActionTransferMode", "ScheduleTransferMode", "LEDTransferMode",
            "ProgramGroupTransferMode" };
    }

    QVariant value(const QString &sqlText, const QVariantList &params = {})
    {
        return sql().scalar(sqlText, params);
    }

    int count(const QString &table, qint32 account)
    {
        return value(
            QStringLiteral(R"(SELECT COUNT(*) FROM "%1" WHERE "AccountId" = ?)").arg(table), { account })
            .toInt();
    }

    QVariant job(const QString &column, qint32 account = kAccount)
    {
        return value(
            QStringLiteral(R"(SELECT "%1" FROM "tblJob" WHERE "AccountId" = ?)").arg(column), { account });
    }

    // The log rows written so far: "account|text", in order.
    QStringList logRows()
    {
        log->flush();
        QStringList rows;
        QSqlQuery q = sql().exec(QStringLiteral(
            R"(SELECT "DownloaderAccountNumber", "Description", "ProcessId" FROM "tblLog" ORDER BY "Id")"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return rows;
    }

    // The log rows written since setUpWithAccount().
    QStringList newLogRows() { return logRows().mid(m_logMark.size()); }

    // --- calls ----------------------------------------------------------------

    // Hands the account's job to the port as the scheduler does (lock row,
    // busy flag, job flag) and waits until the port has let it go.
    bool runCallOut(qint32 account = kAccount) { return startCallOut(account) && waitIdle(); }

    // Hands the account's job to the port as the scheduler does and returns
    // at once; false when the port was busy.
    bool startCallOut(qint32 account = kAccount)
    {
        sql().exec(QStringLiteral(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, ?))"),
            { account, int(kServerId) });
        if (!port->takeBusy())
            return false;
        port->assignJob(quint32(account));
        return true;
    }

    // The job is let go before the call's last Status text and log row; the
    // port thread shows "Off Line" once the call has returned.
    bool waitIdle(int milliseconds = 60000)
    {
        return QTest::qWaitFor(
            [&] {
                return !port->context().hasJob() && !port->isBusy() && status() == QLatin1String("Off Line");
            },
            milliseconds);
    }

private:
    QStringList m_logMark;
};
