/*
 * Drives a port through whole call-outs against a simulated panel and a test database, then checks
 * what is left behind: the job row, the customer lock, the new log rows, the columns of tblSystem
 * and the state of the line. A test adds a job, shapes the panel's or the database's behaviour,
 * starts the call and waits until the port is idle before it compares. The port works while the
 * test thread watches, so mid-call cases rely on the status text, tags, a slower clock or a hook
 * in the job's completion to act at the right moment. The fixture is shared by the tests but set
 * up afresh for each data row, and whatever a test hands to the port must outlive the call.
 */
#include "EngineFixture.h"
#include "QuickRetryTransfers.h"
#include "platform/db/DbError.h"
#include "server/link/LinkTimeouts.h"

#include <QSemaphore>

// Lets a CompletionStage travel through the QVariant based test table of
// completionCommitsWithTheData. It has to stand at global scope and before the first addColumn or
// QFETCH of the type.
Q_DECLARE_METATYPE(JobCompletion::CompletionStage)

class tst_CallOut : public QObject
{
    Q_OBJECT

    EngineFixture f;

    // Starts the call-out of the account's job to a panel that does not
    // answer, on the given clock, and waits until the first dial is shown.
    bool startSilentDial(FastClock &clock)
    {
        // The job, the silent panel and the clock must all be in place before the call starts,
        // since the port may dial at once.
        f.addJob(EngineFixture::kAccount);
        f.sim->setDialAnswer(PanelSimulator::DialAnswer::Silence);
        // The port keeps using the caller's clock after this function returns. The caller must
        // keep it alive until the port is idle and then put the fixture's clock back.
        f.port->setClock(&clock);
        // If the call cannot be started, the wait is skipped and the result is false. A true
        // result means that the status is shown, not yet that the modem has received the number.
        return f.startCallOut()
            && QTest::qWaitFor([&] { return f.status().startsWith(QLatin1String("Dialing ")); }, 30000);
    }

