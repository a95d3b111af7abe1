/*
 * Expands a compact character notation into a plain list when it is assigned, then tests texts
 * against that list. setCharSet stores both forms together, so isValid can search the expanded one
 * while its error box quotes the notation. Before the first assignment both are empty and only an
 * empty text passes.
 */
#include "FilterValidator.h"

#include "General.h"
#include "KorvelErrors.h"

QString FilterValidator::expand(const QString &charSet)
{
    QString allowed;
    const qsizetype n = charSet.size();
    auto startsRange = [&](qsizetype i) { return i + 2 < n && charSet.at(i + 1) == QLatin1Char('-'); };
    qsizetype i = 0;
    while (i < n) {
        if (startsRange(i)) {
            const char16_t first = charSet.at(i).unicode();
            // The counter below is wider than a character, so a range ending at code 65535 stops
            // instead of wrapping round to 0.
            const char16_t last = charSet.at(i + 2).unicode();
            // A reversed range stands for nothing.
            for (char32_t c = first; first <= last && c <= last; ++c)
                allowed.append(QChar(char16_t(c)));
            // For "a-c-e", i goes from 0 to 2, c starts the second range, and the result is
            // "abccde".
            i += 2;
            // The end of a range may start the next one ("a-c-e"); otherwise
            // it was taken by this range.
            if (!startsRange(i))
                ++i;
            continue;
        }
        allowed.append(charSet.at(i));
        ++i;
    }
    return allowed;
}

QString FilterValidator::errorText(const QString &charSet)
{
    return QStringLiteral("Only characters in the range of ") + charSet + QStringLiteral(" are allowed.");
}

void FilterValidator::setCharSet(const QString &charSet)
{
    m_charSet = charSet;
    m_allowed = expand(charSet);
}

bool FilterValidator::isValid(const QString &text, bool displayErrMesg) const
{
    for (const QChar c : text) {
        if (!m_allowed.contains(c, Qt::CaseSensitive)) {
            if (displayErrMesg)
                General::showError(CommonError::InvalidCharacter, errorText(m_charSet));
            return false;
        }
    }
    return true;
}
