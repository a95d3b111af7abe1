#pragma once

#include <QLoggingCategory>

// Diagnostics of the panel link (ports, modems, panel transactions).
Q_DECLARE_LOGGING_CATEGORY(lcLink)
