/*
 * Runs whole incoming calls from a simulated panel to the port and checks what they leave behind:
 * log rows, the job row, the account lock and some account values. Each test gets a fresh fixture
 * with one account, prepares the database and the panel's identity, and then lets callIn() ring
 * and wait. The results are read after callIn() has returned, when the port is idle again.
 * Preparation has to be finished before the ringing starts, because the call is handled while the
 * test waits.
 */
#include "EngineFixture.h"

class tst_CallIn : public QObject
{
    Q_OBJECT

    EngineFixture f;
    // The statement has no WHERE clause, so it changes each row of the defaults table. True is
    // stored as -1.
    void setLoadingDefaults(int defaultLoadType, int preference, bool autoCreation = false)
    {
        f.sql().exec(
            R"(UPDATE "tblLoadingSysDefaults" SET "DefaultLoadType" = ?, "LoadConfictPreference" = ?, )"
            R"("AllowAutoAccountCreation" = ?)",
            { defaultLoadType, preference, autoCreation ? -1 : 0 });
    }

    // The default type 13 and revision 5 match what the fixture stores for the account, so the
    // panel check passes unless a test asks for something else.
    void setIdentity(const QByteArray &account, int siteLoadRequest = 0, int type = 13, int revision = 5)
    {
        SimPanel::Identity identity;
        identity.panelType = uint8_t(type);
        identity.panelRevision = uint8_t(revision);
        identity.siteLoadRequest = uint8_t(siteLoadRequest);
        identity.accountNumber = account;
        f.sim->setIdentity(identity);
    }

    // Rings the port's line and waits until the call is over and the port
    // idle again.
    bool callIn()
    {
        f.sim->startRinging(1);
        // The port is already idle before the call is answered. Without waiting for the panel to
        // come online first, the wait below could succeed at once and the test would check an
        // untouched database.
        if (!QTest::qWaitFor([&] { return f.sim->isOnline(); }, 30000))
            return false;
        return QTest::qWaitFor(
            [&] {
                // The status text is checked too because the port shows "Off Line" once the call
                // has returned, later than the job is let go.
                return !f.sim->isOnline() && !f.port->isBusy() && f.status() == QLatin1String("Off Line");
            },
            60000);
    }

