#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMainWindow>
#include <memory>

namespace OpcClient
{
class OPCServer;
}

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class frmKolvatus;
class frmStartupSplash;

// Kolvat's main window: connects to KorvelServer, registers the program as
// the loading system and hands its id to the server, and holds one status
// window per port of the server, stacked. An administrator who logged in
// adds, deletes and configures ports.
//
// Usage: create, setBus (the session bus unless told), startUp(); when it
// returns false the one message has been shown and the program ends.
class frmKolvatusParent : public QMainWindow
{
    Q_OBJECT

public:
    // 4770 twips at 15 twips per pixel: the least width of the content.
    static constexpr int LeastContentWidth = 318;

    explicit frmKolvatusParent(QWidget *parent = nullptr);
    ~frmKolvatusParent() override;

    QDBusConnection bus() const { return m_bus; }
    void setBus(const QDBusConnection &bus) { m_bus = bus; }

    // Splash, connection, registration with the database and the server,
    // status windows and size. False after error 270, 272 or 273.
    bool startUp();

    OpcClient::OPCServer *communicationsServer() const { return m_server.get(); }
    QMdiArea *workspace() const { return m_workspace; }
    // The open status windows in the order they were opened.
    QList<frmKolvatus *> statusWindows() const;

    void showSplash(int step);
    // Registers in tblProcessId and writes the id to the server; throws
    // KorvelError 270 or 273.
    void registerWithDatabase();
    // Writes the id to the server's Server_ID once; throws the server's failure.
    void sendServerId(qint16 processId);
    // False (after telling the operator) when the ports cannot be browsed.
    bool openStatusWindows();
    void closeStatusWindows();
    void stackChildren();
    void sizeParentToChildren();

    bool isPortManagementEnabled() const;
    QAction *loginAction() const { return m_loginAction; }
    QAction *logoutAction() const { return m_logoutAction; }
    QAction *addDeleteAction() const { return m_addDeleteAction; }
    QAction *configureAction() const { return m_configureAction; }
    QString helpFile() const { return m_helpFile; }

    // The caption: computer name, "\" and "Korvel Communications Server".
    static QString captionFor(const QString &computerName);

public Q_SLOTS:
    void login();
    void logout();
    void addDeletePorts();
    void configurePorts();
    void showHelpContents();
    void showHelpIndex();
    void showHelpOnHelp();
    void showAbout();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    // The window's width that shows its caption whole in the title bar.
    int captionWidth() const;
    // The screen's area that the window and its frame may cover.
    QRect availableArea() const;
    // What the window manager's caption and sizing frame add to the window.
    QSize windowFrameSize() const;
    void setPortManagementEnabled(bool enabled);
    // Removes every group and releases the server connection.
    void releaseServer();

    QDBusConnection m_bus;
    std::unique_ptr<OpcClient::OPCServer> m_server;
    std::unique_ptr<frmStartupSplash> m_splash;
    QMdiArea *m_workspace = nullptr;
    QList<QMdiSubWindow *> m_statusWindows;
    QString m_helpFile;

    QMenu *m_portMenu = nullptr;
    QAction *m_addDeleteAction = nullptr;
    QAction *m_configureAction = nullptr;
    QAction *m_loginAction = nullptr;
    QAction *m_logoutAction = nullptr;
};
