/*
 * Connects to the server, hands it a process id obtained through the database, and shows one
 * status window per port. m_server is shared by those windows and the port dialogs, so the
 * destructor closes the windows before it releases the server. The enabled state of the port menu
 * records whether a login is in force: login() and logout() set it, and the port commands test it
 * and switch it off while they run. Adding or deleting ports closes the status windows and builds
 * them anew, after which the main window is sized to the stack.
 */
#include "frmKolvatusParent.h"

#include "KolvatErrors.h"
#include "KolvatServer.h"
#include "ServerBusyWait.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/LoginLoop.h"
#include "common/ProcessIdentification.h"
#include "common/ProgramInfo.h"
#include "common/frmAbout.h"
#include "common/frmLogin.h"
#include "common/frmStartupSplash.h"
#include "frmAddDeletePort.h"
#include "frmKolvatus.h"
#include "frmPortConfig.h"
#include "platform/base/ProgramFolder.h"
#include "platform/db/DbConnection.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageBoxService.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

Q_LOGGING_CATEGORY(lcMonitor, "korvel.monitor")

namespace
{

// 7245 x 5250 twips at 15 twips per pixel, until the status windows decide.
constexpr QSize DesignSize(483, 350);
constexpr int UsingHelpContext = 209;
// Room a title bar takes besides the caption: icon, buttons and margins.
constexpr int TitleBarButtonsWidth = 120;
// The window manager's caption and sizing frame, until it has drawn them.
constexpr QSize FrameAllowance(12, 40);

// A status window's frame: a caption, no control box, no sizing.
constexpr Qt::WindowFlags StatusWindowFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The operator closes a status window only through the main window.
class KeepOpen : public QObject
{
public:
    using QObject::QObject;

protected:
    // Swallows a close request: the ignored event makes close() report failure, and returning true
    // keeps the event from the sub window. closeStatusWindows() gets past this because it deletes
    // the windows instead of closing them.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

// The menus must exist before setPortManagementEnabled(), which uses their actions. The busy
// handler belongs to the OPCServer class rather than to one connection, so the destructor has to
// clear it.
frmKolvatusParent::frmKolvatusParent(QWidget *parent)
    : QMainWindow(parent)
    , m_bus(QDBusConnection::sessionBus())
{
    setObjectName(QStringLiteral("frmKolvatusParent"));
    resize(DesignSize);
    m_workspace = new QMdiArea(this);
    m_workspace->setObjectName(QStringLiteral("mdiWorkspace"));
    m_workspace->setBackground(palette().brush(QPalette::Dark));
    // Without ports the window is its menu bar alone: the workspace may
    // shrink to nothing.
    m_workspace->setMinimumSize(1, 1);
    // More ports than the screen holds: the window stops at the screen's
    // edge and the operator scrolls to the others.
    m_workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_workspace);
    createMenus();
    setPortManagementEnabled(false);
    OpcClient::OPCServer::setBusyHandler(&ServerBusyWait::showNotice);
}

// The status windows give up their groups while the connection still stands; then the server goes,
// and the busy handler last, so it stays set during the release.
frmKolvatusParent::~frmKolvatusParent()
{
    closeStatusWindows();
    showSplash(2);
    releaseServer();
    OpcClient::OPCServer::setBusyHandler({});
}

void frmKolvatusParent::createMenus()
{
    auto action = [this](const QString &name, const QString &text, const QKeySequence &shortcut, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_addDeleteAction = action(QStringLiteral("mnuPortAddDelete"), tr("Add/&Delete"),
        QKeySequence(Qt::CTRL | Qt::Key_D), &frmKolvatusParent::addDeletePorts);
    m_configureAction = action(QStringLiteral("mnuPortConfigure"), tr("&Configure"),
        QKeySequence(Qt::CTRL | Qt::Key_C), &frmKolvatusParent::configurePorts);
    m_loginAction
        = action(QStringLiteral("mnuLogin"), tr("Log&in"), QKeySequence(), &frmKolvatusParent::login);
    m_logoutAction
        = action(QStringLiteral("mnuLogout"), tr("Log&out"), QKeySequence(), &frmKolvatusParent::logout);

    m_portMenu = menuBar()->addMenu(tr("&Port Management"));
    m_portMenu->setObjectName(QStringLiteral("mnuPort"));
    // The menu also lists the open status windows.
    connect(m_portMenu, &QMenu::aboutToShow, this, [this] {
        // Clearing deletes the window entries, which the menu created, but merely detaches the two
        // port actions, which the main window owns. Rebuilding on each opening keeps the list in
        // step with the open windows.
        m_portMenu->clear();
        m_portMenu->addAction(m_addDeleteAction);
        m_portMenu->addAction(m_configureAction);
        if (!m_statusWindows.isEmpty())
            m_portMenu->addSeparator();
        for (QMdiSubWindow *window : std::as_const(m_statusWindows)) {
            QAction *entry = m_portMenu->addAction(window->windowTitle());
            entry->setCheckable(true);
            entry->setChecked(window == m_workspace->activeSubWindow());
            connect(entry, &QAction::triggered, this,
                [this, window] { m_workspace->setActiveSubWindow(window); });
        }
    });
    // Filled here as well, because a shortcut works only when its action is attached to a widget:
    // without this, both would be dead until the menu was first opened.
    m_portMenu->addAction(m_addDeleteAction);
    m_portMenu->addAction(m_configureAction);
    // Menu titles without entries that act when chosen.
    menuBar()->addAction(m_loginAction);
    menuBar()->addAction(m_logoutAction);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(action(QStringLiteral("mnuContents"), tr("&Contents"), QKeySequence(Qt::CTRL | Qt::Key_H),
        &frmKolvatusParent::showHelpContents));
    help->addAction(action(QStringLiteral("mnuKeywordSearch"), tr("&Keyword Search"),
        QKeySequence(Qt::CTRL | Qt::Key_K), &frmKolvatusParent::showHelpIndex));
    help->addAction(action(QStringLiteral("mnuUsingHelp"), tr("&Using Help"),
        QKeySequence(Qt::CTRL | Qt::Key_U), &frmKolvatusParent::showHelpOnHelp));
    help->addAction(action(QStringLiteral("mnuAbout"), tr("&About"), QKeySequence(Qt::CTRL | Qt::Key_A),
        &frmKolvatusParent::showAbout));
}

QString frmKolvatusParent::captionFor(const QString &computerName)
{
    return computerName + QStringLiteral("\\Korvel Communications Server");
}

// Step 1 shows the splash unless it is already up; any other step closes it if there is one.
// Either can be repeated without effect.
void frmKolvatusParent::showSplash(int step)
{
    if (step == 1) {
        if (m_splash)
            return;
        m_splash = std::make_unique<frmStartupSplash>();
        m_splash->setMessage(QStringLiteral("Starting ") + ProgramInfo::current().title);
        m_splash->show();
        QApplication::processEvents();
        return;
    }
    if (m_splash) {
        m_splash->close();
        m_splash.reset();
    }
}

// The connection comes first because the id is written over it. After a failure the server is
// released and the splash closed before the message appears, so the splash cannot cover it.
bool frmKolvatusParent::startUp()
{
    showSplash(1);
    try {
        m_server = std::make_unique<OpcClient::OPCServer>();
        if (!m_server->connectToServer(KolvatServer::ProgId, m_bus))
            throw KolvatServer::lastFailure(m_server.get());
        registerWithDatabase();
    } catch (const KorvelError &failure) {
        qCWarning(lcMonitor) << "start-up failed:" << failure.what();
        releaseServer();
        showSplash(2);
        // These two errors carry their own text for the operator; any other, such as a failed
        // connection, is wrapped in StartFailed with the ProgId and its number and description.
        if (failure.is(KolvatError::DatabaseConnect) || failure.is(KolvatError::ServerRegistration))
            General::showError(failure);
        else
            General::showError(KolvatError::StartFailed.arg(
                KolvatServer::ProgId, KolvatServer::numberAndDescription(failure)));
        return false;
    }

    showSplash(1);
    setPortManagementEnabled(false);
    setWindowTitle(captionFor(General::localComputerName()));
    openStatusWindows();
    showSplash(2);
    m_helpFile = frmLogin::helpFile();
    return true;
}

// Failing to open the database gives DatabaseConnect with the file's path and the reason; whatever
// fails afterwards, including the write to the server, gives ServerRegistration.
void frmKolvatusParent::registerWithDatabase()
{
    const QString udl = programFile(QStringLiteral("panels.udl"));
    DbConnection connection;
    try {
        connection = DbConnection::openUdl(udl);
    } catch (const std::exception &error) {
        qCWarning(lcMonitor) << "opening the database failed:" << error.what();
        throw KolvatError::DatabaseConnect.arg(udl + QLatin1Char('\n') + KorvelError::from(error).text());
    }
    try {
        qint16 id = -1;
        {
            ProcessIdentification process;
            process.setConnection(connection);
            process.setProcessType(ProcessIdentification::LoadingSystem);
            if (!process.isRegistered())
                process.registerProcess();
            id = process.myId();
        }
        // The database is needed no longer: the database manager may take it.
        connection.close();
        // Valid ids start at 1. This error is only logged: the catch below replaces it with
        // ServerRegistration.
        if (id < 1)
            throw KorvelError(CommonError::ProcessRegistration);
        sendServerId(id);
    } catch (const std::exception &error) {
        qCWarning(lcMonitor) << "registering failed:" << error.what();
        throw KorvelError(KolvatError::ServerRegistration);
    }
}

// The group exists for this one write: it gets a single item under client handle 1 and is removed
// again whether or not the write succeeded.
void frmKolvatusParent::sendServerId(qint16 processId)
{
    OpcClient::OPCGroups *groups = m_server->opcGroups();
    OpcClient::OPCGroup *group = groups->add(QStringLiteral("ServerId"));
    if (!group)
        throw KolvatServer::lastFailure(m_server.get());
    const OpcClient::OPCItems::AddResult item
        = group->opcItems()->addItems({ KolvatServer::ServerIdItem }, { 1 });
    // Evaluated left to right, so the write is tried only when the item was added and exactly one
    // server handle came back. The value goes out as a 16-bit integer.
    const bool written = Opc::succeeded(item.result) && item.serverHandles.size() == 1
        && Opc::succeeded(
            group->syncWrite(item.serverHandles, { QVariant::fromValue<qint16>(processId) }).result);
    // Taken before the group is removed, so that it describes the add or the write; it is thrown
    // only when the id was not written.
    const KorvelError failure = KolvatServer::lastFailure(m_server.get());
    groups->remove(QStringLiteral("ServerId"));
    if (!written)
        throw failure;
}

QList<frmKolvatus *> frmKolvatusParent::statusWindows() const
{
    QList<frmKolvatus *> windows;
    for (QMdiSubWindow *window : m_statusWindows)
        windows << qobject_cast<frmKolvatus *>(window->widget());
    return windows;
}

// Appends to m_statusWindows, so windows from an earlier call must be closed first, as
// addDeletePorts() does. Each window needs its server and port name before load(), which uses
// both.
bool frmKolvatusParent::openStatusWindows()
{
    QStringList ports;
    try {
        ports = KolvatServer::browsePorts(m_server.get());
    } catch (const KorvelError &failure) {
        // Without the list of ports no window can follow one; the program
        // keeps running and the operator learns why it shows none.
        qCWarning(lcMonitor) << "browsing the ports failed:" << failure.what();
        showSplash(2);
        MessageBoxService::instance()->messageBox(
            QStringLiteral("The following error occurred while listing the server's ports:  ")
            + KolvatServer::numberAndDescription(failure));
        sizeParentToChildren();
        return false;
    }
    for (const QString &port : std::as_const(ports)) {
        auto *status = new frmKolvatus;
        status->setCommunicationsServer(m_server.get());
        status->setPortName(port);
        QMdiSubWindow *window = m_workspace->addSubWindow(status, StatusWindowFlags);
        window->setObjectName(QStringLiteral("status_") + status->portName());
        window->installEventFilter(new KeepOpen(window));
        m_statusWindows << window;
        // A failed load is not fatal: the window is still shown, without live values.
        status->load();
        window->adjustSize();
        // Fixed at its natural size, so the heights that stackChildren() adds up stay true.
        window->setFixedSize(window->size());
        window->show();
    }
    sizeParentToChildren();
    return true;
}

void frmKolvatusParent::closeStatusWindows()
{
    // The member list is emptied first, so code running during the teardown finds no window that
    // is about to go.
    const QList<QMdiSubWindow *> windows = std::exchange(m_statusWindows, {});
    for (QMdiSubWindow *window : windows) {
        if (auto *status = qobject_cast<frmKolvatus *>(window->widget()))
            status->unload();
        // This only detaches the sub window and leaves it without a parent, hence the delete; the
        // status widget inside goes with it.
        m_workspace->removeSubWindow(window);
        delete window;
    }
}

void frmKolvatusParent::stackChildren()
{
    // The stack starts at the workspace's origin, not where it was scrolled to.
    m_workspace->verticalScrollBar()->setValue(0);
    m_workspace->horizontalScrollBar()->setValue(0);
    // Each window starts where the one above ends: heights of 100, 120 and 100 give tops of 0, 100
    // and 220.
    int top = 0;
    for (QMdiSubWindow *window : std::as_const(m_statusWindows)) {
        window->move(0, top);
        top += window->height();
    }
}

// Works from the content outwards, then limits the result to the screen. Without status windows,
// widest stays -1 and bottom 0, so the least width or the caption decides the width.
void frmKolvatusParent::sizeParentToChildren()
{
    stackChildren();
    int widest = -1;
    int bottom = 0;
    for (QMdiSubWindow *window : std::as_const(m_statusWindows)) {
        widest = qMax(widest, window->width());
        bottom = qMax(bottom, window->y() + window->height());
    }
    // The window manager draws the caption and sizing frame outside the
    // window; inside it stand the menu bar and the workspace's frame.
    const int frame = 2 * m_workspace->frameWidth();
    // The caption spans the whole window, so the frame is taken off here and added back below: a
    // caption of 400 with a frame of 2 asks for 398 of content.
    const int width = std::max({ widest, int(LeastContentWidth), captionWidth() - frame });
    // Before the main window is shown its menu bar counts as invisible too, yet its height is
    // needed. In a visible window, a hidden menu bar takes no height.
    const int menu = menuBar()->isVisible() || !isVisible() ? menuBar()->sizeHint().height() : 0;
    QSize wanted(width + frame, bottom + frame + menu);

    // Never past the screen's available area: the workspace scrolls instead,
    // and keeps room for the scroll bar across the other way.
    const QRect available = availableArea();
    const QSize drawn = windowFrameSize();
    // An area of 800 x 600 less a 12 x 40 frame leaves 788 x 560. A window wanting 320 x 700 is
    // too tall: with a 16 pixel scroll bar it becomes 336 wide and is cut to 560 high.
    const QSize room = available.size() - drawn;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_workspace);
    if (wanted.height() > room.height())
        wanted.rwidth() += scrollBar;
    if (wanted.width() > room.width())
        wanted.rheight() += scrollBar;
    wanted = wanted.boundedTo(room);
    setMinimumSize(0, 0);
    resize(wanted);
    if (isVisible()) {
        // Grown where it stands, it may reach past the screen's edge.
        const QSize outer = wanted + drawn;
        // right() is the last pixel inside the area, hence the + 1: on pixels 0 to 1919, a window
        // 400 wide starts at 1520 at most. The size is already bounded, so the upper limit cannot
        // fall below the lower.
        const QPoint corner(qBound(available.left(), x(), available.right() + 1 - outer.width()),
            qBound(available.top(), y(), available.bottom() + 1 - outer.height()));
        if (corner != pos())
            move(corner);
    }
}

int frmKolvatusParent::captionWidth() const
{
    // A bold title bar, as most window managers draw the active window's.
    QFont titleFont = font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + TitleBarButtonsWidth;
}

QRect frmKolvatusParent::availableArea() const
{
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    return where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize frmKolvatusParent::windowFrameSize() const
{
    // Known once the window manager has framed the window.
    const QSize drawn = frameGeometry().size() - size();
    // A window not yet shown, or whose frame has no width or no height yet, uses the allowance.
    return isVisible() && drawn.width() > 0 && drawn.height() > 0 ? drawn : FrameAllowance;
}

bool frmKolvatusParent::isPortManagementEnabled() const
{
    return m_portMenu->menuAction()->isEnabled();
}

void frmKolvatusParent::setPortManagementEnabled(bool enabled)
{
    m_portMenu->menuAction()->setEnabled(enabled);
    // The shortcuts reach the items even while their menu is closed.
    m_addDeleteAction->setEnabled(enabled);
    m_configureAction->setEnabled(enabled);
    m_logoutAction->setEnabled(enabled);
}

// If the database cannot be opened, the login state stays as it was; otherwise the outcome of the
// login loop decides it.
void frmKolvatusParent::login()
{
    const QString udl = programFile(QStringLiteral("panels.udl"));
    DbConnection connection;
    try {
        connection = DbConnection::openUdl(udl);
    } catch (const std::exception &error) {
        qCWarning(lcMonitor) << "opening the database for the login failed:" << error.what();
        General::showError(
            KolvatError::DatabaseConnect.arg(udl + QLatin1Char('\n') + KorvelError::from(error).text()));
        return;
    }
    // A cancelled login also ends a login that was in force.
    setPortManagementEnabled(LoginLoop::run(this, connection, KorvelError(KolvatError::NoConfigAuthority)));
    connection.close();
}

void frmKolvatusParent::logout()
{
    setPortManagementEnabled(false);
}

void frmKolvatusParent::addDeletePorts()
{
    if (!isPortManagementEnabled())
        return;
    const Qt::CursorShape previous = General::setHourglass(this);
    // Keeps a second port command from starting during the event processing below or while the
    // dialog is open. The guard above showed the commands were enabled, so enabling them at the
    // end restores the earlier state.
    setPortManagementEnabled(false);
    QApplication::processEvents();
    closeStatusWindows();
    {
        frmAddDeletePort dialog(this);
        dialog.setCommunicationsServer(m_server.get());
        dialog.load();
        dialog.exec();
    }
    // Browses the ports again, so the new windows match what the server has after the dialog.
    openStatusWindows();
    setPortManagementEnabled(true);
    General::setMousePointer(this, previous);
}

// The status windows stay open here, unlike in addDeletePorts(), since the dialog changes only the
// settings of existing ports.
void frmKolvatusParent::configurePorts()
{
    if (!isPortManagementEnabled())
        return;
    const Qt::CursorShape previous = General::setHourglass(this);
    setPortManagementEnabled(false);
    QApplication::processEvents();
    try {
        if (!KolvatServer::browsePorts(m_server.get()).isEmpty()) {
            frmPortConfig dialog(this);
            dialog.setCommunicationsServer(m_server.get());
            dialog.load();
            dialog.exec();
        } else {
            General::showError(KolvatError::NoPortToConfigure);
        }
    } catch (const KorvelError &failure) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("The following error occurred while listing the server's ports:  ")
            + KolvatServer::numberAndDescription(failure));
    }
    setPortManagementEnabled(true);
    General::setMousePointer(this, previous);
}

void frmKolvatusParent::showHelpContents()
{
    HelpService::showHelp(m_helpFile, HelpService::HelpTopics);
}

void frmKolvatusParent::showHelpIndex()
{
    HelpService::showHelp(m_helpFile, HelpService::KeywordLookup, 0, QString());
}

void frmKolvatusParent::showHelpOnHelp()
{
    HelpService::showHelp(m_helpFile, HelpService::ShowContext, UsingHelpContext);
}

void frmKolvatusParent::showAbout()
{
    frmAbout about(this);
    about.exec();
}

void frmKolvatusParent::closeEvent(QCloseEvent *event)
{
    closeStatusWindows();
    event->accept();
}

// Can be called again: after a failed start the destructor finds no server and returns. The groups
// are removed before the connection they belong to is dropped.
void frmKolvatusParent::releaseServer()
{
    if (!m_server)
        return;
    if (m_server->isConnected()) {
        m_server->opcGroups()->removeAll();
        m_server->disconnectFromServer();
    }
    m_server.reset();
}
