/*
 * Proposes a free user number within the caller's limits and accepts it only if no row already
 * uses it. Each setter recomputes the proposal, so the record set and the limits may arrive in any
 * order. Searches run on a clone, and the record set itself is touched again only when the dialog
 * is destroyed.
 */
#include "frmNewUserCode.h"

#include "common/General.h"
#include "common/KorvelErrors.h"
#include "controls/pages/PageGridColumns.h"
#include "platform/db/RecordSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcPages)

frmNewUserCode::frmNewUserCode(QWidget *parent)
    : QDialog(
        parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_number(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("Visual Effects"));
    setModal(true);
    m_number->setObjectName(QStringLiteral("updUserNumber"));
    // Only 0 can be chosen until the limits are set.
    m_number->setRange(0, 0);
    auto *label = new QLabel(QStringLiteral("&User Number:"), this);
    label->setBuddy(m_number);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    auto *okButton = new QPushButton(QStringLiteral("&Ok"), this);
    okButton->setObjectName(QStringLiteral("cmdOk"));
    // Enter cancels: a number is only taken by a deliberate "Ok".
    cancelButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &frmNewUserCode::cancel);
    connect(okButton, &QPushButton::clicked, this, &frmNewUserCode::ok);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_number);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmNewUserCode::~frmNewUserCode()
{
    // Without a sort the rows keep the order they were added in.
    if (!m_source || m_source->sort().isEmpty())
        return;
    try {
        // Applying the sort already in force puts the rows in order again. The error is caught
        // because an exception leaving a destructor would end the program.
        m_source->setSort(m_source->sort());
    } catch (const DbError &error) {
        qCWarning(lcPages) << "the access codes could not be sorted again:" << error.text();
    }
}

void frmNewUserCode::setAccessCodeRecordset(RecordSet *rows)
{
    m_source = rows;
    // Searching the clone leaves the caller's current row in place.
    m_rows = rows ? rows->clone() : nullptr;
    propose();
}

void frmNewUserCode::setMinimumUserId(int id)
{
    m_minimum = id;
    propose();
}

void frmNewUserCode::setMaximumUserId(int id)
{
    m_maximum = id;
    propose();
}

int frmNewUserCode::proposal() const
{
    // If no free number is found, the minimum is proposed, even though it may be taken; ok()
    // checks it.
    return PageGridColumns::lowestFreeNumber(m_rows.get(), QStringLiteral("Id"), m_minimum)
        .value_or(m_minimum);
}

void frmNewUserCode::propose()
{
    // A maximum below the minimum narrows the range to the minimum: 5 and 0 give 5 to 5. A
    // proposal above the maximum is cut back to it by the spin box.
    m_number->setRange(m_minimum, qMax(m_minimum, m_maximum));
    m_number->setValue(proposal());
}

void frmNewUserCode::ok()
{
    const int chosen = m_number->value();
    if (m_rows) {
        const bool taken = m_rows->find(
            [chosen](const RecordSet::Row &row) { return row.value(QStringLiteral("Id")).toInt() == chosen; },
            true);
        // The dialog stays open after the message so that another number can be tried.
        if (taken) {
            General::showError(DlError::UserNumberTaken.arg(chosen), General::OkExclamation);
            return;
        }
    }
    m_newUserId = chosen;
    done(QDialog::Accepted);
}

void frmNewUserCode::cancel()
{
    // Clears a number left by an earlier ok(), so 0 stands for no choice.
    m_newUserId = 0;
    done(QDialog::Rejected);
}
