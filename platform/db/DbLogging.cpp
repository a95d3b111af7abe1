/*
 * Defines the database log category, with debug output off by default.
 */
#include "DbLogging.h"

Q_LOGGING_CATEGORY(lcDb, "korvel.db", QtWarningMsg)
