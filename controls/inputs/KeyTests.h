#pragma once

#include <QString>

// Tests of typed keys and texts shared by the input controls and the pages.
namespace General
{

// True for the codes of "0" to "9".
bool isDigit(int keyCode);
// True for the backspace code 8.
bool isBackspace(int keyCode);
// True when every character is "0" to "9"; true for the empty text.
bool allDigits(const QString &text);

} // namespace General
