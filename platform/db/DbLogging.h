#pragma once

#include <QLoggingCategory>

// Diagnostics of the database layer. Statements are logged without their
// bound values, which may hold access codes.
Q_DECLARE_LOGGING_CATEGORY(lcDb)
