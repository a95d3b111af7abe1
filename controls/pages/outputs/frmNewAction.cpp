#include "frmNewAction.h"

#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

using SlotProposal::ActionKind;

frmNewAction::frmNewAction(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_accessCode(new QRadioButton(QStringLiteral("Access &Code"), this))
    , m_menuOutput(new QRadioButton(QStringLiteral("&Menu Output"), this))
    , m_partitionLabel(new QLabel(QStringLiteral("&Partition"), this))
    , m_partitionEntry(new NumberTranslator(this))
    , m_numberLabel(new QLabel(QStringLiteral("Action &Number"), this))
    , m_numberEntry(new NumberTranslator(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
{
    setWindowTitle(QStringLiteral("New Action"));
    m_accessCode->setObjectName(QStringLiteral("optType1"));
    m_menuOutput->setObjectName(QStringLiteral("optType0"));
    m_partitionEntry->setObjectName(QStringLiteral("ntrPartition"));
    m_numberEntry->setObjectName(QStringLiteral("ntrActionNumber"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_add->setDefault(true);
    m_partitionLabel->setBuddy(m_partitionEntry->textBox());
    m_numberLabel->setBuddy(m_numberEntry->textBox());
    // Neither kind is chosen when the dialog opens.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_accessCode, 1);
    kinds->addButton(m_menuOutput, 0);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Action Type"), this), 0, 0);
    grid->addWidget(m_accessCode, 0, 1);
    grid->addWidget(m_menuOutput, 1, 1);
    grid->addWidget(m_partitionLabel, 2, 0);
    grid->addWidget(m_partitionEntry, 2, 1);
    grid->addWidget(m_numberLabel, 3, 0);
    grid->addWidget(m_numberEntry, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setTabOrder(m_accessCode, m_menuOutput);
    setTabOrder(m_menuOutput, m_partitionEntry->textBox());
    setTabOrder(m_partitionEntry->textBox(), m_numberEntry->textBox());
    setTabOrder(m_numberEntry->textBox(), m_add);
    setTabOrder(m_add, m_cancel);

    connect(m_accessCode, &QRadioButton::clicked, this, [this] { chooseKind(ActionKind::AccessCode); });
    connect(m_menuOutput, &QRadioButton::clicked, this, [this] { chooseKind(ActionKind::MenuOutput); });
    connect(m_add, &QPushButton::clicked, this, &frmNewAction::add);
    connect(m_cancel, &QPushButton::clicked, this, &frmNewAction::cancel);
}

frmNewAction::Bound frmNewAction::bound() const
{
    Bound result;
    result.outputs.resize(std::max(m_maxPartition, 0));
    if (!m_rows || !m_rows->isOpen())
        return result;
    const std::unique_ptr<RecordSet> all = m_rows->clone();
    all->clearFilter();
    for (all->moveFirst(); !all->isEOF(); all->moveNext()) {
        const int number = all->value(QStringLiteral("ObjectNumber")).toInt();
        if (all->value(QStringLiteral("ObjectType")).toInt() == int(ActionKind::AccessCode)) {
            ++result.codeActions;
            result.codes.insert(number);
        } else {
            ++result.menuActions;
            const int p = all->value(QStringLiteral("PartitionNumber")).toInt();
            if (p >= 1 && p <= result.outputs.size())
                result.outputs[p - 1].insert(number);
        }
    }
    return result;
}

void frmNewAction::load()
{
    m_partitionEntry->setMin(1);
    m_partitionEntry->setMax(std::max(m_maxPartition, 1));
    m_numberEntry->setMin(1);
    m_numberEntry->setMax(SlotProposal::MenuOutputsPerPartition);
    // The boxes show a number of their range from the start.
    m_partitionEntry->setValue(m_partitionEntry->storedValue());
    m_numberEntry->setValue(m_numberEntry->storedValue());
    m_kind = ActionKind::MenuOutput;
    m_add->setFocus();
}

int frmNewAction::exec()
{
    load();
    return QDialog::exec();
}

void frmNewAction::chooseKind(ActionKind clicked)
{
    m_accessCode->setEnabled(false);
    m_menuOutput->setEnabled(false);
    const Bound taken = bound();
    const ActionKind kind = SlotProposal::actionKind(
        clicked, taken.menuActions, taken.codeActions, m_maxPartition, m_defaultCodeCount, m_maxAccessCode);
    if (kind == ActionKind::AccessCode) {
        m_partition = 0;
        m_partitionLabel->hide();
        m_partitionEntry->hide();
        m_numberLabel->setText(QStringLiteral("Access &code"));
        m_numberEntry->setMin(std::min(m_defaultCodeCount, m_numberEntry->min()));
        m_numberEntry->setMax(std::max(m_maxAccessCode - 1, m_defaultCodeCount));
        m_numberEntry->setMin(m_defaultCodeCount);
        if (const auto code = SlotProposal::accessCode(taken.codes, m_defaultCodeCount, m_maxAccessCode))
            m_numberEntry->setValue(*code);
    } else {
        m_partitionLabel->show();
        m_partitionEntry->show();
        m_numberLabel->setText(QStringLiteral("Output &#"));
        m_numberEntry->setMin(1);
        m_numberEntry->setMax(SlotProposal::MenuOutputsPerPartition);
        if (const auto output = SlotProposal::menuOutput(taken.outputs, m_maxPartition)) {
            m_partitionEntry->setValue(output->partition);
            m_numberEntry->setValue(output->output);
        }
    }
    m_accessCode->setEnabled(true);
    m_menuOutput->setEnabled(true);
    (kind == ActionKind::AccessCode ? m_accessCode : m_menuOutput)->setChecked(true);
    m_kind = kind;
    m_add->setFocus();
}

void frmNewAction::add()
{
    const int number = m_numberEntry->value();
    const int p = m_kind == ActionKind::MenuOutput ? m_partitionEntry->value() : 0;
    const Bound taken = bound();
    if (m_kind == ActionKind::AccessCode && taken.codes.contains(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Access code %1 is already programmed.").arg(number), MessageBoxService::OkOnly,
            QStringLiteral("ERROR!"));
        return;
    }
    if (m_kind == ActionKind::MenuOutput && p >= 1 && p <= taken.outputs.size()
        && taken.outputs.at(p - 1).contains(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Menu Output %1 for partition %2 is already programmed.").arg(number).arg(p),
            MessageBoxService::OkOnly, QStringLiteral("ERROR!"));
        return;
    }
    m_partition = p;
    m_number = number;
    accept();
}

void frmNewAction::cancel()
{
    m_cancelled = true;
    QDialog::reject();
}
