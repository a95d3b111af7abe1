#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The 8-bit Western code page the report text file is written in (Qt's own
// converters know only Latin-1 and the UTF forms). A character the page
// cannot hold is written as "?".
namespace Cp1252
{

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// The file's lines (CR LF or LF ends), decoded; on failure no lines and the
// reason, with the file's path, in *error.
QStringList readLines(const QString &path, QString *error);

} // namespace Cp1252
