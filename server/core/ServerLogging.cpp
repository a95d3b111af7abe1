/*
 * Defines the category that Qt's logging rules address as "korvel.server".
 */
#include "ServerLogging.h"

Q_LOGGING_CATEGORY(lcServer, "korvel.server")
