/*
 * Checks how the new-schedule dialog picks a partition and schedule number, how the number follows
 * a change of partition, and how a taken slot or a cancel is handled. Most tests first replace the
 * account's schedules through setSchedules(), then set the limits and record set, and call load(),
 * which makes the proposal. The dialog is shown just where its visibility is part of the result.
 */
#include "Outputs2Fixture.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/pages/outputs/frmNewSchedule.h"

#include <QtTest>

using namespace Outputs2;

// The new-schedule dialog over a real account's schedules.
class tst_frmNewSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void proposal_data();
    void proposal();
    void choosingAPartition();
    void takenSlotKeepsTheDialogOpen();
    void cancel();

private:
    // Schedules given as partition, number pairs.
    void setSchedules(const QList<int> &pairs);

    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_frmNewSchedule::init()
{
    m_host = std::make_unique<PageHost>();
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmNewSchedule::cleanup()
{
    m_boxes.reset();
    m_host.reset();
}

void tst_frmNewSchedule::setSchedules(const QList<int> &pairs)
{
    QList<QVariantMap> rows;
    // Reads two numbers at a time: { 1, 1, 1, 4 } stores schedules 1 and 4 of partition 1. The
    // bound i + 1 leaves out a last number without a partner.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        rows << QVariantMap { { "PartitionNumber", pairs[i] }, { "ScheduleNumber", pairs[i + 1] } };
    replaceRows(m_host->source.Schedule(), m_host->source.accountId(), rows);
}

void tst_frmNewSchedule::proposal_data()
{
    QTest::addColumn<QList<int>>("schedules");
    QTest::addColumn<int>("maxPartition");
    QTest::addColumn<int>("maxSchedule");
    QTest::addColumn<int>("partition");
    QTest::addColumn<int>("schedule");
    QTest::newRow("empty account") << QList<int> {} << 2 << 20 << 1 << 1;
    QTest::newRow("1, 2 and 4 give 3") << QList<int> { 1, 1, 1, 2, 1, 4 } << 2 << 20 << 1 << 3;
    // With at most 2 schedules, 1 and 2 fill partition 1. Partition 2 holds only number 2, so its
    // number 1 is free.
    QTest::newRow("first partition full") << QList<int> { 1, 1, 1, 2, 2, 2 } << 3 << 2 << 2 << 1;
    // Partition 1 is full again, but partition 2 has no rows at all, so the box keeps its 1.
    QTest::newRow("partition without schedules keeps the box")
        << QList<int> { 1, 1, 1, 2 } << 2 << 2 << 2 << 1;
}

void tst_frmNewSchedule::proposal()
{
    QFETCH(QList<int>, schedules);
    QFETCH(int, maxPartition);
    QFETCH(int, maxSchedule);
    QFETCH(int, partition);
    QFETCH(int, schedule);
    setSchedules(schedules);
    frmNewSchedule dialog;
    dialog.setMaxPartition(maxPartition);
    dialog.setMaxSchedule(maxSchedule);
    dialog.setScheduleRecordSet(m_host->source.Schedule());
    dialog.load();
    // load() alone produces the proposal; the dialog need not be shown.
    QCOMPARE(dialog.partitionEntry()->value(), partition);
    QCOMPARE(dialog.scheduleEntry()->value(), schedule);
}

void tst_frmNewSchedule::choosingAPartition()
{
    // Partition 1 has a gap at 3 and partition 2 holds just 1, so the two partitions give
    // different proposals, 3 and 2.
    setSchedules({ 1, 1, 1, 2, 1, 4, 2, 1 });
    frmNewSchedule dialog;
    dialog.setMaxPartition(3);
    dialog.setMaxSchedule(20);
    dialog.setScheduleRecordSet(m_host->source.Schedule());
    dialog.load();
    QCOMPARE(dialog.scheduleEntry()->value(), 3);
    dialog.partitionEntry()->setValue(2);
    QCOMPARE(dialog.scheduleEntry()->value(), 2);
    // A 9 could not be mistaken for a proposal, so finding it after the next change proves that
    // the box was left alone.
    dialog.scheduleEntry()->setValue(9);
    // Partition 3 has no schedules: the number shown stays.
    dialog.partitionEntry()->setValue(3);
    QCOMPARE(dialog.scheduleEntry()->value(), 9);
}

void tst_frmNewSchedule::takenSlotKeepsTheDialogOpen()
{
    setSchedules({ 1, 1, 1, 2 });
    frmNewSchedule dialog;
    dialog.setMaxPartition(2);
    dialog.setMaxSchedule(20);
    dialog.setScheduleRecordSet(m_host->source.Schedule());
    dialog.load();
    dialog.show();
    // Number 3 would be proposed; 2 is entered to hit a stored schedule.
    dialog.scheduleEntry()->setValue(2);
    dialog.add();
    QCOMPARE(
        m_boxes->texts(), QStringList { QStringLiteral("Schedule 2 is already programmed for partition 1") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Error"));
    QVERIFY(dialog.isVisible());
    // Number 5 skips the free 3 and 4: a free number is accepted even when it is not the lowest.
    dialog.scheduleEntry()->setValue(5);
    dialog.add();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.partition(), 1);
    QCOMPARE(dialog.schedule(), 5);
    QVERIFY(!dialog.isCancelled());
}

void tst_frmNewSchedule::cancel()
{
    // Uses the schedules the host starts with, since the outcome depends on the cancelled flag and
    // the visibility alone.
    frmNewSchedule dialog;
    dialog.setMaxPartition(2);
    dialog.setMaxSchedule(2);
    dialog.setScheduleRecordSet(m_host->source.Schedule());
    dialog.load();
    dialog.show();
    dialog.reject();
    QVERIFY(dialog.isCancelled());
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_frmNewSchedule)
#include "tst_frmNewSchedule.moc"
