/*
 * Picks the partition and number of a new schedule. The used numbers are gathered per partition
 * from a clone of the schedule rows and serve the opening proposal, the new number after a change
 * of partition, and the final check in add(). The limits and the record set must be in place
 * before load(), and m_loading keeps the partition handler quiet while the ranges are being set.
 */
#include "frmNewSchedule.h"

#include "SlotProposal.h"
#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

frmNewSchedule::frmNewSchedule(QWidget *parent)
    : NewSlotDialog(QStringLiteral("New Schedule"), parent)
    , m_scheduleEntry(new NumberTranslator(this))
{
    cancelButton()->setObjectName(QStringLiteral("CmdCancle"));
    m_scheduleEntry->setObjectName(QStringLiteral("ntrSchedule"));
    auto *scheduleLabel = new QLabel(QStringLiteral("&Schedule Number"), this);
    scheduleLabel->setBuddy(m_scheduleEntry->textBox());
    auto *form = new QFormLayout;
    form->addRow(partitionLabel(), partitionEntry());
    form->addRow(scheduleLabel, m_scheduleEntry);
    setEntries(form, { partitionEntry()->textBox(), m_scheduleEntry->textBox() });
    connect(partitionEntry(), &NumberTranslator::changed, this, &frmNewSchedule::partitionChanged);
}

QList<QSet<int>> frmNewSchedule::schedulesByPartition() const
{
    // Partition p has index p - 1; a negative limit gives an empty list. Rows with a partition
    // outside the range are left out.
    QList<QSet<int>> byPartition(std::max(maxPartition(), 0));
    const std::unique_ptr<RecordSet> all = allRows();
    if (!all)
        return byPartition;
    for (all->moveFirst(); !all->isEOF(); all->moveNext()) {
        const int p = all->value(QStringLiteral("PartitionNumber")).toInt();
        if (p >= 1 && p <= byPartition.size())
            byPartition[p - 1].insert(all->value(QStringLiteral("ScheduleNumber")).toInt());
    }
    return byPartition;
}

void frmNewSchedule::load()
{
    // Setting the ranges can change the partition entry, and partitionChanged() would then propose
    // a number before the schedule entry has its own range.
    m_loading = true;
    startRange(partitionEntry(), maxPartition());
    startRange(m_scheduleEntry, m_maxSchedule);
    m_loading = false;
    const auto proposal = SlotProposal::schedule(
        schedulesByPartition(), maxPartition(), m_maxSchedule, m_scheduleEntry->value());
    // Only the partition is set here. The guard is already off, so a change signal from this entry
    // makes partitionChanged() look up the number.
    if (proposal)
        partitionEntry()->setValue(proposal->partition);
    addButton()->setFocus();
}

void frmNewSchedule::partitionChanged()
{
    if (m_loading)
        return;
    const QList<QSet<int>> byPartition = schedulesByPartition();
    const int p = partitionEntry()->storedValue();
    // An index for at() must be valid, so a partition outside the range leaves the number as it
    // is.
    if (p < 1 || p > byPartition.size())
        return;
    // When the partition has no free number to offer, the entry keeps its value and add() decides
    // about it.
    if (const auto number = SlotProposal::scheduleNumberFor(byPartition.at(p - 1), m_maxSchedule))
        m_scheduleEntry->setValue(*number);
}

void frmNewSchedule::add()
{
    const int p = partitionEntry()->value();
    const int number = m_scheduleEntry->value();
    // Gathered anew so that the check does not rest on the sets used for the proposal.
    const QList<QSet<int>> byPartition = schedulesByPartition();
    // Numbers are unique per partition only: schedule 2 of partition 1 does not block schedule 2
    // of partition 3.
    if (p >= 1 && p <= byPartition.size() && byPartition.at(p - 1).contains(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Schedule %1 is already programmed for partition %2").arg(number).arg(p),
            MessageBoxService::OkOnly, QStringLiteral("Error"));
        return;
    }
    m_partition = p;
    m_schedule = number;
    accept();
}
