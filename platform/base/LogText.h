#pragma once

#include <QString>

// Text that comes from outside the program (a file, a client's request) as a
// log line or a message shows it: at most length characters, the cut marked
// by "...", and every character that does not print shown as "?", so that a
// damaged file or a hostile client cannot write a megabyte line or control
// characters into the log.
namespace LogText
{
// The length names (a port's, a class's, a group's) are cut to: longer than
// any name the programs make themselves.
inline constexpr qsizetype NameLength = 32;

QString cut(const QString &text, qsizetype length);
} // namespace LogText
