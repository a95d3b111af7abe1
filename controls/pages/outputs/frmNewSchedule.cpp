#include "frmNewSchedule.h"

#include "SlotProposal.h"
#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

frmNewSchedule::frmNewSchedule(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_partitionEntry(new NumberTranslator(this))
    , m_scheduleEntry(new NumberTranslator(this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("New Schedule"));
    m_partitionEntry->setObjectName(QStringLiteral("ntrPartition"));
    m_scheduleEntry->setObjectName(QStringLiteral("ntrSchedule"));
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_cancel->setObjectName(QStringLiteral("CmdCancle"));
    m_add->setDefault(true);
    auto *form = new QFormLayout;
    auto *partitionLabel = new QLabel(QStringLiteral("&Partition"), this);
    partitionLabel->setBuddy(m_partitionEntry->textBox());
    auto *scheduleLabel = new QLabel(QStringLiteral("&Schedule Number"), this);
    scheduleLabel->setBuddy(m_scheduleEntry->textBox());
    form->addRow(partitionLabel, m_partitionEntry);
    form->addRow(scheduleLabel, m_scheduleEntry);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(m_partitionEntry->textBox(), m_scheduleEntry->textBox());
    setTabOrder(m_scheduleEntry->textBox(), m_add);
    setTabOrder(m_add, m_cancel);
    connect(m_add, &QPushButton::clicked, this, &frmNewSchedule::add);
    connect(m_cancel, &QPushButton::clicked, this, &frmNewSchedule::cancel);
    connect(m_partitionEntry, &NumberTranslator::changed, this, &frmNewSchedule::partitionChanged);
}

QList<QSet<int>> frmNewSchedule::schedulesByPartition() const
{
    QList<QSet<int>> byPartition(std::max(m_maxPartition, 0));
    if (!m_rows || !m_rows->isOpen())
        return byPartition;
    const std::unique_ptr<RecordSet> all = m_rows->clone();
    all->clearFilter();
    for (all->moveFirst(); !all->isEOF(); all->moveNext()) {
        const int p = all->value(QStringLiteral("PartitionNumber")).toInt();
        if (p >= 1 && p <= byPartition.size())
            byPartition[p - 1].insert(all->value(QStringLiteral("ScheduleNumber")).toInt());
    }
    return byPartition;
}

void frmNewSchedule::load()
{
    m_loading = true;
    m_partitionEntry->setMin(1);
    m_partitionEntry->setMax(std::max(m_maxPartition, 1));
    m_scheduleEntry->setMin(1);
    m_scheduleEntry->setMax(std::max(m_maxSchedule, 1));
    // The boxes show a number of their range from the start.
    m_partitionEntry->setValue(m_partitionEntry->storedValue());
    m_scheduleEntry->setValue(m_scheduleEntry->storedValue());
    m_loading = false;
    const auto proposal = SlotProposal::schedule(
        schedulesByPartition(), m_maxPartition, m_maxSchedule, m_scheduleEntry->value());
    if (proposal)
        m_partitionEntry->setValue(proposal->partition);
    m_add->setFocus();
}

void frmNewSchedule::partitionChanged()
{
    if (m_loading)
        return;
    const QList<QSet<int>> byPartition = schedulesByPartition();
    const int p = m_partitionEntry->storedValue();
    if (p < 1 || p > byPartition.size())
        return;
    if (const auto number = SlotProposal::scheduleNumberFor(byPartition.at(p - 1), m_maxSchedule))
        m_scheduleEntry->setValue(*number);
}

int frmNewSchedule::exec()
{
    load();
    return QDialog::exec();
}

void frmNewSchedule::add()
{
    const int p = m_partitionEntry->value();
    const int number = m_scheduleEntry->value();
    const QList<QSet<int>> byPartition = schedulesByPartition();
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

void frmNewSchedule::cancel()
{
    m_cancelled = true;
    QDialog::reject();
}
