/*
 * Rewrites control characters as visible text, so that 0x1B becomes the four characters \x1B.
 */
#include "LogText.h"

namespace LogText
{

QString escapeControlBytes(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // toUpper() applies to the hex digits only, so the x stays small.
        if (unit < 0x20 || unit == 0x7F)
            escaped += QStringLiteral("\\x")
                + QStringLiteral("%1").arg(uint(unit), 2, 16, QLatin1Char('0')).toUpper();
        else
            escaped += c;
    }
    return escaped;
}

} // namespace LogText
