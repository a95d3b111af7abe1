/*
 * Runs the main window from start-up to close: it hosts the child windows in an MDI workspace and
 * offers the same commands through menus and toolbar. load() registers the process, removes its
 * old locks and starts a timer, whose timeout opens the login once the event loop runs. A
 * successful login sets the current operator and announces it by signal; a failed one closes the
 * program. Child windows are created on first use, then hidden and shown again through showChild.
 * Logout and close both ask BusyCheck about the loaded windows before they go ahead.
 */
#include "frmDLMain.h"

#include "BusyCheck.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/Operator.h"
#include "common/ProcessIdentification.h"
#include "common/ProgramInfo.h"
#include "common/frmAbout.h"
#include "common/frmLogin.h"
#include "common/frmStartupSplash.h"
#include "frmLogViewer.h"
#include "frmOperator.h"
#include "platform/base/ProgramFolder.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageBoxService.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

Q_LOGGING_CATEGORY(lcMain, "korvel.shell.main")

namespace
{

// Top 0, left 0 is where the window's frame starts, title bar included, so
// that the operator can take the window by it; 12090 x 8685 twips at 15
// twips a pixel.
constexpr QPoint StartPosition(0, 0);
constexpr QSize StartSize(806, 579);
constexpr int UsingHelpContext = 209;

} // namespace

frmDLMain::frmDLMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmDLMain"));
    setWindowTitle(tr("Korvel Downloader"));
    m_workspace = new QMdiArea(this);
    m_workspace->setObjectName(QStringLiteral("mdiWorkspace"));
    setCentralWidget(m_workspace);
    // The actions must exist before the menus, which take them by pointer. The toolbar must exist
    // before the event filter is installed on it below.
    createActions();
    createMenus();
    createToolBar();
    connect(m_workspace, &QMdiArea::subWindowActivated, this, &frmDLMain::updateCloseButton);
    // Moves over the empty workspace or the toolbar hide a Close button that
    // has no active child window left to close.
    m_workspace->viewport()->setMouseTracking(true);
    // Without mouse tracking, move events would arrive only while a button is held down, and
    // eventFilter would miss plain moves.
    m_workspace->viewport()->installEventFilter(this);
    m_toolBar->setMouseTracking(true);
    m_toolBar->installEventFilter(this);

    m_loginTimer = new QTimer(this);
    m_loginTimer->setObjectName(QStringLiteral("tmrLogin"));
    // Fires once, about a millisecond after load() starts it, so the modal login opens from the
    // event loop and not inside load().
    m_loginTimer->setSingleShot(true);
    m_loginTimer->setInterval(1);
    connect(m_loginTimer, &QTimer::timeout, this, &frmDLMain::showLogin);
}

frmDLMain::~frmDLMain()
{
    // The workspace still reports activations while its children go.
    disconnect(m_workspace, nullptr, this, nullptr);
    // Still set only if the window goes before load() has finished with the splash.
    if (m_splash)
        m_splash->close();
}

