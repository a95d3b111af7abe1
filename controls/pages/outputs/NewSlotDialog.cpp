/*
 * Holds what the add dialogs for numbered slots have in common: the partition box, the two
 * buttons, the running of the dialog and the cancelled mark. A derived dialog passes its laid-out
 * boxes to setEntries, and supplies load, which exec calls before showing, and add, which the
 * button calls.
 */
#include "NewSlotDialog.h"

#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewSlotDialog::NewSlotDialog(const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_partitionLabel(new QLabel(QStringLiteral("&Partition"), this))
    , m_partitionEntry(new NumberTranslator(this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(title);
    m_partitionEntry->setObjectName(QStringLiteral("ntrPartition"));
    m_partitionLabel->setBuddy(m_partitionEntry->textBox());
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &NewSlotDialog::add);
    connect(m_cancel, &QPushButton::clicked, this, &NewSlotDialog::cancel);
}

// Meant to be called once, from the derived constructor: it installs the dialog's only top layout,
// which takes over entries.
void NewSlotDialog::setEntries(QLayout *entries, const QList<QWidget *> &chain)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entries);
    layout->addLayout(buttons);
    QList<QWidget *> order = chain;
    order << m_add << m_cancel;
    // Links neighbours: a chain of two boxes gives box 1, box 2, "Add", "Cancel" in three calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void NewSlotDialog::startRange(NumberTranslator *entry, int max)
{
    entry->setMin(1);
    // A maximum of 0 still gives the valid range 1..1.
    entry->setMax(std::max(max, 1));
    entry->setValue(entry->storedValue());
}

std::unique_ptr<RecordSet> NewSlotDialog::allRows() const
{
    // The pointer clears itself if the caller's record set is destroyed, so callers must expect
    // null.
    if (!m_rows || !m_rows->isOpen())
        return nullptr;
    std::unique_ptr<RecordSet> all = m_rows->clone();
    all->clearFilter();
    return all;
}

int NewSlotDialog::exec()
{
    load();
    return QDialog::exec();
}

void NewSlotDialog::cancel()
{
    m_cancelled = true;
    // Qualified on purpose: the overridden reject() calls cancel(), and an unqualified call would
    // recurse without end.
    QDialog::reject();
}
