/*
 * Proposes and checks the slot of a new holiday, which is the combination of partition, list and
 * number. load() fills the ranges and the list letters, gathers the slots in use and shows the one
 * SlotProposal offers. add() tests the three entries against the rows once more and stores them
 * only if no row has the same combination. The limits and the record set must be set before
 * load().
 */
#include "frmNewHoliday.h"

#include "SlotProposal.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmNewHoliday::frmNewHoliday(QWidget *parent)
    : NewSlotDialog(QStringLiteral("New Holiday"), parent)
    , m_listEntry(new NumToTextCombo(this))
    , m_holidayEntry(new NumberTranslator(this))
{
    cancelButton()->setObjectName(QStringLiteral("CmdCancle"));
    m_listEntry->setObjectName(QStringLiteral("n2tList"));
    m_holidayEntry->setObjectName(QStringLiteral("ntrHoliday"));
    auto *listLabel = new QLabel(QStringLiteral("&List Number"), this);
    listLabel->setBuddy(m_listEntry->comboBox());
    auto *holidayLabel = new QLabel(QStringLiteral("&Holiday Number"), this);
    holidayLabel->setBuddy(m_holidayEntry->textBox());
    auto *form = new QFormLayout;
    form->addRow(partitionLabel(), partitionEntry());
    form->addRow(listLabel, m_listEntry);
    form->addRow(holidayLabel, m_holidayEntry);
    setEntries(form, { partitionEntry()->textBox(), m_listEntry->comboBox(), m_holidayEntry->textBox() });
}

void frmNewHoliday::setMaxList(int max)
{
    m_maxList = std::min(max, SlotProposal::MaxHolidayLists);
}

QString frmNewHoliday::letter(int list)
{
    if (list < 1 || list > SlotProposal::MaxHolidayLists)
        return QStringLiteral("?");
    // Lists count from 1, so list 1 gives A and list 3 gives C.
    return QString(QChar(u'A' + (list - 1)));
}

void frmNewHoliday::load()
{
    startRange(partitionEntry(), maxPartition());
    startRange(m_holidayEntry, m_maxHoliday);
    QList<GridValueItem> lists;
    // Each item pairs the list number, which add() reads back, with the letter the operator sees.
    for (int i = 0; i < m_maxList; ++i)
        lists.append({ i + 1, letter(i + 1) });
    m_listEntry->setItems(lists);
    // Keeps a list selected even when no free slot is found below.
    if (!lists.isEmpty())
        m_listEntry->setValue(1);

    QList<SlotProposal::HolidayKey> taken;
    // Without a record set nothing counts as taken, and the proposal is made as for an empty
    // account.
    if (const std::unique_ptr<RecordSet> all = allRows()) {
        for (all->moveFirst(); !all->isEOF(); all->moveNext())
            taken.append({ all->value(QStringLiteral("PartitionNumber")).toInt(),
                all->value(QStringLiteral("ListNumber")).toInt(),
                all->value(QStringLiteral("HolidayNumber")).toInt() });
    }
    if (const auto proposal = SlotProposal::holiday(taken, maxPartition(), m_maxList, m_maxHoliday)) {
        partitionEntry()->setValue(proposal->partition);
        m_holidayEntry->setValue(proposal->number);
        m_listEntry->setValue(proposal->list);
    }
    addButton()->setFocus();
}

// Searches a new clone at each call, so the rows are compared as they are now. All three numbers
// must match: holiday 4 of list A does not block holiday 4 of list B. Without a record set no slot
// is taken.
bool frmNewHoliday::isTaken(int partition, int list, int holiday) const
{
    const std::unique_ptr<RecordSet> all = allRows();
    return all
        && all->find(
            [=](const RecordSet::Row &row) {
                return row.value(QStringLiteral("PartitionNumber")).toInt() == partition
                    && row.value(QStringLiteral("ListNumber")).toInt() == list
                    && row.value(QStringLiteral("HolidayNumber")).toInt() == holiday;
            },
            true);
}

void frmNewHoliday::add()
{
    const int p = partitionEntry()->value();
    const int list = m_listEntry->value();
    const int number = m_holidayEntry->value();
    // No list is selected, for example when the list limit is 0. The dialog then stays open
    // without a message.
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
    // The getters change only here, so a refused slot leaves them untouched.
    m_partition = p;
    m_list = list;
    m_holiday = number;
    accept();
}
