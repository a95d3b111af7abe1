#include "LinkLogging.h"

Q_LOGGING_CATEGORY(lcLink, "korvel.link", QtInfoMsg)
