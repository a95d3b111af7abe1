#pragma once

#include <QLoggingCategory>

// Diagnostics of the data-group transfer (group lists, replies, database step).
Q_DECLARE_LOGGING_CATEGORY(lcGroups)
