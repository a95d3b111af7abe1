/*
 * Builds a modal dialog of fixed size with three buttons and stores which one ended it. The caller
 * runs exec() and then reads buttonSelected(), because the dialog result alone cannot tell All
 * from Displayed.
 */
#include "frmLogDeletionConfirmation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmLogDeletionConfirmation::frmLogDeletionConfirmation(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(tr("Log Deletion Confirmation"));
    setModal(true);

    auto *text = new QLabel(tr("Do you wish to delete all of the events in the log or just the displayed "
                               "ones?  (Not all events will be shown if Date, Account, or Description "
                               "filter is specified.)"),
        this);
    text->setWordWrap(true);

    auto *all = new QPushButton(tr("All"), this);
    all->setObjectName(QStringLiteral("cmdAll"));
    auto *displayed = new QPushButton(tr("Displayed"), this);
    displayed->setObjectName(QStringLiteral("cmdDisplayed"));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter pressed right after the dialog opens picks Cancel, the choice that deletes nothing.
    cancel->setDefault(true);
    connect(all, &QPushButton::clicked, this, [this] { select(All); });
    connect(displayed, &QPushButton::clicked, this, [this] { select(Displayed); });
    connect(cancel, &QPushButton::clicked, this, [this] { select(Cancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(all);
    buttons->addWidget(displayed);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    setFixedWidth(420);
    // Taken last, since the size hint counts the text and buttons once the layout holds them.
    setFixedHeight(sizeHint().height());
}

// Escape comes here without passing through select(), so the choice is stored here as well.
void frmLogDeletionConfirmation::reject()
{
    m_buttonSelected = Cancel;
    QDialog::reject();
}

void frmLogDeletionConfirmation::select(Selection selection)
{
    m_buttonSelected = selection;
    // The choice is already stored, so Cancel goes straight to the base class instead of through
    // the override above.
    if (selection == Cancel)
        QDialog::reject();
    else
        accept();
}
