/*
 * Defines the log category, with debug messages off by default.
 */
#include "GroupsLogging.h"

Q_LOGGING_CATEGORY(lcGroups, "korvel.groups", QtInfoMsg)
