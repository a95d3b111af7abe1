#pragma once

#include <QString>

class ReportContext;

// The programmable-output report: a text file (one byte a character, the
// Western code page, CR LF line ends, tabs indenting) listing every output
// statement whose response is set, with its flags, physical output, notes
// and each condition as a sentence.
namespace ProgrammableOutputReport
{

// Empties (creates) the file. An empty text on success, else why, with the
// file's path.
QString emptyFile(const QString &path);
// Appends the whole report to the file; an empty text or the failure.
QString write(ReportContext &context, const QString &path);
// The report's bytes, as write() appends them.
QByteArray content(ReportContext &context);

QString outputResponseName(int response);
// ConditionType and ConditionByte2 to ConditionByte8 (b[0] is byte 2).
QString outputConditionText(ReportContext &context, int conditionType, const int (&b)[7]);

} // namespace ProgrammableOutputReport
