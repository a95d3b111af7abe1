/*
 * Compares plain character codes, so digits of other scripts fail isDigit() and therefore
 * allDigits() too.
 */
#include "KeyTests.h"

namespace General
{

bool isDigit(int keyCode)
{
    return keyCode >= '0' && keyCode <= '9';
}

bool isBackspace(int keyCode)
{
    return keyCode == 8;
}

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!isDigit(c.unicode()))
            return false;
    }
    return true;
}

} // namespace General
