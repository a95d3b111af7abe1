#pragma once

#include <QLoggingCategory>

// Diagnostics of the panel link (ports, modems, panel transactions).
Q_DECLARE_LOGGING_CATEGORY(lcLink)

// Every change of a port's Status item, in order, with a monotonic time
// stamp: "<port>\t<microseconds of the monotonic clock>\t<text>". Off by
// default; tests and the performance harness turn it on
// (QT_LOGGING_RULES="korvel.status.info=true"), since an OPC client only sees
// the values that last an update period.
Q_DECLARE_LOGGING_CATEGORY(lcStatus)
