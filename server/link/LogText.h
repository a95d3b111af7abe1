#pragma once

#include <QString>

namespace LogText
{
// Control characters (0x00 to 0x1F and 0x7F) in a text bound for tblLog,
// written as \xNN: a panel's bytes reach the log in account numbers and
// replies, and a reader that takes the text as a C string or as lines must see
// all of it. Every other character stays as it is.
QString escapeControlBytes(const QString &text);
} // namespace LogText