    // Counts a lock held by anyone, not just by this server.
    bool locked(qint32 account) { return f.count(QStringLiteral("tblCustomerLock"), account) > 0; }

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        EngineFixture::initTestCase();
    }

    // Runs for each data row too, so no row sees the jobs or locks of the one before. Log rows
    // from the setup itself are marked as old and do not show in newLogRows().
    void init() { QVERIFY(f.setUpWithAccount()); }

    void cleanup() { f.tearDown(); }

    void refusedCalls_data()
    {
        QTest::addColumn<QByteArray>("panelAccount");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("panelRevision");
        QTest::addColumn<bool>("hasJob");
        QTest::addColumn<int>("startsInSeconds");
        QTest::addColumn<bool>("earlyAllowed");
        QTest::addColumn<int>("defaultLoadType");
        // Expected rows have the form "account|text"; a blank stands before the bar when the call
        // was not matched to an account.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("jobKept");

        // The job belongs to 00001234, which this caller never names, so it must still be there
        // afterwards.
        QTest::newRow("account 00000000")
            << QByteArray("00000000") << "Dealer" << 5 << true << -60 << false << 0
            << QStringList { " |Account 00000000 called in.  Who is that? Job aborted.",
                   " |Connection terminated." }
            << true;
        // The test sets the auto creation column to -1 for this row as well, and the call is still
        // expected to be refused.
        QTest::newRow("unknown account, auto creation allowed")
            << QByteArray("00009999") << "Dealer" << 5 << true << -60 << false << 0
            << QStringList { " |Account # 00009999 does not exist.  Auto creation is disabled.",
                   " |Connection terminated." }
            << true;
        // Unlike the other refusals of an account with a job, this one removes the job.
        QTest::newRow("template folder")
            << QByteArray("00001234") << "template" << 5 << true << -60 << false << 0
            << QStringList { "00001234|Jobs may not be performed for accounts in Template Folder.",
                   "00001234|Job aborted." }
            << false;
        // The account is stored with revision 5 while the panel reports 6, which the log shows as
        // 1.5 and 1.6.
        QTest::newRow("other revision")
            << QByteArray("00001234") << "Dealer" << 6 << true << -60 << false << 0
            << QStringList { "00001234|Expected a Korvel Fire 250 1.5.  Panel is a Korvel Fire 250 1.6.",
                   "00001234|Connection terminated." }
            << true;
        // The job starts 3600 seconds from now and may not run early, so the call ends and the job
        // waits for its time.
        QTest::newRow("early call")
            << QByteArray("00001234") << "Dealer" << 5 << true << 3600 << false << 0
            << QStringList { "00001234|Panel called in early.  Early callin is not allowed.",
                   "00001234|Connection terminated." }
            << true;
        // The same start time with early calls allowed: the job runs to its end and its row is
        // deleted.
        QTest::newRow("early call allowed") << QByteArray("00001234") << "Dealer" << 5 << true << 3600 << true
                                            << 0 << QStringList { "00001234|Job completed" } << false;
        // No job row is added, so the final count of 0 means that none was left behind, not that
        // one was deleted.
        QTest::newRow("no job, no defaults")
            << QByteArray("00001234") << "Dealer" << 5 << false << 0 << false << 4
            << QStringList { "00001234|No job scheduled for account.", "00001234|Connection terminated." }
            << false;
    }

    void refusedCalls()
    {
        QFETCH(QByteArray, panelAccount);
        QFETCH(QString, folder);
        QFETCH(int, panelRevision);
        QFETCH(bool, hasJob);
        QFETCH(int, startsInSeconds);
        QFETCH(bool, earlyAllowed);
        QFETCH(int, defaultLoadType);
        QFETCH(QStringList, rows);
        QFETCH(bool, jobKept);
        // Setup puts the account in "Dealer"; the folder is changed before the call so that the
        // port finds the new one.
        f.sql().exec(R"(UPDATE "tblCustomer" SET "Folder" = ? WHERE "AccountId" = ?)",
            { folder, EngineFixture::kAccount });
        if (hasJob)
            f.addJob(EngineFixture::kAccount, 0, 0, QDateTime::currentDateTime().addSecs(startsInSeconds),
                earlyAllowed);
        setLoadingDefaults(defaultLoadType, 0, true);
        setIdentity(panelAccount, 0, 13, panelRevision);
        QVERIFY(callIn());

        QCOMPARE(f.newLogRows(), rows);
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), jobKept ? 1 : 0);
        // Completed or refused, a call must not leave the account locked.
        QVERIFY(!locked(EngineFixture::kAccount));
        QCOMPARE(f.tag(QStringLiteral("Account_Number")).toString(), QString());
    }

    void lockedAccountIsRefused()
    {
        f.addJob(EngineFixture::kAccount, 0);
        // Owner 3 differs from the fixture's server id 7, so the lock belongs to another process.
        f.sql().exec(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, 3))",
            { EngineFixture::kAccount });
        setIdentity("00001234");
        QVERIFY(callIn());

        QCOMPARE(f.newLogRows(),
            QStringList { "00001234|Panel called in while account was in use by another process." });
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
        // The refused call must leave the other owner's lock as it was, so the owner is compared
        // and not just the presence of a row.
        QCOMPARE(f.value(R"(SELECT "LockedBy" FROM "tblCustomerLock" WHERE "AccountId" = ?)",
                      { EngineFixture::kAccount })
                     .toInt(),
            3);
        // The panel's session is ended although the log has no "Connection terminated." row for
        // this case.
        QVERIFY(f.sim->sessionEnded());
    }

    void refusedAccessCodeKeepsTheJob()
    {
        f.addJob(EngineFixture::kAccount, 0);
        // The account stores the code 12345, so a panel that accepts just 99999 turns it down.
        f.sim->setAcceptedCodes({ "99999" });
        setIdentity("00001234");
        QVERIFY(callIn());

        QCOMPARE(f.newLogRows(),
            (QStringList {
                "00001234|Incorrect downloader access code.", "00001234|Connection terminated." }));
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
        QVERIFY(!locked(EngineFixture::kAccount));
    }

    void waitingJobIsCompleted()
    {
        // Each transfer mode of this job is 2, "don't transfer", so the call completes without
        // moving any group's data.
        f.addJob(EngineFixture::kAccount, 0);
        setIdentity("00001234");
        QVERIFY(callIn());

        QCOMPARE(f.newLogRows(), QStringList { "00001234|Job completed" });
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        QVERIFY(!locked(EngineFixture::kAccount));
        // After a completed call, the account's access code 12345 is also recorded as the code of
        // the last load.
        QCOMPARE(f.value(R"(SELECT "DLCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                      { EngineFixture::kAccount })
                     .toString(),
            QStringLiteral("12345"));
    }

    void jobFromTheDefaults_data()
    {
        QTest::addColumn<int>("defaultLoadType");
        QTest::addColumn<int>("siteLoadRequest");
        QTest::addColumn<int>("preference");
        QTest::addColumn<QStringList>("rows");
        // User specified: the defaults row's modes (all "don't transfer" here).
        QTest::newRow("user specified") << 3 << 0 << 0 << QStringList { "00001234|Job completed" };
        // An upload job against a panel that asks for a download, preference
        // "abort load".
        QTest::newRow("conflict aborts the load")
            << 1 << 1 << 0
            << QStringList { "00001234|Site and downloader are specifying different load types.",
                   "00001234|Connection terminated." };
    }

    void jobFromTheDefaults()
    {
        QFETCH(int, defaultLoadType);
        QFETCH(int, siteLoadRequest);
        QFETCH(int, preference);
        QFETCH(QStringList, rows);
        // Sets the modes in the defaults table, not in tblJob, because no job exists yet; the call
        // has to make one from these defaults.
        for (const QString &column : EngineFixture::transferModeColumns())
            f.sql().exec(QStringLiteral(R"(UPDATE "tblJobDefaults" SET "%1" = 2)").arg(column));
        setLoadingDefaults(defaultLoadType, preference);
        setIdentity("00001234", siteLoadRequest);
        QVERIFY(callIn());

        const QStringList written = f.newLogRows();
        // The rows are joined into the failure message so that a mismatch shows what was really
        // logged.
        QVERIFY2(written == rows, qPrintable(written.join(QLatin1Char('\n'))));
        // The job lived for the call only.
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        QVERIFY(!locked(EngineFixture::kAccount));
        // The last expected row tells whether the load ran. AccessCodeCount should then be 64,
        // while an aborted load leaves it at 0.
        const bool completed = rows.last().endsWith(QLatin1String("Job completed"));
        QCOMPARE(f.value(R"(SELECT "AccessCodeCount" FROM "tblSystem" WHERE "AccountId" = ?)",
                      { EngineFixture::kAccount })
                     .toInt(),
            completed ? 64 : 0);
    }
};

QTEST_MAIN(tst_CallIn)
#include "tst_CallIn.moc"
