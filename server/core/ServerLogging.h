#pragma once

#include <QLoggingCategory>

// "korvel.server": the server program's own messages (document, start-up,
// message boxes). Defined once, in ServerLogging.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcServer)