void frmDLMain::createActions()
{
    // Makes an action owned by this window, not by a menu, so that a menu can be cleared and
    // refilled without destroying it.
    auto action = [this](const QString &text, const QKeySequence &shortcut, auto slot) {
        auto *a = new QAction(text, this);
        a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_accountManagerAction
        = action(tr("Account &Manager"), QKeySequence(Qt::CTRL | Qt::Key_M), &frmDLMain::showAccountManager);
    m_accountManagerAction->setEnabled(false); // until the program hands over the window
    // The set-up dialogs of the loading system and the job defaults come with
    // the jobs; their entries stay disabled until then.
    m_logViewerAction = action(tr("Log &Viewer"), QKeySequence(), &frmDLMain::showLogViewer);
    m_systemAction = new QAction(tr("&System"), this);
    m_systemAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_systemAction->setEnabled(false);
    // The opener is looked up when the entry is chosen, not when it is connected, so one handed
    // over after construction is used.
    connect(m_systemAction, &QAction::triggered, this, [this] {
        if (m_systemDefaultsOpener)
            m_systemDefaultsOpener(this);
    });
    m_operatorAction = action(tr("&Operator"), QKeySequence(Qt::CTRL | Qt::Key_O), &frmDLMain::editOperators);
    m_jobDefaultsAction = new QAction(tr("&Job Defaults"), this);
    m_jobDefaultsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    m_jobDefaultsAction->setEnabled(false);
    connect(m_jobDefaultsAction, &QAction::triggered, this, [this] {
        if (m_jobDefaultsOpener)
            m_jobDefaultsOpener(this);
    });
    m_contentsAction
        = action(tr("&Contents"), QKeySequence(Qt::CTRL | Qt::Key_C), &frmDLMain::showHelpContents);
    m_keywordAction
        = action(tr("&Keyword Search"), QKeySequence(Qt::CTRL | Qt::Key_K), &frmDLMain::showHelpIndex);
    m_usingHelpAction
        = action(tr("&Using Help"), QKeySequence(Qt::CTRL | Qt::Key_U), &frmDLMain::showHelpOnHelp);
    m_aboutAction = action(tr("&About"), QKeySequence(Qt::CTRL | Qt::Key_A), &frmDLMain::showAbout);
    m_logoutAction = action(tr("&Logout"), QKeySequence(Qt::CTRL | Qt::Key_L), &frmDLMain::logout);
    m_exitAction = action(tr("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_E), &frmDLMain::exitProgram);
}

void frmDLMain::createMenus()
{
    QMenu *accounts = menuBar()->addMenu(tr("&Accounts"));
    // The menu also lists the open child windows.
    connect(accounts, &QMenu::aboutToShow, this, [this, accounts] {
        // Rebuilt at each opening, so titles, visibility and the check mark are current. clear()
        // deletes the window entries, which the menu owns, but m_accountManagerAction survives
        // because the main window owns it.
        accounts->clear();
        accounts->addAction(m_accountManagerAction);
        const QList<QMdiSubWindow *> windows = m_workspace->subWindowList();
        bool separated = false;
        for (QMdiSubWindow *window : windows) {
            // A closed child stays in the workspace, merely hidden, so the list holds it still; it
            // must not appear as open.
            if (!window->isVisible())
                continue;
            // The separator is added with the first visible window, so with none open the menu
            // ends after its fixed entry.
            if (!separated) {
                accounts->addSeparator();
                separated = true;
            }
            QAction *entry = accounts->addAction(window->windowTitle());
            entry->setCheckable(true);
            entry->setChecked(window == m_workspace->activeSubWindow());
            connect(entry, &QAction::triggered, this,
                [this, window] { m_workspace->setActiveSubWindow(window); });
        }
    });
    // Fills the menu before its first opening; from then on the handler above replaces the
    // contents.
    accounts->addAction(m_accountManagerAction);

    // A menu title without entries that acts when chosen.
    menuBar()->addAction(m_logViewerAction);

    QMenu *setup = menuBar()->addMenu(tr("&Setup"));
    setup->addAction(m_systemAction);
    setup->addAction(m_operatorAction);
    setup->addAction(m_jobDefaultsAction);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(m_contentsAction);
    help->addAction(m_keywordAction);
    help->addAction(m_usingHelpAction);
    help->addAction(m_aboutAction);

    QMenu *logout = menuBar()->addMenu(tr("&Logout"));
    logout->addAction(m_logoutAction);
    logout->addAction(m_exitAction);
}

void frmDLMain::createToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("tlbMainToolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The key becomes the object name, which identifies the button independently of its translated
    // caption.
    auto button = [this](const QString &caption, const QString &key, const QString &toolTip,
                      QStyle::StandardPixmap picture) {
        QAction *a = m_toolBar->addAction(style()->standardIcon(picture), caption);
        a->setObjectName(key);
        a->setToolTip(toolTip);
        return a;
    };
    m_toolAccountManager = button(tr("Accounts"), QStringLiteral("AccountManager"), tr("Account Manager"),
        QStyle::SP_FileDialogDetailedView);
    m_toolAccountManager->setStatusTip(tr("Display the Account Manager dialog."));
    m_toolAccountManager->setEnabled(false);
    connect(m_toolAccountManager, &QAction::triggered, this, &frmDLMain::showAccountManager);
    QAction *operators
        = button(tr("Operator"), QStringLiteral("Operator"), tr("Edit Operator(s)"), QStyle::SP_DirHomeIcon);
    connect(operators, &QAction::triggered, this, &frmDLMain::editOperators);
    m_toolLogViewer = button(tr("Log Viewer"), QStringLiteral("LogViewer"), tr("View the Loading System Log"),
        QStyle::SP_FileDialogContentsView);
    connect(m_toolLogViewer, &QAction::triggered, this, &frmDLMain::showLogViewer);
    QAction *logout
        = button(tr("Logout "), QStringLiteral("Logout"), tr("Logout"), QStyle::SP_DialogResetButton);
    connect(logout, &QAction::triggered, this, &frmDLMain::logout);
    QAction *exit
        = button(tr("Exit "), QStringLiteral("Exit"), tr("Exit Program"), QStyle::SP_DialogCloseButton);
    connect(exit, &QAction::triggered, this, &frmDLMain::exitProgram);
    m_closeAction = button(tr("Close"), QStringLiteral("Close"), QString(), QStyle::SP_BrowserStop);
    connect(m_closeAction, &QAction::triggered, this, &frmDLMain::closeActiveChild);
    // Hidden until updateCloseButton finds a visible active child.
    m_closeAction->setVisible(false);
}

// Takes over the splash and closes it on both paths, in the failure case before the error box
// appears. On false the login timer has not been started, so no login will follow.
bool frmDLMain::load(std::unique_ptr<frmStartupSplash> splash)
{
    m_splash = std::move(splash);
    try {
        ProcessIdentification process;
        process.setConnection(m_connection);
        process.setProcessType(ProcessIdentification::Editor);
        // An existing registration is reused; the id is read afterwards, so it is available in
        // either case.
        if (!process.isRegistered())
            process.registerProcess();
        const qint16 id = process.myId();
        // Ids start at 1: a result of 0 or -1 is thrown into the handler below, so the lock purge
        // never runs with an id that belongs to no process.
        if (id < 1)
            throw KorvelError(DlError::ProgramRegistration, QStringLiteral("The process has no id."));
        purgeOwnLocks(id);
        if (m_splash)
            m_splash->close();
        m_splash.reset();
        // move() places the frame, where setGeometry() would place the
        // client area and push the title bar off the screen.
        resize(StartSize);
        move(StartPosition);
        m_helpFile = programFile(QStringLiteral("Korvel_DL.hlp"));
    } catch (const std::exception &error) {
        qCWarning(lcMain) << "start-up failed:" << error.what();
        if (m_splash)
            m_splash->close();
        m_splash.reset();
        General::showError(DlError::ProgramRegistration);
        return false;
    }
    // Reached only after registration succeeded. A failed purge does not prevent it, since
    // purgeOwnLocks handles its own errors.
    m_loginTimer->start();
    return true;
}

// Locks that an earlier run of KorvelDL on this computer left behind.
void frmDLMain::purgeOwnLocks(qint16 processId)
{
    // Failures stay inside this method: the operator sees a message and start-up goes on with the
    // old locks in place.
    try {
        RecordSet locks;
        locks.open(m_connection, QStringLiteral("SELECT * FROM \"tblCustomerLock\" WHERE \"LockedBy\" = ?"),
            { int(processId) }, QStringLiteral("tblCustomerLock"), { QStringLiteral("AccountId") });
        // Deletes from the front until the set is empty, so the loop depends on recordCount
        // falling with each deletion. With no locks found the body is skipped.
        while (locks.recordCount() > 0) {
            locks.moveFirst();
            locks.deleteRecord();
        }
        // The pending deletions are sent as one transaction; if updateBatch throws, commit is not
        // reached and the handler reports the failure.
        DbTransaction transaction(m_connection);
        locks.updateBatch();
        transaction.commit();
    } catch (const std::exception &error) {
        qCWarning(lcMain) << "purging own locks failed:" << error.what();
        General::showError(DlError::PurgeLocks);
    }
}

frmLogViewer *frmDLMain::logViewer() const
{
    return m_logViewer;
}

// Collects the objects for the busy check: this window, then the children in creation order, then
// the other top-level windows. The order matters to logout, which reports only the first busy one.
QList<QObject *> frmDLMain::loadedWindows() const
{
    QList<QObject *> windows;
    windows.append(const_cast<frmDLMain *>(this));
    const QList<QMdiSubWindow *> children = m_workspace->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *child : children) {
        // The inner widget is listed, not the frame around it, because the widget is what carries
        // the Busy properties. A frame without a widget is skipped.
        if (child->widget())
            windows.append(child->widget());
    }
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *window : topLevels) {
        if (window != this && !windows.contains(window))
            windows.append(window);
    }
    return windows;
}

void frmDLMain::setCurrentOperator(const std::shared_ptr<Operator> &currentOperator)
{
    // Stored before the signal goes out, so a receiver that reads the operator back already gets
    // the new one.
    m_currentOperator = currentOperator;
    Q_EMIT currentOperatorChanged(m_currentOperator);
}

// Serves both the first login, by timer, and a later one from logout. The old operator is dropped
// before the dialog opens and without a signal; currentOperatorChanged follows only when a login
// succeeds. A cancelled login ends in programClose.
void frmDLMain::showLogin()
{
    m_loginTimer->stop();
    m_currentOperator.reset();
    frmLogin login(this);
    login.setConnection(m_connection);
    login.exec();
    if (login.loginSucceeded() && login.loginOperator())
        setCurrentOperator(login.loginOperator());
    else
        programClose();
}

void frmDLMain::logout()
{
    // Checked before the login dialog opens, because showLogin drops the current operator at once.
    // A busy window therefore keeps its operator.
    const QList<BusyCheck::BusyWindow> busy = BusyCheck::busyWindows(loadedWindows());
    if (!busy.isEmpty()) {
        General::showError(DlError::LogoutBusy.arg(busy.first().message));
        return;
    }
    showLogin();
}

void frmDLMain::exitProgram()
{
    const int answer = MessageBoxService::instance()->messageBox(
        tr("Are you sure you want to exit?"), General::YesNoInformation);
    // The question has been answered here, so programClose is used to keep closeEvent from asking
    // it a second time.
    if (answer == MessageBoxService::Yes)
        programClose();
}

// A close the program asks for itself: no exit question, the busy check still runs.
void frmDLMain::programClose()
{
    // close() calls closeEvent before it returns, so the flag covers just this one request. It is
    // cleared afterwards, also when the close was refused, so that the title bar's close box asks
    // again.
    m_ownClose = true;
    close();
    m_ownClose = false;
}

// Decides in three stages: the exit question, the busy check, then the children. A refusal at any
// stage ignores the event and the program stays open; the first two leave the children untouched.
void frmDLMain::closeEvent(QCloseEvent *event)
{
    if (!m_ownClose) {
        const int answer = MessageBoxService::instance()->messageBox(
            tr("Are you sure you want to exit?"), General::YesNoInformation);
        if (answer != MessageBoxService::Yes) {
            event->ignore();
            return;
        }
    }
    const QList<BusyCheck::BusyWindow> busy = BusyCheck::busyWindows(loadedWindows());
    // One message for each busy window, unlike logout, so two busy windows give two boxes before
    // the close is refused.
    for (const BusyCheck::BusyWindow &window : busy)
        General::showError(DlError::CloseBusy.arg(window.message));
    if (!busy.isEmpty()) {
        event->ignore();
        return;
    }
    // The child windows close with their own checks.
    m_workspace->closeAllSubWindows();
    // Children hide when they close and so remain in this list. Visibility tells the result: a
    // hidden one has agreed to close, a visible one has refused and stops the whole close.
    const QList<QMdiSubWindow *> children = m_workspace->subWindowList();
    for (QMdiSubWindow *child : children) {
        if (child->isVisible()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void frmDLMain::setAccountManagerFactory(AccountManagerFactory factory)
{
    m_accountManagerFactory = std::move(factory);
    // An empty factory disables both the menu entry and the toolbar button again. The window
    // itself is not built here but at its first showing.
    const bool available = bool(m_accountManagerFactory);
    m_accountManagerAction->setEnabled(available);
    m_toolAccountManager->setEnabled(available);
}

void frmDLMain::setSystemDefaultsOpener(SetupDialogOpener opener)
{
    m_systemDefaultsOpener = std::move(opener);
    m_systemAction->setEnabled(bool(m_systemDefaultsOpener));
}

void frmDLMain::setJobDefaultsOpener(SetupDialogOpener opener)
{
    m_jobDefaultsOpener = std::move(opener);
    m_jobDefaultsAction->setEnabled(bool(m_jobDefaultsOpener));
}

void frmDLMain::showAccountManager()
{
    if (!m_accountManagerFactory)
        return;
    // Non-null only on the call that builds the window, which tells showChild to wrap it in a new
    // frame. If the factory returns null nothing is shown, and the next call tries again.
    QWidget *created = nullptr;
    if (!m_accountManager)
        m_accountManager = created = m_accountManagerFactory(this);
    if (!m_accountManager)
        return;
    m_accountManagerWindow
        = showChild(created, m_accountManagerWindow, m_accountManagerAction, m_toolAccountManager);
}

void frmDLMain::showLogViewer()
{
    frmLogViewer *created = nullptr;
    // The connection is set once, when the viewer is created; later calls show the same instance
    // with its state kept.
    if (!m_logViewer) {
        m_logViewer = created = new frmLogViewer;
        m_logViewer->setConnection(m_connection);
    }
    m_logViewerWindow = showChild(created, m_logViewerWindow, m_logViewerAction, m_toolLogViewer);
}

// Shows a child and returns its frame, which the caller stores for the next call. With a child
// given, a new frame is made and subWindow is ignored; with null, subWindow must be the frame of
// an earlier call. So the first call passes a widget and no frame, the second the reverse.
QMdiSubWindow *frmDLMain::showChild(
    QWidget *child, QMdiSubWindow *subWindow, QAction *menuEntry, QAction *button)
{
    setCursor(Qt::WaitCursor);
    // Both ways in are disabled because processEvents below handles waiting input: a second click
    // would otherwise enter this method again before the frame exists.
    menuEntry->setEnabled(false);
    button->setEnabled(false);
    // Let the disabled look show before the window is built.
    QCoreApplication::processEvents();
    if (child) {
        subWindow = m_workspace->addSubWindow(child);
        // Closing only hides the window: the main window keeps the instance.
        subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        // A child closed by its own close box is still the active window
        // while it hides: the button is brought up to date afterwards.
        subWindow->installEventFilter(this);
    }
    // The inner widget is shown as well as its frame, so that it does not stay hidden inside a
    // visible frame.
    subWindow->widget()->show();
    subWindow->showMaximized();
    m_workspace->setActiveSubWindow(subWindow);
    menuEntry->setEnabled(true);
    button->setEnabled(true);
    unsetCursor();
    // Called directly because showing a child that is already active need not bring a
    // subWindowActivated signal.
    updateCloseButton();
    return subWindow;
}

void frmDLMain::editOperators()
{
    frmOperator form(this);
    // An error while the form is being prepared is shown and the dialog does not open.
    try {
        form.setConnection(m_connection);
        form.setCurrentOperator(m_currentOperator);
    } catch (const std::exception &error) {
        General::showError(error);
        return;
    }
    form.exec();
    // A save of the operator's own row hands back an Operator that the new
    // login name and password recognise; every window that holds the
    // operator takes it, so none keeps working under the old identity.
    if (form.currentOperator() != m_currentOperator)
        setCurrentOperator(form.currentOperator());
}

void frmDLMain::closeActiveChild()
{
    // The child may refuse to close, so the button is set from the resulting state, not simply
    // hidden.
    if (QMdiSubWindow *active = m_workspace->activeSubWindow())
        active->close();
    updateCloseButton();
}

// Watches the workspace's viewport, the toolbar and the frames added by showChild. It only
// observes: the event is passed on to the base class and is not swallowed here.
bool frmDLMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && qobject_cast<QMdiSubWindow *>(watched)) {
        // Queued, so it runs from the event loop after the hide has finished and activeChild sees
        // the final state.
        QMetaObject::invokeMethod(this, &frmDLMain::updateCloseButton, Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseMove
        && (watched == m_toolBar || watched == m_workspace->viewport())) {
        if (!activeChild())
            m_closeAction->setVisible(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

QMdiSubWindow *frmDLMain::activeChild() const
{
    QMdiSubWindow *active = m_workspace->activeSubWindow();
    // The workspace may still name a hidden frame as active, so visibility is tested too; null
    // means there is nothing to close.
    return active && active->isVisible() ? active : nullptr;
}

void frmDLMain::updateCloseButton()
{
    QMdiSubWindow *active = activeChild();
    const bool shown = active != nullptr;
    m_closeAction->setVisible(shown);
    // The tooltip names the window that would close: a child titled "Log" gives "Close Log".
    // Activation refreshes it, so it follows the active child.
    m_closeAction->setToolTip(shown ? tr("Close ") + active->windowTitle() : QString());
}

void frmDLMain::showHelpContents()
{
    // m_helpFile is set in load(), so the help commands depend on load() having got that far.
    HelpService::showHelp(m_helpFile, HelpService::HelpTopics);
}

void frmDLMain::showHelpIndex()
{
    HelpService::showHelp(m_helpFile, HelpService::KeywordLookup, 0, QString());
}

void frmDLMain::showHelpOnHelp()
{
    HelpService::showHelp(m_helpFile, HelpService::ShowContext, UsingHelpContext);
}

void frmDLMain::showAbout()
{
    frmAbout about(this);
    about.exec();
}