    // Counts lock rows of the main account whoever holds them, so a row left under another
    // server's id would show up as well. A second account needs its own count.
    bool lockHeld() { return f.count(QStringLiteral("tblCustomerLock"), EngineFixture::kAccount) > 0; }

private slots:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        EngineFixture::initTestCase();
    }

    // QtTest runs this before each test function and each data row, so a job, fault or panel
    // identity set by one row is not meant to reach the next.
    void init() { QVERIFY(f.setUpWithAccount()); }

    void cleanup()
    {
        // Runs after failed checks too. lockedDatabaseDuringTheUpdate installs quickly retrying
        // transfers, so the usual groups are installed again here, whichever test has just ended.
        Groups::install();
        f.tearDown();
    }

    void fullCallOutCompletesTheJob()
    {
        f.addJob(EngineFixture::kAccount);
        // Element 0x11, 0x6B is the one accessAndDealerCodes fills with the panel's dealer code.
        // Empty bytes make this a panel without one, which is why DealerCodeLastLoad is expected
        // to be null below.
        f.sim->setElement({ 0x11, 0x6B, {} }, QByteArray());
        QVERIFY(f.runCallOut());

        QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Job completed") });
        QCOMPARE(f.status(), QStringLiteral("Off Line"));
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        QVERIFY(!lockHeld());
        // Two separate facts: the session was closed in the protocol, and the line was then
        // dropped. A port that merely hung up would pass the second check but not this one.
        QVERIFY(f.sim->sessionEnded());
        QVERIFY(!f.sim->isOnline());
        // The accepted code, the cleared dealer code and the panel's counts
        // were written with the job's completion.
        QCOMPARE(f.value(R"(SELECT "DLCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                      { EngineFixture::kAccount })
                     .toString(),
            QStringLiteral("12345"));
        // Asks for null rather than comparing strings, because toString would turn a null and an
        // empty text into the same value.
        QVERIFY(f.value(R"(SELECT "DealerCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                     { EngineFixture::kAccount })
                    .isNull());
        QCOMPARE(f.value(R"(SELECT "AccessCodeCount" FROM "tblSystem" WHERE "AccountId" = ?)",
                      { EngineFixture::kAccount })
                     .toInt(),
            64);
        QCOMPARE(f.value(R"(SELECT "BuddyCount" FROM "tblSystem" WHERE "AccountId" = ?)",
                      { EngineFixture::kAccount })
                     .toInt(),
            16);
        // The call's data is read after the port went idle, so the limits and buffer sizes must
        // survive the hang-up.
        QCOMPARE(f.port->call().limits.word(PanelLimits::AccessCodeLength), quint16(4));
        QCOMPARE(f.port->call().bufferSizeA, 256);
    }

    void permanentJobIsRewritten_data()
    {
        QTest::addColumn<int>("permanent");
        QTest::addColumn<int>("loadType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("history");
        // The numbers are the values expected after completion. Kind 1 leaves load type 0 and the
        // transfer modes at 0; kind 2 leaves load type 1, the modes at 1 and the history mode at
        // 2.
        QTest::newRow("upload") << 1 << 0 << 0 << 0;
        QTest::newRow("download") << 2 << 1 << 1 << 2;
    }

    void permanentJobIsRewritten()
    {
        QFETCH(int, permanent);
        QFETCH(int, loadType);
        QFETCH(int, mode);
        QFETCH(int, history);
        f.addJob(EngineFixture::kAccount, 1, permanent);
        // Gives two columns values that tell a rewrite from no rewrite. In the upload row the
        // other modes become 0, so a LEDTransferMode still at 1 proves that it was left alone;
        // ClearEventBuffer must go from -1 to 0.
        f.sql().exec(
            R"(UPDATE "tblJob" SET "LEDTransferMode" = 1, "ClearEventBuffer" = -1 WHERE "AccountId" = ?)",
            { EngineFixture::kAccount });
        // Read before the call, because the same row is rewritten by the completion and its stop
        // time must come through unchanged.
        const QVariant stop = f.job(QStringLiteral("StopTime"));
        QVERIFY(f.runCallOut());

        QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Job completed") });
        QCOMPARE(f.job(QStringLiteral("ConnectionType")).toInt(), 0);
        QCOMPARE(f.job(QStringLiteral("LoadType")).toInt(), loadType);
        // Walks the fixture's list of mode columns, so a column added there is checked here too
        // and must follow the common mode unless it gets a branch of its own.
        for (const QString &column : EngineFixture::transferModeColumns()) {
            if (column == QLatin1String("LEDTransferMode"))
                QCOMPARE(f.job(column).toInt(), 1);
            else if (column == QLatin1String("HistoryTransferMode"))
                QCOMPARE(f.job(column).toInt(), history);
            else
                QCOMPARE(f.job(column).toInt(), mode);
        }
        QCOMPARE(f.job(QStringLiteral("ClearEventBuffer")).toInt(), 0);
        QCOMPARE(f.job(QStringLiteral("PermaJobLoadType")).toInt(), permanent);
        QCOMPARE(f.job(QStringLiteral("StopTime")), stop);
        QVERIFY(!lockHeld());
    }

    void portStaysBusyUntilTheCompletionEnds_data()
    {
        QTest::addColumn<bool>("commitFails");
        QTest::newRow("committed") << false;
        QTest::newRow("rolled back") << true;
    }

    // A scheduler with a second due job takes the first idle port; while the
    // completion's transaction is still open the port must not look idle.
    void portStaysBusyUntilTheCompletionEnds()
    {
        QFETCH(bool, commitFails);
        constexpr qint32 kSecond = 502;
        f.addAccount(kSecond, QStringLiteral("00005678"));
        f.addJob(EngineFixture::kAccount);
        f.addJob(kSecond);
        // The hook runs while the port completes the job, not in step with the test thread, hence
        // atomics for whatever it reports back.
        std::atomic<int> hookRuns { 0 };
        std::atomic<bool> claimed { false };
        std::atomic<bool> jobFlagInWindow { false };
        f.port->jobCompletion().setCompletionHook([&](JobCompletion::CompletionStage stage) {
            if (stage != JobCompletion::CompletionStage::BeforeCommit)
                return;
            ++hookRuns;
            // Sampled inside the hook because the answer is different later: once the completion
            // is over the port has no job any more.
            jobFlagInWindow = f.port->context().hasJob();
            // What the scheduler's FindIdlePort does, at the worst moment.
            if (f.port->takeBusy()) {
                // takeBusy returning true means that the port had been free. The claim is noted
                // and undone at once, so that the rest of the run goes on as usual and the failure
                // is reported by the check below.
                claimed = true;
                f.port->setBusy(false);
            }
            // Throwing just before the commit stands in for a commit that fails, so the completion
            // has to take its rollback path with its statements already executed.
            if (commitFails)
                throw DbError(DbErrorClass::Other, QStringLiteral("the commit fails"));
        });
        QVERIFY(f.runCallOut());
        // The hook refers to locals of this function and must be gone before they are. Removing it
        // here also keeps it out of the second account's call.
        f.port->jobCompletion().setCompletionHook({});

        // One run in both rows: a failed commit does not make the port try the completion again
        // within the same call.
        QCOMPARE(hookRuns.load(), 1);
        QVERIFY2(!claimed, "the port was free while its own job was being completed");
        QVERIFY(jobFlagInWindow);
        QVERIFY(!lockHeld());
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), commitFails ? 1 : 0);
        // The completion's log row was written in the transaction that failed,
        // and went with it.
        QCOMPARE(f.newLogRows().contains(QStringLiteral("00001234|Job completed")), !commitFails);
        // The port takes the next account and gives that one's lock back too.
        QVERIFY(f.runCallOut(kSecond));
        // Shows that the port is usable after a rollback as well. The first account's lock is
        // checked once more below, since the second call must not bring it back.
        QCOMPARE(f.count(QStringLiteral("tblCustomerLock"), kSecond), 0);
        QCOMPARE(f.count(QStringLiteral("tblJob"), kSecond), 0);
        QVERIFY(!lockHeld());
    }

    void completionCommitsWithTheData_data()
    {
        QTest::addColumn<JobCompletion::CompletionStage>("stage");
        QTest::addColumn<int>("permanent");
        QTest::newRow("one-time, before the commit") << JobCompletion::CompletionStage::BeforeCommit << 0;
        QTest::newRow("one-time, after the commit") << JobCompletion::CompletionStage::AfterCommit << 0;
        QTest::newRow("permanent, before the commit") << JobCompletion::CompletionStage::BeforeCommit << 1;
        QTest::newRow("permanent, after the commit") << JobCompletion::CompletionStage::AfterCommit << 1;
    }

    // Where a kill of the server may fall: before the commit nothing of the
    // call is in (the job and its lock stay, the job is dialled again after
    // a restart); after it the data, the job's change, the freed lock and
    // the "Job completed" row are in together.
    void completionCommitsWithTheData()
    {
        QFETCH(JobCompletion::CompletionStage, stage);
        QFETCH(int, permanent);
        f.addJob(EngineFixture::kAccount, 1, permanent);
        std::atomic<bool> held { false };
        QSemaphore release;
        // Parks the completion at the chosen stage. The test thread then reads the database
        // through its own connection and sees just what a restarted server would find.
        f.port->jobCompletion().setCompletionHook([&](JobCompletion::CompletionStage now) {
            if (now != stage)
                return;
            held = true;
            // The wait is limited to a minute, so a test thread that never releases it cannot
            // block the port for good.
            release.tryAcquire(1, 60000);
        });
        QVERIFY(f.startCallOut());
        const bool reached = QTest::qWaitFor([&] { return held.load(); }, 60000);
        const bool committed = stage == JobCompletion::CompletionStage::AfterCommit;
        // Everything about the window is copied into locals first and compared later. A failing
        // check leaves the function, which must not happen while the hook still waits on the local
        // semaphore.
        const QStringList rowsInWindow = reached ? f.newLogRows() : QStringList();
        const int jobsInWindow = f.count(QStringLiteral("tblJob"), EngineFixture::kAccount);
        const QVariant connectionType = f.job(QStringLiteral("ConnectionType"));
        const bool lockInWindow = lockHeld();
        const QString codeInWindow
            = f.value(R"(SELECT "DLCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                   { EngineFixture::kAccount })
                  .toString();
        // Holds for both stages: even after the commit the port counts as busy and keeps its job
        // until the completion has returned.
        const bool busyInWindow = f.port->isBusy() && f.port->context().hasJob();
        release.release();
        // Checked only after the release, so that even a hook that arrives late finds the
        // semaphore open.
        QVERIFY(reached);
        QVERIFY(f.waitIdle());
        f.port->jobCompletion().setCompletionHook({});

        QCOMPARE(rowsInWindow,
            committed ? QStringList { QStringLiteral("00001234|Job completed") } : QStringList());
        QVERIFY(busyInWindow);
        QCOMPARE(codeInWindow, committed ? QStringLiteral("12345") : QString());
        QCOMPARE(lockInWindow, !committed);
        // A one-time job's row vanishes with the commit, so its presence is the sign. A permanent
        // job's row stays either way, and the sign is its ConnectionType going from 1 to 0.
        if (permanent == 0) {
            QCOMPARE(jobsInWindow, committed ? 0 : 1);
        } else {
            QCOMPARE(jobsInWindow, 1);
            QCOMPARE(connectionType.toInt(), committed ? 0 : 1);
        }
        // Once the window closes, the completion is logged once.
        QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Job completed") });
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), permanent == 0 ? 0 : 1);
        QVERIFY(!lockHeld());
    }

    void unknownPermanentKindIsNotDialledAgain()
    {
        // Kind 7 is neither 0, whose row is deleted, nor 1 or 2, which are rewritten for their
        // load type. The row is kept with its kind unchanged, and ConnectionType 0 is what the
        // test takes as not dialled again.
        f.addJob(EngineFixture::kAccount, 1, 7);
        QVERIFY(f.runCallOut());

        QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Job completed") });
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
        QCOMPARE(f.job(QStringLiteral("ConnectionType")).toInt(), 0);
        QCOMPARE(f.job(QStringLiteral("PermaJobLoadType")).toInt(), 7);
        QVERIFY(!lockHeld());
    }

    void goodbyeMidCallReschedules_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("afterFrames");
        // The second number is how many frames the panel lets pass before its goodbye. The steps
        // of the call follow at odd counts: 1 access code, 3 dealer code, 5 buffer sizes, 7
        // limits.
        QTest::newRow("code 0 at the access code") << 0 << 1;
        QTest::newRow("code 1 at the access code") << 1 << 1;
        QTest::newRow("code 1 at the dealer code") << 1 << 3;
        QTest::newRow("code 0 at the buffer sizes") << 0 << 5;
        QTest::newRow("code 0 at the limits") << 0 << 7;
    }

    void goodbyeMidCallReschedules()
    {
        QFETCH(int, code);
        QFETCH(int, afterFrames);
        f.addJob(EngineFixture::kAccount);
        SimPanel::Faults faults;
        faults.goodbyeAfter = afterFrames;
        faults.goodbyeCode = uint8_t(code);
        f.sim->setFaults(faults);
        // Taken before the call because the moment of the goodbye is unknown; it gives the lower
        // bound for the new start time.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(f.runCallOut());

        QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Received a Goodbye From Panel") });
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
        // The log row is the same for both codes, but the job's fate differs: code 1 sets
        // ConnectionType to 0, while code 0 keeps it at 1 and moves the start time.
        if (code == 1) {
            QCOMPARE(f.job(QStringLiteral("ConnectionType")).toInt(), 0);
        } else {
            QCOMPARE(f.job(QStringLiteral("ConnectionType")).toInt(), 1);
            const QDateTime start = f.job(QStringLiteral("StartTime")).toDateTime();
            // The new start lies 15 minutes after a moment between the two clock readings, with
            // two seconds of slack below. For a call from 10:00:00 to 10:00:40 it may be 10:14:58
            // to 10:15:40.
            QVERIFY2(start >= before.addSecs(15 * 60 - 2)
                    && start <= QDateTime::currentDateTime().addSecs(15 * 60),
                qPrintable(start.toString(Qt::ISODate)));
        }
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
    }

    void abortWhileDialling()
    {
        // Dial polls that take real time: the abort comes while the first
        // dial waits for an answer.
        FastClock slower(50);
        QVERIFY(startSilentDial(slower));
        f.setTag(QStringLiteral("Abort_Job"), true);
        QVERIFY(f.waitIdle());
        // The port holds a pointer to the local clock, so the fixture's clock goes back in before
        // this function ends, and only once the port is idle.
        f.port->setClock(&f.clock);

        // An abort during dialling deletes the job without a log row, unlike one during the
        // transfer, which leaves two.
        QCOMPARE(f.newLogRows(), QStringList());
        QCOMPARE(f.sim->dialledNumbers().size(), 1);

        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
        // The port resets the tag once it has acted on it; a tag left set would abort the next job
        // too.
        QCOMPARE(f.tag(QStringLiteral("Abort_Job")).toBool(), false);
    }

    void hangUpRedialWhileDiallingDialsAgain()
    {
        // Dial polls that take real time, so that the first dial is still
        // waiting for an answer when the redial is asked for.
        FastClock slower(50);
        QVERIFY(startSilentDial(slower));
        // The status is shown before the number goes out: only once the
        // modem has the first dial may the next one be answered.
        QVERIFY(QTest::qWaitFor([&] { return f.sim->dialledNumbers().size() == 1; }, 30000));
        // The order matters: with the answer changed any earlier, the first dial could connect,
        // and there would be nothing left to redial.
        f.sim->setDialAnswer(PanelSimulator::DialAnswer::Connect);
        f.setTag(QStringLiteral("HangUp_Redial"), QVariant::fromValue<qint16>(1));
        QVERIFY(f.waitIdle());

        f.port->setClock(&f.clock);
        QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Job completed") });
        QCOMPARE(f.sim->dialledNumbers().size(), 2);
        // The clock counts the waits by length. One redial pause fits the two dials above: the
        // port waited between them and not again after the second.
        QCOMPARE(slower.count(LinkTimeouts::kRedialPause), 1);
    }

    void abortWhileTransferring()
    {
        f.addJob(EngineFixture::kAccount);
        // A slow line, so that the transfer lasts longer than a loaded test
        // may take to look at the status again.
        f.sim->setLineSpeed(1200);
        QVERIFY(f.startCallOut());
        // Which transfer step the poll catches depends on timing, so any of the three texts will
        // do.
        const QStringList transferring = { QStringLiteral("Uploading Data From Panel"),
            QStringLiteral("Downloading Data to Panel"), QStringLiteral("Sending Commands to Panel") };
        QVERIFY(QTest::qWaitFor([&] { return transferring.contains(f.status()); }, 60000));
        f.setTag(QStringLiteral("Abort_Job"), true);
        QVERIFY(f.waitIdle());

        QCOMPARE(f.newLogRows(),
            (QStringList { QStringLiteral("00001234|Received an Abort Job From Client"),
                QStringLiteral("00001234|Job aborted.") }));
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
        // The call's queued statements were dropped.
        QVERIFY(f.value(R"(SELECT "DLCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                     { EngineFixture::kAccount })
                    .isNull());
    }

    void lockedDatabaseDuringTheUpdate_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("released after a retry") << true;
        QTest::newRow("never released") << false;
    }

    void lockedDatabaseDuringTheUpdate()
    {
        QFETCH(bool, released);
        f.addJob(EngineFixture::kAccount);
        // Shortens the waits between attempts, so that the row in which every attempt fails ends
        // in reasonable time.
        QuickRetryTransfers::install(50);
        // Does by hand what precedes a job: a lock row with this server's id, then the port marked
        // busy, then assignJob. The id matters, since the port must find the row again to release
        // it.
        f.sql().exec(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, ?))",
            { EngineFixture::kAccount, int(EngineFixture::kServerId) });
        QVERIFY(f.port->takeBusy());
        // Another program holds the lock of the account's system row (on
        // SQLite: of the database) while the call writes its data.
        DbConnection blocker = f.db->openConnection();
        blocker.beginTransaction();
        // The new code is never committed. The open update serves to hold the lock, and the
        // rollback below restores the value. It starts before assignJob so that the lock is there
        // before the port can reach its update.
        blocker.exec(R"(UPDATE "tblSystem" SET "DealerAccessCode" = '000000' WHERE "AccountId" = ?)",
            { EngineFixture::kAccount });
        f.port->assignJob(quint32(EngineFixture::kAccount));
        QVERIFY(QTest::qWaitFor([&] { return f.status() == QLatin1String("Updating DataBase"); }, 60000));
        if (released) {
            // Longer than one lock wait: the first attempt has failed.
            QTest::qWait(DbConnection::LockWaitMilliseconds + 500);
        } else {
            // Every attempt failed; the other program lets go only now, so
            // that the job's own rows can be written.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // The aborted status may pass between two polls, so an idle port without a job
                    // counts as the end as well.
                    return f.status() == QLatin1String("Job aborted")
                        || (!f.port->context().hasJob() && f.status() == QLatin1String("Off Line"));
                },
                120000));
        }
        // Must come before the wait for idle: in the row without an early release the port still
        // has to reschedule the job and free its lock.
        blocker.rollback();
        QVERIFY(f.waitIdle(120000));

        if (released) {
            QCOMPARE(f.newLogRows(), QStringList { QStringLiteral("00001234|Job completed") });
            QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
            QCOMPARE(f.value(R"(SELECT "DLCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                          { EngineFixture::kAccount })
                         .toString(),
                QStringLiteral("12345"));
        } else {
            // This text has no full stop, unlike the "Job aborted." of a refused or cancelled
            // call, and the comparison is exact.
            QCOMPARE(f.newLogRows(),
                (QStringList { QStringLiteral("00001234|Error in Updating Database"),
                    QStringLiteral("00001234|Job aborted") }));
            // The job stays, 15 minutes later, so that the data is fetched again.
            QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
            // Leaves a minute of margin for the 15 minute delay: a job put off at 10:00 starts at
            // 10:15, and the check passes if it is made before 10:01.
            QVERIFY(f.job(QStringLiteral("StartTime")).toDateTime()
                > QDateTime::currentDateTime().addSecs(14 * 60));
            QVERIFY(f.value(R"(SELECT "DLCodeLastLoad" FROM "tblSystem" WHERE "AccountId" = ?)",
                         { EngineFixture::kAccount })
                        .isNull());
        }
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
    }

    void refusedCalls_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("panelType");
        QTest::addColumn<int>("panelRevision");
        QTest::addColumn<QByteArray>("panelAccount");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("jobKept");
        // The odd spelling shows that the folder name is compared without regard to case. A folder
        // refusal writes a single row, with no "Job aborted." after it.
        QTest::newRow("template folder")
            << "tEMPLATE" << 13 << 5 << QByteArray("00001234")
            << QStringList { "00001234|Jobs may not be performed for accounts in Template Folder." } << false;
        QTest::newRow("factory default folder")
            << "Factory Default" << 13 << 5 << QByteArray("00001234")
            << QStringList { "00001234|Jobs may not be performed for accounts in Factory Default Folder." }
            << false;
        QTest::newRow("other revision")
            << "Dealer" << 13 << 6 << QByteArray("00001234")
            << QStringList { "00001234|Expected a Korvel Fire 250 1.5.  Panel is a Korvel Fire 250 1.6.",
                   "00001234|Job aborted." }
            << false;
        QTest::newRow("wrong account number")
            << "Dealer" << 13 << 5 << QByteArray("00004321")
            << QStringList { "00001234|Wrong Account Number", "00001234|Job aborted." } << false;
        // Not a refusal: an account number of zeros is accepted with a warning and the job
        // completes, whereas 00004321 above ends the call.
        QTest::newRow("default account number")
            << "Dealer" << 13 << 5 << QByteArray("00000000")
            << QStringList { "00001234|Warning:  Panel contained default account number.",
                   "00001234|Job completed" }
            << false;
    }

    void refusedCalls()
    {
        QFETCH(QString, folder);
        QFETCH(int, panelType);
        QFETCH(int, panelRevision);
        QFETCH(QByteArray, panelAccount);
        QFETCH(QStringList, rows);
        QFETCH(bool, jobKept);
        f.sql().exec(R"(UPDATE "tblCustomer" SET "Folder" = ? WHERE "AccountId" = ?)",
            { folder, EngineFixture::kAccount });
        f.addJob(EngineFixture::kAccount);
        SimPanel::Identity identity;
        identity.panelType = uint8_t(panelType);
        identity.panelRevision = uint8_t(panelRevision);
        identity.accountNumber = panelAccount;
        f.sim->setIdentity(identity);
        QVERIFY(f.runCallOut());

        QCOMPARE(f.newLogRows(), rows);
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), jobKept ? 1 : 0);
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
    }

    void accessAndDealerCodes_data()
    {
        QTest::addColumn<int>("accessResult");
        QTest::addColumn<QByteArray>("panelCode");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QByteArray>("panelDealer");
        QTest::addColumn<QString>("accountDealer");
        QTest::addColumn<QStringList>("rows");
        // A job that stays behind with 0 is kept but switched off; -1 makes the test expect no row
        // at all.
        QTest::addColumn<int>("connectionType"); // of the job left, -1 none
        QTest::addColumn<QString>("codeLastLoad");
        QTest::addColumn<QString>("dealerLastLoad");

        // An access result of 0x52 or 0x50 is forced even though the panel would take 12345. With
        // -1 the outcome depends on whether the code offered equals panelCode.
        QTest::newRow("callback security")
            << 0x52 << QByteArray("12345") << "" << QByteArray() << ""
            << QStringList { "00001234|Panel invoked callback security." } << 0 << ""
            << "";
        QTest::newRow("sessions not allowed")
            << 0x50 << QByteArray("12345") << "" << QByteArray() << ""
            << QStringList { "00001234|The panel is not currently allowing downloader sessions.",
                   "00001234|Job aborted." }
            << -1 << ""
            << "";
        QTest::newRow("no code accepted")
            << -1 << QByteArray("99999") << "" << QByteArray() << ""
            << QStringList { "00001234|Incorrect downloader access code.", "00001234|Job aborted." } << -1
            << ""
            << "";
        // The account's own 12345 is refused and 77777 from the settings is tried next. The first
        // refusal leaves no log row, and the code that worked is the one stored.
        QTest::newRow("fallback code accepted") << -1 << QByteArray("77777") << "77777" << QByteArray() << ""
                                                << QStringList { "00001234|Job completed" } << -1 << "77777"
                                                << "";
        QTest::newRow("dealer code matches")
            << -1 << QByteArray("12345") << "" << QByteArray("123456") << "123456"
            << QStringList { "00001234|Job completed" } << -1 << "12345"
            << "123456";
        // The access code 12345 was accepted here, yet the last-load code stays empty, because an
        // aborted call writes none of its data.
        QTest::newRow("wrong dealer code")
            << -1 << QByteArray("12345") << "" << QByteArray("123456") << "654321"
            << QStringList { "00001234|Wrong Dealer Access Code", "00001234|Job aborted." } << -1 << ""
            << "";
    }

    void accessAndDealerCodes()
    {
        QFETCH(int, accessResult);
        QFETCH(QByteArray, panelCode);
        QFETCH(QString, fallback);
        QFETCH(QByteArray, panelDealer);
        QFETCH(QString, accountDealer);
        QFETCH(QStringList, rows);
        QFETCH(int, connectionType);
        QFETCH(QString, codeLastLoad);
        QFETCH(QString, dealerLastLoad);
        f.addJob(EngineFixture::kAccount);
        f.sim->setAccessResult(accessResult);
        f.sim->setAcceptedCodes({ panelCode });
        if (!panelDealer.isEmpty())
            f.sim->setElement({ 0x11, 0x6B, {} }, panelDealer);
        if (!accountDealer.isEmpty())
            f.sql().exec(R"(UPDATE "tblSystem" SET "DealerAccessCode" = ? WHERE "AccountId" = ?)",
                { accountDealer, EngineFixture::kAccount });
        QSettings settings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
        // The empty case removes the key instead of skipping it, so a value from elsewhere cannot
        // turn a refused call into an accepted one.
        if (fallback.isEmpty())
            settings.remove(QStringLiteral("Link/FallbackDownloaderCode"));
        else
            settings.setValue(QStringLiteral("Link/FallbackDownloaderCode"), fallback);
        settings.sync();
        QVERIFY(f.runCallOut());
        // Removed before the comparisons, since a failing one leaves the function and the setting
        // would carry over to later tests.
        settings.remove(QStringLiteral("Link/FallbackDownloaderCode"));

        QCOMPARE(f.newLogRows(), rows);
        if (connectionType < 0) {
            QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        } else {
            QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
            QCOMPARE(f.job(QStringLiteral("ConnectionType")).toInt(), connectionType);
        }
        // A null column reads as an empty string here, so "" in the table covers a code that was
        // never written.
        const auto system = [&](const char *column) {
            return f
                .value(QStringLiteral(R"(SELECT "%1" FROM "tblSystem" WHERE "AccountId" = ?)")
                           .arg(QLatin1String(column)),
                    { EngineFixture::kAccount })
                .toString();
        };
        QCOMPARE(system("DLCodeLastLoad"), codeLastLoad);
        QCOMPARE(system("DealerCodeLastLoad"), dealerLastLoad);
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
    }

    // A step that fails with a bad reply is tried again on the next cycles,
    // three calls in all, and then the job is aborted.
    void failedStepIsRetriedThenAborted()
    {
        f.addJob(EngineFixture::kAccount);
        SimPanel::Faults faults;
        // Far more bad replies than three calls can use up, so no retry gets a good one by chance.
        faults.badCrcReplies = 1000000;
        f.sim->setFaults(faults);
        QVERIFY(f.runCallOut());

        const QString bad = QStringLiteral("00001234|Bad message from panel - Account #.");
        QCOMPARE(f.newLogRows(), (QStringList { bad, bad, bad, QStringLiteral("00001234|Job aborted.") }));
        QCOMPARE(f.sim->dialledNumbers().size(), 3);
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        QVERIFY(!lockHeld());
        QVERIFY(!f.sim->isOnline());
    }

    void databaseErrorLoadingTheAccountKeepsTheJob()
    {
        f.addJob(EngineFixture::kAccount);
        // A customer table the port cannot read: the job is only handed back.
        f.sql().exec(R"(ALTER TABLE "tblCustomer" RENAME TO "tblCustomerAway")");
        // True although the job failed: the result tells that the call was started and the port
        // went idle again, not how the job ended.
        QVERIFY(f.runCallOut());
        f.sql().exec(R"(ALTER TABLE "tblCustomerAway" RENAME TO "tblCustomer")");

        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
        QVERIFY(!lockHeld());
        QVERIFY(f.sim->dialledNumbers().isEmpty());
    }

    void databaseErrorDuringTheCallHangsUp()
    {
        f.addJob(EngineFixture::kAccount);
        // The loading defaults cannot be read once the panel has answered.
        f.sql().exec(R"(ALTER TABLE "tblLoadingSysDefaults" RENAME TO "tblLoadingSysDefaultsAway")");
        QVERIFY(f.runCallOut());
        f.sql().exec(R"(ALTER TABLE "tblLoadingSysDefaultsAway" RENAME TO "tblLoadingSysDefaults")");

        // A single dial shows that a database error is not retried like a bad reply. The port
        // hangs up, keeps the job and writes no log row.
        QCOMPARE(f.sim->dialledNumbers().size(), 1);
        QVERIFY(!f.sim->isOnline());
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 1);
        QVERIFY(!lockHeld());
        QCOMPARE(f.newLogRows(), QStringList());
    }

    void serverIdZeroWritesNoLogRows()
    {
        // Set before the job is assigned, and the lock row below carries the same 0, so that the
        // port looks for the lock under the id it was written with.
        CDoc::setServerId(0);
        f.addJob(EngineFixture::kAccount);
        f.sql().exec(R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") VALUES (?, 0))",
            { EngineFixture::kAccount });
        QVERIFY(f.port->takeBusy());
        f.port->assignJob(quint32(EngineFixture::kAccount));
        QVERIFY(f.waitIdle());

        QCOMPARE(f.newLogRows(), QStringList());
        // The job was carried out and removed as usual; a server id of 0 silences the log and
        // nothing else checked here.
        QCOMPARE(f.count(QStringLiteral("tblJob"), EngineFixture::kAccount), 0);
        // The release removes the rows of LockedBy 0 as well.
        QVERIFY(!lockHeld());
    }
};

// Supplies the application object and event loop that the qWaitFor calls depend on. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_CallOut)
#include "tst_CallOut.moc"
