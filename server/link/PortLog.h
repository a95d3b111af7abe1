#pragma once

#include <QString>

// Where a port's log rows go. The server's log writer implements it; until
// one is installed the rows go to the korvel.link logging category.
class PortLog
{
public:
    virtual ~PortLog();
    virtual void log(quint32 accountId, const QString &portName, const QString &text);
    // Waits until the rows taken so far are written; false when the time ran out.
    virtual bool flush(int milliseconds);

    // The log every port writes to; never null.
    static PortLog *instance();
    // Installs a log (not owned); null restores the default.
    static void setInstance(PortLog *log);
};
