#pragma once

#include <QString>

// A desktop program started without a display would be aborted by Qt with a
// message about platform plugins. Checked before the QApplication exists, so
// the user gets one line that says what is missing and how to run anyway.
namespace DisplayCheck
{

// Empty when a display can be opened as far as the environment tells (a
// platform chosen with -platform or QT_QPA_PLATFORM, a Wayland display, or
// an X display whose local socket exists), else the line to print.
QString missingDisplay(int argc, char *argv[]);

// Prints the line to standard error for the program and answers false when
// no display can be opened.
bool canOpen(const char *program, int argc, char *argv[]);

} // namespace DisplayCheck
