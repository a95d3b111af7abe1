/*
 * Runs the login dialog in rounds, each with an Operator of its own that checks what was typed. OK
 * copies the two fields into the Operator and asks it whether they are valid; success ends the
 * round and leaves the Operator for the caller, while a confirmed Cancel drops it. m_roundEnded
 * links the rounds: once it is set, setConnection() only stores the connection, and the next
 * showEvent() makes a fresh Operator that receives it. Escape takes the same path as the Cancel
 * button through reject().
 */
#include "frmLogin.h"

#include "General.h"
#include "KorvelErrors.h"
#include "Operator.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

const char *const defaultCancelPrompt = "Are you sure you want to exit?";
// Help contexts for F1, chosen by the focused field; dialogContext serves any other focus and the
// Help button.
constexpr int userNameContext = 1;
constexpr int passwordContext = 4;
constexpr int dialogContext = 205;

} // namespace

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_operator(std::make_shared<Operator>())
    , m_cancelPrompt(QString::fromLatin1(defaultCancelPrompt))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    auto *keys = new QLabel(this);
    keys->setObjectName(QStringLiteral("imgKeys"));
    keys->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    auto *person = new QLabel(this);
    person->setObjectName(QStringLiteral("imgOperator"));
    person->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(32, 32));

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_userName->setMaxLength(25);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setMaxLength(10);
    m_password->setEchoMode(QLineEdit::Password);
    // Lets eventFilter() see the field gain the focus without a QLineEdit subclass.
    m_password->installEventFilter(this);

    auto *userLabel = new QLabel(QStringLiteral("&User Name:"), this);
    userLabel->setBuddy(m_userName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(m_password);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_help = new QPushButton(QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("cmdHelp"));
    // Keeps OK the default button, so Enter does not open the help or cancel when one of these two
    // has the focus.
    m_help->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(person, 0, 0, 2, 1, Qt::AlignTop);
    fields->addWidget(userLabel, 0, 1);
    fields->addWidget(m_userName, 0, 2);
    fields->addWidget(passwordLabel, 1, 1);
    fields->addWidget(m_password, 1, 2);
    fields->addWidget(keys, 0, 3, 2, 1, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    WindowFit::fixedDialog(this);

    connect(m_ok, &QPushButton::clicked, this, &frmLogin::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &frmLogin::cancelClicked);
    connect(m_help, &QPushButton::clicked, this, &frmLogin::helpClicked);
}

frmLogin::~frmLogin() = default;

void frmLogin::setConnection(const DbConnection &connection)
{
    m_connection = connection;
    // After a round has ended m_operator may be in the caller's hands, so its connection is left
    // alone; showEvent() gives the stored one to the next Operator.
    if (m_operator && !m_roundEnded)
        m_operator->setConnection(connection);
}

void frmLogin::setCancelPrompt(const QString &prompt)
{
    if (!prompt.isEmpty())
        m_cancelPrompt = prompt;
}

QString frmLogin::helpFile()
{
    return programFile(QStringLiteral("Korvel_DL.hlp"));
}

void frmLogin::okClicked()
{
    // The Operator is null between a confirmed Cancel and the next showing.
    if (!m_operator)
        return;
    // The old cursor shape is kept because both outcomes below must restore it.
    const Qt::CursorShape previous = General::setHourglass(this);
    General::disableControls(this);
    m_operator->setLoginName(m_userName->text());
    m_operator->setPassword(m_password->text());
    if (m_operator->valid()) {
        m_loginSucceeded = true;
        // The check is over: a dialog shown again is ready for typing.
        General::enableControls(this);
        General::setMousePointer(this, previous);
        // Set before accept(), which emits its signals at once: a slot that calls setConnection()
        // then no longer changes the accepted Operator.
        m_roundEnded = true;
        accept();
        return;
    }
    // Must come before setFocus(), since Qt gives no focus to a disabled widget.
    General::enableControls(this);
    General::setMousePointer(this, previous);
    General::showError(CommonError::LoginFailed);
    m_userName->setFocus(Qt::OtherFocusReason);
    m_userName->selectAll();
}

void frmLogin::cancelClicked()
{
    const int answer = MessageBoxService::instance()->messageBox(m_cancelPrompt, General::YesNoInformation);
    if (answer != MessageBoxService::Yes)
        return;
    // Clears a success left from an earlier round of the same dialog.
    m_loginSucceeded = false;
    // Gives up only this dialog's reference; loginOperator() returns null from here on.
    m_operator.reset();
    m_roundEnded = true;
    // Calls the base class by name, because this class's reject() leads back here and would ask
    // the question again.
    QDialog::reject();
}

void frmLogin::helpClicked()
{
    HelpService::showHelp(helpFile(), HelpService::ShowContext, dialogContext);
}

void frmLogin::reject()
{
    cancelClicked();
}

void frmLogin::showEvent(QShowEvent *event)
{
    // True only after OK or a confirmed Cancel, so a dialog that is merely hidden and shown again
    // keeps its Operator. The first showing uses the one made by the constructor.
    if (m_roundEnded) {
        // A new round gets a new Operator, so that what is typed now never
        // changes the identity the previous round handed out.
        m_roundEnded = false;
        m_operator = std::make_shared<Operator>();
        m_operator->setConnection(m_connection);
        m_userName->setFocus(Qt::OtherFocusReason);
        m_userName->selectAll();
    }
    QDialog::showEvent(event);
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        int context = dialogContext;
        if (focusWidget() == m_userName)
            context = userNameContext;
        else if (focusWidget() == m_password)
            context = passwordContext;
        HelpService::showHelp(helpFile(), HelpService::ShowContext, context);
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's own handler would call reject() and so bring up the cancel prompt; a close request
// such as Alt+F4 has no effect here.
void frmLogin::closeEvent(QCloseEvent *event)
{
    // No close box: OK and Cancel are the only ways out.
    event->ignore();
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password && event->type() == QEvent::FocusIn) {
        // Entering the password field selects its whole content; queued so
        // that the click that gave the focus does not undo the selection.
        QMetaObject::invokeMethod(m_password, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    // The event is passed on, so the field still handles its focus change as usual.
    return QDialog::eventFilter(watched, event);
}
