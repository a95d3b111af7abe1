/*
 * Asks for the number and folder of an account that is to be a copy of another, and checks both;
 * creating the account is left to the caller, who reads the two boxes afterwards. The number is
 * checked when the focus leaves its box, or at the latest by create(). m_numberChecked carries the
 * result from one to the other, so that a refusal is reported once, and any change of the text
 * resets it. The source's number, type and revision must be set before the dialog is shown,
 * because showEvent() builds the caption from them.
 */
#include "frmNewAccount.h"

#include "Customer.h"
#include "common/FilterValidator.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace
{
const QString Title = QStringLiteral("New Account");
const QString DefaultAccountNumber = QStringLiteral("00000000");
} // namespace

frmNewAccount::frmNewAccount(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    createControls();
}

frmNewAccount::~frmNewAccount() = default;

namespace
{
// The width of the explanation above the fields, in pixels.
constexpr int MessageWidth = 340;
} // namespace

void frmNewAccount::createControls()
{
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);

    m_accountNumber = new QLineEdit(this);
    m_accountNumber->setObjectName(QStringLiteral("txtAccountNumber"));
    m_accountNumber->setMaxLength(MaxAccountNumberLength);
    // Lets the dialog see the focus leaving both boxes without a line edit class of its own.
    m_accountNumber->installEventFilter(this);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("txtFolder"));
    m_folder->setMaxLength(MaxFolderLength);
    m_folder->installEventFilter(this);

    m_create = new QPushButton(tr("Create"), this);
    m_create->setObjectName(QStringLiteral("cmdCreate"));
    m_create->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_message, 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("New account #:"), this), 1, 0);
    grid->addWidget(m_accountNumber, 1, 1);
    grid->addWidget(new QLabel(tr("Folder:"), this), 2, 0);
    grid->addWidget(m_folder, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_create);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    WindowFit::fixedDialog(this);
    setTabOrder(m_accountNumber, m_folder);
    setTabOrder(m_folder, m_create);
    setTabOrder(m_create, m_cancel);

    // The signal also comes from setText(), not just from typing. Code that changes the text must
    // therefore set m_numberChecked afterwards, or its result is lost.
    connect(m_accountNumber, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_create->setEnabled(!text.isEmpty());
        m_numberChecked = Unchecked;
    });
    connect(m_create, &QPushButton::clicked, this, &frmNewAccount::create);
    connect(m_cancel, &QPushButton::clicked, this, &frmNewAccount::cancel);
}

// The caption is rebuilt at every show, so a dialog used again names the current source. Create is
// set here too, because an untouched empty box has sent no textChanged.
void frmNewAccount::showEvent(QShowEvent *event)
{
    buildMessageCaption();
    m_create->setEnabled(!m_accountNumber->text().isEmpty());
    m_accountNumber->setFocus();
    QDialog::showEvent(event);
}

void frmNewAccount::buildMessageCaption()
{
    // The three texts go into one arg() call, which replaces the markers together; a percent sign
    // in an account number is not taken for a marker.
    m_message->setText(
        QStringLiteral("Create a new account by copying account # %1.  (Panel Type:  %2. Revision: %3.)")
            .arg(m_sourceAccountNumber, General::panelTypeName(m_sourcePanelType),
                General::panelRevisionText(m_sourcePanelType, m_sourcePanelRevision)));
    WindowFit::fitWrappedLabel(m_message, MessageWidth);
}

QString frmNewAccount::destinationAccountNumber() const
{
    return m_accountNumber->text();
}

void frmNewAccount::setDestinationAccountNumber(const QString &number)
{
    m_accountNumber->setText(number);
}

QString frmNewAccount::destinationFolder() const
{
    return m_folder->text();
}

void frmNewAccount::setDestinationFolder(const QString &folder)
{
    m_folder->setText(Customer::isFactoryDefault(folder) ? QString() : folder.toUpper());
}

// The flag chooses both the message style and whether the dialog's title is passed along.
void frmNewAccount::showRefusal(const KorvelError &refusal, bool exclamation)
{
    General::showError(
        refusal, exclamation ? General::OkExclamation : General::OkOnly, exclamation ? Title : QString());
}

bool frmNewAccount::validateAccountNumber()
{
    QString text = m_accountNumber->text().toUpper();
    m_accountNumber->setText(text);
    FilterValidator digits;
    digits.setCharSet(QStringLiteral("0-9"));
    // Set before the first test, so each early return below leaves the number refused; only the
    // last lines turn it into Valid. It comes after setText(), whose signal would reset it.
    m_numberChecked = Refused;
    if (!digits.isValid(text, true))
        return false;
    // The box's maximum length already cuts longer text, so the upper bound only repeats that
    // limit.
    if (text.isEmpty() || text.size() > MaxAccountNumberLength) {
        showRefusal(KorvelError(DlError::AccountNumberLength), true);
        return false;
    }
    // Padding comes before the comparison, so "1234" becomes "00001234", and "0" or "000" becomes
    // "00000000" and is refused as the default number.
    text = text.rightJustified(MaxAccountNumberLength, QLatin1Char('0'));
    if (text == DefaultAccountNumber) {
        showRefusal(DlError::DefaultAccountNumber.arg(text), true);
        return false;
    }
    // Padding may change the text and so reset the check to Unchecked, which is why Valid is
    // stored after it.
    m_accountNumber->setText(text);
    m_numberChecked = Valid;
    return true;
}

bool frmNewAccount::eventFilter(QObject *watched, QEvent *event)
{
    // A refusal's message box can take the focus while the check is still running; m_validating
    // keeps that from starting a second check.
    if (event->type() == QEvent::FocusOut && !m_validating) {
        // Leaving for Cancel checks nothing; a refusal keeps the focus.
        const bool toCancel = QApplication::focusWidget() == m_cancel;
        // A box that is no longer visible is not checked, so hiding the dialog brings up no
        // message.
        if (watched == m_accountNumber && !toCancel && isVisible()) {
            m_validating = true;
            const bool valid = validateAccountNumber();
            m_validating = false;
            // The focus is still on its way to another widget here, so taking it back waits until
            // the event loop runs again. With the box as context, the call is dropped if the box
            // is destroyed first.
            if (!valid)
                QTimer::singleShot(0, m_accountNumber, [box = m_accountNumber] { box->setFocus(); });
        } else if (watched == m_folder) {
            m_folder->setText(m_folder->text().toUpper());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNewAccount::create()
{
    // A number refused on leaving its box has been reported already.
    if (m_numberChecked == Refused || (m_numberChecked == Unchecked && !validateAccountNumber()))
        return;
    // Pressing Enter in the folder box triggers Create without the focus leaving, so the upper
    // case is applied here as well. For the same reason the number may still be Unchecked above.
    m_folder->setText(m_folder->text().toUpper());
    if (Customer::isFactoryDefault(m_folder->text())) {
        showRefusal(
            DlError::FactoryDefaultFolderName.arg(QLatin1String(Customer::FactoryDefaultFolder)), false);
        return;
    }
    // Hiding ends the wait in exec(), but exec() reads the result only after this slot has
    // returned, so it gets the Accepted set below.
    hide();
    setResult(QDialog::Accepted);
    done(QDialog::Accepted);
}

void frmNewAccount::cancel()
{
    // Emptying the number is how the caller recognises a cancel. It also disables Create and
    // resets the check through textChanged.
    m_accountNumber->clear();
    m_folder->clear();
    done(QDialog::Rejected);
}
