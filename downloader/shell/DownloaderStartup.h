#pragma once

#include "SingleInstance.h"
#include "common/frmStartupSplash.h"
#include "platform/db/DbConnection.h"

#include <QString>
#include <memory>

// KorvelDL's start-up before its main window exists: refuse a second
// instance on this computer (before any database access), show the splash,
// open the connection named by panels.udl and refuse a database of another
// version. Every refusal is shown in the error box and ends the start-up.
class DownloaderStartup
{
public:
    struct Options {
        QString instanceLockPath;
        QString udlPath;
    };
    // The computer's instance lock and the program folder's panels.udl.
    static Options defaultOptions();

    // The only "Downloader Version" this KorvelDL works with.
    static constexpr int RequiredVersion = 26;

    explicit DownloaderStartup(Options options = defaultOptions());
    ~DownloaderStartup();

    // False when the program must end; the reason has been shown.
    bool run();

    DbConnection connection() const { return m_connection; }
    // The splash, still shown; its new owner closes it when start-up ends.
    std::unique_ptr<frmStartupSplash> takeSplash();

    DownloaderStartup(const DownloaderStartup &) = delete;
    DownloaderStartup &operator=(const DownloaderStartup &) = delete;

private:
    void showSplash();
    void connect();
    bool checkVersion();
    void closeSplash();

    Options m_options;
    SingleInstance m_instance;
    std::unique_ptr<frmStartupSplash> m_splash;
    DbConnection m_connection;
};
