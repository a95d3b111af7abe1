/*
 * Converts between Qt strings and single-byte text, taking Latin-1 values as they are and using
 * the High table for bytes 0x80 to 0x9F. Encoding searches that table in reverse through a hash
 * built on first use, decoding indexes it directly, and readLines decodes a whole file before
 * splitting it. A byte that is decoded and encoded again comes back unchanged.
 */
#include "Cp1252.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace Cp1252
{

namespace
{

// Bytes 0x80 to 0x9F; the five the page leaves undefined keep their C1
// control code, as the system's own conversion does.
constexpr char16_t High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

const QHash<char16_t, char> &encoder()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(High[i], char(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes.append(char(c));
        } else if (const auto found = encoder().constFind(c); found != encoder().constEnd()) {
            bytes.append(found.value());
        } else {
            bytes.append('?');
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i; // one character, one "?"
        }
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Byte 0x80 gives High[0], which is U+20AC; byte 0xE9 lies outside the table and becomes
        // U+00E9.
        text.append(u >= 0x80 && u < 0xA0 ? QChar(High[u - 0x80]) : QChar(u));
    }
    return text;
}

QStringList readLines(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString() + QStringLiteral(" (") + QDir::toNativeSeparators(path)
                + QLatin1Char(')');
        return {};
    }
    QString text = decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "a\nb\n" splits into a, b and an empty part, which is dropped. An empty file therefore gives
    // no lines, like a failed open, but leaves *error untouched.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the last line's end starts no further line
    return lines;
}

} // namespace Cp1252
