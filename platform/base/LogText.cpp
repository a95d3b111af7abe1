/*
 * Forty characters cut to 32 give 35 with the dots; the replacement then runs on those alone.
 */
#include "LogText.h"

namespace LogText
{

QString cut(const QString &text, qsizetype length)
{
    QString shown = text.size() > length ? text.left(length) + QStringLiteral("...") : text;
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return shown;
}

} // namespace LogText
