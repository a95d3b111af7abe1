/*
 * Works out a free slot for a new action, either a numbered output of a partition or an access
 * code. A click on a kind scans the action rows into sets of used numbers, lets SlotProposal
 * settle the kind and the slot, and fits the number entry to that kind's range. Add scans the rows
 * again and keeps the partition and number only if the slot is still free. The limits and the
 * record set have to be set before load() and chooseKind(), which build their ranges and proposals
 * from them.
 */
#include "frmNewAction.h"

#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

using SlotProposal::ActionKind;

frmNewAction::frmNewAction(QWidget *parent)
    : NewSlotDialog(QStringLiteral("New Action"), parent)
    , m_accessCode(new QRadioButton(QStringLiteral("Access &Code"), this))
    , m_menuOutput(new QRadioButton(QStringLiteral("&Menu Output"), this))
    , m_numberLabel(new QLabel(QStringLiteral("Action &Number"), this))
    , m_numberEntry(new NumberTranslator(this))
{
    cancelButton()->setObjectName(QStringLiteral("cmdCancel"));
    m_accessCode->setObjectName(QStringLiteral("optType1"));
    m_menuOutput->setObjectName(QStringLiteral("optType0"));
    m_numberEntry->setObjectName(QStringLiteral("ntrActionNumber"));
    m_numberLabel->setBuddy(m_numberEntry->textBox());
    // Neither kind is chosen when the dialog opens.
    auto *kinds = new QButtonGroup(this);
    // The ids are the numbers actionType() reports for the two kinds.
    kinds->addButton(m_accessCode, 1);
    kinds->addButton(m_menuOutput, 0);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Action Type"), this), 0, 0);
    grid->addWidget(m_accessCode, 0, 1);
    grid->addWidget(m_menuOutput, 1, 1);
    grid->addWidget(partitionLabel(), 2, 0);
    grid->addWidget(partitionEntry(), 2, 1);
    grid->addWidget(m_numberLabel, 3, 0);
    grid->addWidget(m_numberEntry, 3, 1);
    setEntries(grid, { m_accessCode, m_menuOutput, partitionEntry()->textBox(), m_numberEntry->textBox() });

    // clicked() comes from the operator and not from setChecked(), so chooseKind() can move the
    // mark to the other option without calling itself again.
    connect(m_accessCode, &QRadioButton::clicked, this, [this] { chooseKind(ActionKind::AccessCode); });
    connect(m_menuOutput, &QRadioButton::clicked, this, [this] { chooseKind(ActionKind::MenuOutput); });
}

// Sorts the used numbers by kind in one pass over a clone. A row that is not an access code counts
// as a menu output. Without a record set the result is empty and every slot looks free.
frmNewAction::Bound frmNewAction::bound() const
{
    Bound result;
    // A negative partition limit gives an empty list here, not an invalid size.
    result.outputs.resize(std::max(maxPartition(), 0));
    const std::unique_ptr<RecordSet> all = allRows();
    if (!all)
        return result;
    for (all->moveFirst(); !all->isEOF(); all->moveNext()) {
        const int number = all->value(QStringLiteral("ObjectNumber")).toInt();
        if (all->value(QStringLiteral("ObjectType")).toInt() == int(ActionKind::AccessCode)) {
            ++result.codeActions;
            result.codes.insert(number);
        } else {
            ++result.menuActions;
            // The partition is checked before it becomes an index: partition 3 goes to outputs[2],
            // while a row with partition 0 adds to the count but to no set.
            const int p = all->value(QStringLiteral("PartitionNumber")).toInt();
            if (p >= 1 && p <= result.outputs.size())
                result.outputs[p - 1].insert(number);
        }
    }
    return result;
}

// The dialog starts with the menu output ranges although no option is marked, so Add without a
// click on either option checks and returns a menu output.
void frmNewAction::load()
{
    startRange(partitionEntry(), maxPartition());
    startRange(m_numberEntry, SlotProposal::MenuOutputsPerPartition);
    m_kind = ActionKind::MenuOutput;
    addButton()->setFocus();
}

void frmNewAction::chooseKind(ActionKind clicked)
{
    m_accessCode->setEnabled(false);
    m_menuOutput->setEnabled(false);
    const Bound taken = bound();
    // The result can differ from the clicked kind. Everything below follows this result, including
    // the option that ends up checked.
    const ActionKind kind = SlotProposal::actionKind(
        clicked, taken.menuActions, taken.codeActions, maxPartition(), m_defaultCodeCount, m_maxAccessCode);
    if (kind == ActionKind::AccessCode) {
        m_partition = 0;
        partitionLabel()->hide();
        partitionEntry()->hide();
        m_numberLabel->setText(QStringLiteral("Access &code"));
        // The minimum is first lowered, then the maximum set, then the minimum raised, so it does
        // not pass the maximum on the way. With 5 default codes, a limit of 100 and an old minimum
        // of 1, the steps give 1, 99 and 5. Codes count from 0, hence the limit less one; a limit
        // of 5 would leave the range 5 to 5.
        m_numberEntry->setMin(std::min(m_defaultCodeCount, m_numberEntry->min()));
        m_numberEntry->setMax(std::max(m_maxAccessCode - 1, m_defaultCodeCount));
        m_numberEntry->setMin(m_defaultCodeCount);
        if (const auto code = SlotProposal::accessCode(taken.codes, m_defaultCodeCount, m_maxAccessCode))
            m_numberEntry->setValue(*code);
    } else {
        partitionLabel()->show();
        partitionEntry()->show();
        m_numberLabel->setText(QStringLiteral("Output &#"));
        // Lowering the minimum before the maximum matters after an access code range, whose
        // minimum may lie above the new maximum.
        m_numberEntry->setMin(1);
        m_numberEntry->setMax(SlotProposal::MenuOutputsPerPartition);
        if (const auto output = SlotProposal::menuOutput(taken.outputs, maxPartition())) {
            partitionEntry()->setValue(output->partition);
            m_numberEntry->setValue(output->output);
        }
    }
    m_accessCode->setEnabled(true);
    m_menuOutput->setEnabled(true);
    (kind == ActionKind::AccessCode ? m_accessCode : m_menuOutput)->setChecked(true);
    m_kind = kind;
    addButton()->setFocus();
}

void frmNewAction::add()
{
    const int number = m_numberEntry->value();
    // The hidden partition entry still holds a number, so an access code gets partition 0
    // explicitly.
    const int p = m_kind == ActionKind::MenuOutput ? partitionEntry()->value() : 0;
    const Bound taken = bound();
    if (m_kind == ActionKind::AccessCode && taken.codes.contains(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Access code %1 is already programmed.").arg(number), MessageBoxService::OkOnly,
            QStringLiteral("ERROR!"));
        return;
    }
    // The bounds test stands before at(), which needs a valid index.
    if (m_kind == ActionKind::MenuOutput && p >= 1 && p <= taken.outputs.size()
        && taken.outputs.at(p - 1).contains(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Menu Output %1 for partition %2 is already programmed.").arg(number).arg(p),
            MessageBoxService::OkOnly, QStringLiteral("ERROR!"));
        return;
    }
    // Written only after both checks, so a refused slot leaves the results as they were.
    m_partition = p;
    m_number = number;
    accept();
}
