/*
 * Converts between typed text and numbers with "." as the decimal point, whatever the system's
 * locale. Reading collects the characters of a number and converts them in one go; writing rounds
 * to a fixed number of decimals first and then trims or pads the digits to fit the picture.
 */
#include "NumberText.h"

#include <cfenv>
#include <cmath>

namespace NumberText
{

double leadingNumber(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    QString number;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        number += text.at(i);
        ++i;
    }
    bool point = false;
    bool digits = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is no number, while "-.5" has a digit and gives -0.5.
    if (!digits)
        return 0;
    // A number too large for a double becomes infinity, so callers have to test for it.
    return number.toDouble();
}

QString format(double value, const QString &picture)
{
    if (picture.isEmpty())
        return QString::number(value, 'g', 7);
    const int pointAt = int(picture.indexOf(QLatin1Char('.')));
    const QString intPicture = pointAt < 0 ? picture : picture.left(pointAt);
    const QString decPicture = pointAt < 0 ? QString() : picture.mid(pointAt + 1);
    const int decimals = int(decPicture.count(QLatin1Char('0')) + decPicture.count(QLatin1Char('#')));
    const int requiredDecimals = int(decPicture.count(QLatin1Char('0')));
    const int requiredDigits = int(intPicture.count(QLatin1Char('0')));

    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits;
    QString decPart;
    if (const int dot = int(digits.indexOf(QLatin1Char('.'))); dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    // The sign is judged on the rounded digits: -0.04 in "0.0" shows as "0.0", not "-0.0".
    const bool negative = value < 0 && (intPart.toLongLong() != 0 || decPart.toLongLong() != 0);
    if (intPart == QLatin1String("0"))
        intPart.clear();
    while (intPart.size() < requiredDigits)
        intPart.prepend(QLatin1Char('0'));
    // Only optional decimals are trimmed: 2.5 in "#.0#" is first "2.50", then "2.5".
    while (decPart.size() > requiredDecimals && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    QString result = intPart;
    // The point stays even if no decimals are left: 5 in "#.##" shows as "5.".
    if (pointAt >= 0)
        result += QLatin1Char('.') + decPart;
    if (negative)
        result.prepend(QLatin1Char('-'));
    return result;
}

double roundHalfEven(double value)
{
    // nearbyint() follows the current rounding mode, so the caller's mode is saved and put back.
    // 2.5 gives 2 and 3.5 gives 4.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(value);
    std::fesetround(previous);
    return result;
}

} // namespace NumberText
