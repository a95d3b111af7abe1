#include "server/core/CServerApp.h"
#include "server/core/ServerMessageBox.h"
#include "server/core/ServerRegistration.h"
#include "server/groups/GroupsSetup.h"
#include "server/link/LinkSetup.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int signalPipe[2] = { -1, -1 };

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A termination request (the session ending, a service manager) ends the
// server in order: clients' objects, workers, ports, own locks, database.
// Whatever clients are connected: nobody is there to answer the window's
// question, and a server that stays would never purge its locks. exit()
// rather than quit(), which would ask the windows to close first.
void quitOnTerminate(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Orv"));
    app.setApplicationName(QStringLiteral("KorvelServer"));

    switch (ServerRegistration::parseCommandLine(app.arguments().mid(1))) {
    case ServerRegistration::Command::RegServer: {
        QString error;
        if (!ServerRegistration::registerServer(QCoreApplication::applicationFilePath(), &error)) {
            ServerMessageBox::show(ServerMessageBox::Critical, QStringLiteral("COM Error (80004005)"), error);
            return 1;
        }
        return 0;
    }
    case ServerRegistration::Command::UnregServer: {
        QString error;
        return ServerRegistration::unregisterServer(&error) ? 0 : 1;
    }
    case ServerRegistration::Command::None:
        break;
    }

    // The link's ports and scheduler must be in place before the document
    // reads its ports.
    Link::install();
    Groups::install();
    quitOnTerminate(app);
    CServerApp server;
    if (!server.start())
        return 1;
    const int result = app.exec();
    server.shutdown();
    return result;
}
