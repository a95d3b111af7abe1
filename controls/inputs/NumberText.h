#pragma once

#include <QString>

// The text conversions of the numeric entry controls.
namespace NumberText
{

// The leading decimal number of a text: optional leading blanks, an optional
// sign, digits with at most one decimal point; reading stops at the first
// other character; no number gives 0.
double leadingNumber(const QString &text);

// Formats a number with a numeric picture: "#" an optional digit, "0" a
// required digit, "." the decimal point, rounding to the picture's last
// decimal ("#.000" shows 0.128 as ".128", "##.0" shows 10.266 as "10.3").
// The empty picture shows the number plainly (at most 7 significant digits,
// as a single-precision number shows).
QString format(double value, const QString &picture);

// To the nearest integer, halves to the even neighbour.
double roundHalfEven(double value);

} // namespace NumberText
