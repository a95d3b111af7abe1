/*
 * Registers the factories and the log with the server core, so that the core can create ports and
 * a scheduler without knowing their classes.
 */
#include "LinkSetup.h"

#include "JobScheduler.h"
#include "JobSession.h"
#include "LogWriter.h"
#include "OPort.h"
#include "server/core/CDoc.h"
#include "server/core/ODevice.h"

#include <QCoreApplication>

namespace Link
{
void install()
{
    ODevice::setPortFactory([](const QString &name) -> PortPtr {
        auto port = std::make_shared<OPort>(name);
        port->setSession(std::make_unique<JobSession>());
        return port;
    });
    CDoc::setSchedulerFactory([] { return std::make_unique<JobScheduler>(); });
    // serverLog() creates the writer on first use, so its thread may start here.
    PortLog::setInstance(LogWriter::serverLog());
    // The writer's rows reach the database before the application ends.
    if (QCoreApplication::instance())
        qAddPostRoutine(LogWriter::stopServerLog);
}
} // namespace Link
