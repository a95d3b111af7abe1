/*
 * Sends log rows to the logging category unless another log is installed; the installed pointer is
 * atomic, so it can be swapped while other threads ask for the instance.
 */
#include "PortLog.h"

#include "LinkLogging.h"

#include <atomic>

namespace
{
PortLog defaultLog;
std::atomic<PortLog *> installed { nullptr };
} // namespace

PortLog::~PortLog() = default;

void PortLog::log(quint32 accountId, const QString &portName, const QString &text)
{
    qCInfo(lcLink).noquote() << portName << "account" << accountId << ":" << text;
}

bool PortLog::flush(int)
{
    return true;
}

PortLog *PortLog::instance()
{
    PortLog *log = installed.load();
    return log ? log : &defaultLog;
}

void PortLog::setInstance(PortLog *log)
{
    installed.store(log);
}
