/*
 * By default, debug messages of the link and info messages of the status stay hidden.
 */
#include "LinkLogging.h"

Q_LOGGING_CATEGORY(lcLink, "korvel.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStatus, "korvel.status", QtWarningMsg)
