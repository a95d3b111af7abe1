#include "frmNewHoliday.h"

#include "SlotProposal.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmNewHoliday::frmNewHoliday(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_partitionEntry(new NumberTranslator(this))
    , m_listEntry(new NumToTextCombo(this))
    , m_holidayEntry(new NumberTranslator(this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("New Holiday"));
    m_partitionEntry->setObjectName(QStringLiteral("ntrPartition"));
    m_listEntry->setObjectName(QStringLiteral("n2tList"));
    m_holidayEntry->setObjectName(QStringLiteral("ntrHoliday"));
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_cancel->setObjectName(QStringLiteral("CmdCancle"));
    m_add->setDefault(true);
    auto *partitionLabel = new QLabel(QStringLiteral("&Partition"), this);
    partitionLabel->setBuddy(m_partitionEntry->textBox());
    auto *listLabel = new QLabel(QStringLiteral("&List Number"), this);
    listLabel->setBuddy(m_listEntry->comboBox());
    auto *holidayLabel = new QLabel(QStringLiteral("&Holiday Number"), this);
    holidayLabel->setBuddy(m_holidayEntry->textBox());
    auto *form = new QFormLayout;
    form->addRow(partitionLabel, m_partitionEntry);
    form->addRow(listLabel, m_listEntry);
    form->addRow(holidayLabel, m_holidayEntry);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(m_partitionEntry->textBox(), m_listEntry->comboBox());
    setTabOrder(m_listEntry->comboBox(), m_holidayEntry->textBox());
    setTabOrder(m_holidayEntry->textBox(), m_add);
    setTabOrder(m_add, m_cancel);
    connect(m_add, &QPushButton::clicked, this, &frmNewHoliday::add);
    connect(m_cancel, &QPushButton::clicked, this, &frmNewHoliday::cancel);
}

void frmNewHoliday::setMaxList(int max)
{
    m_maxList = std::min(max, SlotProposal::MaxHolidayLists);
}

QString frmNewHoliday::letter(int list)
{
    if (list < 1 || list > SlotProposal::MaxHolidayLists)
        return QStringLiteral("?");
    return QString(QChar(u'A' + (list - 1)));
}

void frmNewHoliday::load()
{
    m_partitionEntry->setMin(1);
    m_partitionEntry->setMax(std::max(m_maxPartition, 1));
    m_holidayEntry->setMin(1);
    m_holidayEntry->setMax(std::max(m_maxHoliday, 1));
    // The boxes show a number of their range from the start.
    m_partitionEntry->setValue(m_partitionEntry->storedValue());
    m_holidayEntry->setValue(m_holidayEntry->storedValue());
    QList<GridValueItem> lists;
    for (int i = 0; i < m_maxList; ++i)
        lists.append({ i + 1, letter(i + 1) });
    m_listEntry->setItems(lists);
    if (!lists.isEmpty())
        m_listEntry->setValue(1);

    QList<SlotProposal::HolidayKey> taken;
    if (m_rows && m_rows->isOpen()) {
        const std::unique_ptr<RecordSet> all = m_rows->clone();
        all->clearFilter();
        for (all->moveFirst(); !all->isEOF(); all->moveNext())
            taken.append({ all->value(QStringLiteral("PartitionNumber")).toInt(),
                all->value(QStringLiteral("ListNumber")).toInt(),
                all->value(QStringLiteral("HolidayNumber")).toInt() });
    }
    if (const auto proposal = SlotProposal::holiday(taken, m_maxPartition, m_maxList, m_maxHoliday)) {
        m_partitionEntry->setValue(proposal->partition);
        m_holidayEntry->setValue(proposal->number);
        m_listEntry->setValue(proposal->list);
    }
    m_add->setFocus();
}

int frmNewHoliday::exec()
{
    load();
    return QDialog::exec();
}

bool frmNewHoliday::isTaken(int partition, int list, int holiday) const
{
    if (!m_rows || !m_rows->isOpen())
        return false;
    const std::unique_ptr<RecordSet> all = m_rows->clone();
    all->clearFilter();
    return all->find(
        [=](const RecordSet::Row &row) {
            return row.value(QStringLiteral("PartitionNumber")).toInt() == partition
                && row.value(QStringLiteral("ListNumber")).toInt() == list
                && row.value(QStringLiteral("HolidayNumber")).toInt() == holiday;
        },
        true);
}

void frmNewHoliday::add()
{
    const int p = m_partitionEntry->value();
    const int list = m_listEntry->value();
    const int number = m_holidayEntry->value();
    if (list < 1)
        return;
    if (isTaken(p, list, number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Holiday %1 is already programmed for list %2, partition %3.")
                .arg(number)
                .arg(letter(list))
                .arg(p),
            MessageBoxService::OkOnly, QStringLiteral("Error"));
        return;
    }
    m_partition = p;
    m_list = list;
    m_holiday = number;
    accept();
}

void frmNewHoliday::cancel()
{
    m_cancelled = true;
    QDialog::reject();
}
