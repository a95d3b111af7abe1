#pragma once

#include "common/frmStartupSplash.h"
#include "platform/db/DbConnection.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class Operator;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolBar;
class frmLogViewer;

// KorvelDL's main window, "Korvel Downloader": an MDI workspace with the
// menus and toolbar that open the program's windows. It registers the
// process, clears the account locks an earlier run of this computer left
// behind, logs the operator in, and refuses logout and exit while a window
// reports Busy.
//
// Usage (after DownloaderStartup::run()): create, setConnection, load with
// the splash, show. The login opens as soon as the event loop runs.
class frmDLMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmDLMain(QWidget *parent = nullptr);
    ~frmDLMain() override;

    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection) { m_connection = connection; }

    // The second stage of start-up: process registration, purge of this
    // computer's stale account locks, placement, help file; then the login
    // is scheduled. False (after error 79) when the program must end.
    bool load(std::unique_ptr<frmStartupSplash> splash = {});

    // The account manager belongs to a library above this one: the program
    // hands over how to create it. The factory gives the window its
    // connection and operator and keeps its operator in step with
    // currentOperatorChanged. Without a factory the command stays disabled.
    using AccountManagerFactory = std::function<QWidget *(frmDLMain *mainWindow)>;
    void setAccountManagerFactory(AccountManagerFactory factory);
    QWidget *accountManager() const { return m_accountManager; }

    // The Setup dialogs (loading-system defaults, job defaults) belong to a
    // library above this one as well: the program hands over how to open
    // each. Without an opener the menu entry stays disabled.
    using SetupDialogOpener = std::function<void(frmDLMain *mainWindow)>;
    void setSystemDefaultsOpener(SetupDialogOpener opener);
    void setJobDefaultsOpener(SetupDialogOpener opener);

    std::shared_ptr<Operator> currentOperator() const { return m_currentOperator; }
    QString helpFile() const { return m_helpFile; }
    QMdiArea *workspace() const { return m_workspace; }
    frmLogViewer *logViewer() const;
    // Every loaded window, in the order the busy check asks them.
    QList<QObject *> loadedWindows() const;

Q_SIGNALS:
    // A new logged-in operator: after every login, and after operator
    // maintenance changed the logged-in operator's own row. Windows that act
    // on the operator's authority take it from here.
    void currentOperatorChanged(const std::shared_ptr<Operator> &currentOperator);

public Q_SLOTS:
    void showLogin();
    void logout();
    void exitProgram();
    void showAccountManager();
    void showLogViewer();
    void editOperators();
    void closeActiveChild();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void purgeOwnLocks(qint16 processId);
    // The account manager and log viewer commands: one instance each, created
    // on first use, shown maximized again after the operator closed it.
    QMdiSubWindow *showChild(QWidget *child, QMdiSubWindow *subWindow, QAction *menuEntry, QAction *button);
    void setCurrentOperator(const std::shared_ptr<Operator> &currentOperator);
    void programClose();
    void updateCloseButton();
    // The active child window, none when it is hidden (closed).
    QMdiSubWindow *activeChild() const;
    void showHelpContents();
    void showHelpIndex();
    void showHelpOnHelp();
    void showAbout();

    DbConnection m_connection;
    std::shared_ptr<Operator> m_currentOperator;
    std::unique_ptr<frmStartupSplash> m_splash;
    QString m_helpFile;
    bool m_ownClose = false;

    QMdiArea *m_workspace = nullptr;
    AccountManagerFactory m_accountManagerFactory;
    SetupDialogOpener m_systemDefaultsOpener;
    SetupDialogOpener m_jobDefaultsOpener;
    QPointer<QWidget> m_accountManager;
    QPointer<QMdiSubWindow> m_accountManagerWindow;
    QPointer<frmLogViewer> m_logViewer;
    QPointer<QMdiSubWindow> m_logViewerWindow;
    QTimer *m_loginTimer = nullptr;
    QToolBar *m_toolBar = nullptr;

    QAction *m_accountManagerAction = nullptr;
    QAction *m_logViewerAction = nullptr;
    QAction *m_systemAction = nullptr;
    QAction *m_operatorAction = nullptr;
    QAction *m_jobDefaultsAction = nullptr;
    QAction *m_contentsAction = nullptr;
    QAction *m_keywordAction = nullptr;
    QAction *m_usingHelpAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_logoutAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_closeAction = nullptr;
    QAction *m_toolAccountManager = nullptr;
    QAction *m_toolLogViewer = nullptr;
};
