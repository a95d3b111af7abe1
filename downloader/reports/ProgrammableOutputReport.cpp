/*
 * Writes the programmable outputs of an account as a plain text report. The content is assembled
 * in memory from the output statements that have a response set, each followed by its own
 * conditions, and is then encoded to Windows-1252 and appended to a file. The caller empties that
 * file first, so the two file functions belong together in that order. Condition wording is chosen
 * by condition type, and small helpers supply the zone, partition, key and level phrases. Both
 * file functions return an empty string on success and a readable error otherwise.
 */
#include "ProgrammableOutputReport.h"

#include "Cp1252.h"
#include "OutputReports.h"
#include "ReportContext.h"
#include "common/General.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/outputs/OutputCondition.h"
#include "platform/db/RecordSet.h"

#include <QDir>
#include <QFile>

namespace ProgrammableOutputReport
{

namespace
{

// Line ends are spelled out because the files are opened without Qt's text mode, which would
// otherwise do the translation on Windows.
const QString CrLf = QStringLiteral("\r\n");

QString tabs(int count)
{
    return QString(count, QLatin1Char('\t'));
}

// The report holds the account's output notes: a file it creates is the
// user's alone; one that exists keeps its mode.
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString pathError(const QFile &file, const QString &path)
{
    return QStringLiteral("The report file ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" could not be written: ") + file.errorString();
}

// Narrows each value to 8 bits for the shared condition readers. The content function has already
// masked the values to 0 to 255, so nothing is lost on that path.
OutputCondition::Bytes bytesOf(const int (&b)[7])
{
    return { quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3]), quint8(b[4]), quint8(b[5]),
        quint8(b[6]) };
}

// Where a zone condition comes from: a zone, a bus device, or any, as the
// shared condition readers tell it.
QString zoneSource(ReportContext &context, const int (&b)[7], bool withZoneType)
{
    const OutputCondition::Bytes bytes = bytesOf(b);
    if (const std::optional<int> zone = OutputCondition::zoneOf(bytes)) {
        // A zone condition may name no particular zone: a number below 1 is worded as any zone.
        if (*zone >= 1)
            return QStringLiteral(" from zone ") + QString::number(*zone);
        return QStringLiteral(" from any zone");
    }
    if (const std::optional<qint32> device = OutputCondition::busDeviceOf(bytes)) {
        // The device number becomes six upper-case hex digits, padded with zeros, so 4660 turns
        // into "001234". That text is the key for the device's description, while the report
        // itself shows the number converted back from it.
        const QString id = QStringLiteral("%1").arg(*device, 6, 16, QLatin1Char('0')).toUpper();
        return QStringLiteral(" from bus device ") + QString::number(General::hexToLong(id))
            + QStringLiteral(": ") + context.busDeviceText(id);
    }
    // Reached when the bytes name neither a zone nor a bus device. Only condition types that may
    // select by zone type go further; for the others the fourth byte is not read as one.
    if (!withZoneType)
        return QStringLiteral(" from any zone/bus device");
    const int zoneType = b[3];
    // 255 and 0 are both wildcards with different wording, so they are tested before the value is
    // printed as a zone type number.
    if (zoneType == 255)
        return QStringLiteral(" from any zone type or zone/bus device");
    if (zoneType == 0)
        return QStringLiteral(" from any zone type");
    return QStringLiteral(" from zone type ") + QString::number(zoneType);
}

QString partitionSuffix(const int (&b)[7], const QString &anyText)
{
    // The shared reader decides whether a partition is named. The plural and singular variants
    // below differ only in the text used when none is, so "in partition 3" reads the same from
    // both.
    const std::optional<int> partition = OutputCondition::partitionOf(bytesOf(b));
    return partition ? QStringLiteral(" in partition ") + QString::number(*partition) : anyText;
}

QString plural(const int (&b)[7])
{
    return partitionSuffix(b, QStringLiteral(" in any partitions"));
}

QString singular(const int (&b)[7])
{
    return partitionSuffix(b, QStringLiteral(" in any partition"));
}

// The key press list's words, after a blank; nothing for a code it lacks.
QString keyText(int b5)
{
    for (const CodedValue &key : OutputCondition::keyPressList()) {
        if (key.value == b5)
            return QLatin1Char(' ') + key.text;
    }
    return {};
}

QString levelText(int b3)
{
    // 255 has to be caught first, as its low five bits are all set and it would otherwise be
    // listed as levels 1 to 5.
    if (b3 == 255)
        return {};
    QString text = b3 == 0 ? QStringLiteral("Zone test  ") : QString();
    // Bit 0 stands for level 1 and bit 4 for level 5. The value 5, binary 101, gives "1  3  ", and
    // higher bits are ignored.
    for (int level = 1; level <= 5; ++level) {
        if (b3 & (1 << (level - 1)))
            text += QString::number(level) + QStringLiteral("  ");
    }
    return text;
}

} // namespace

QString outputResponseName(int response)
{
    // The number line is cut into ranges: 1 to 16 are sirens, 17 to 32 strobes and 33 to 40 the
    // named actions. For example, 20 becomes "Strobe partition 4" and 36 becomes "Toggle". Values
    // outside every range, including negative ones, end as "Unknown".
    if (response == 0)
        return QStringLiteral("Not Set");
    if (response >= 1 && response <= 16)
        return QStringLiteral("Siren partition ") + QString::number(response);
    if (response >= 17 && response <= 32)
        return QStringLiteral("Strobe partition ") + QString::number(response - 16);
    static const QStringList names { "Condition state", "Turn on", "Turn off", "Toggle", "Oneshot A",
        "Oneshot B", "Oneshot C", "Oneshot D" };
    if (response >= 33 && response <= 40)
        return names.at(response - 33);
    return QStringLiteral("Unknown");
}

QString outputConditionText(ReportContext &context, int conditionType, const int (&b)[7])
{
    // The names count from the stored columns, where the array starts at ConditionByte2. So b[0]
    // is b2, b[1] is b3 and b[3] is b5.
    const int b2 = b[0], b3 = b[1], b5 = b[3];
    switch (conditionType) {
    case 0:
        return QStringLiteral("Condition True");
    case 1:
        return QStringLiteral("Condition False");
    case 2:
        return QStringLiteral("Alarm:") + zoneSource(context, b, true) + plural(b);
    case 3:
        return QStringLiteral("Fire alarm:") + zoneSource(context, b, false) + plural(b);
    case 4:
        return QStringLiteral("Police alarm:") + zoneSource(context, b, false) + plural(b);
    case 5:
        return QStringLiteral("Medical alarm:") + zoneSource(context, b, false) + plural(b);
    case 6:
        return QStringLiteral("Auxiliary alarm:") + zoneSource(context, b, false) + plural(b);
    case 7:
        return QStringLiteral("Silent alarm:") + zoneSource(context, b, false) + plural(b);
    case 8:
        // For the types that print b2 directly, 255 means any partition and other values are shown
        // unchanged, with no offset added.
        return b2 == 255 ? QStringLiteral("Alarm cancel any partition")
                         : QStringLiteral("Alarm cancel partition ") + QString::number(b2);
    case 9:
        return b2 == 255 ? QStringLiteral("Duress code any partition")
                         : QStringLiteral("Duress code partition ") + QString::number(b2);
    case 10:
        return QStringLiteral("Zone Trip:") + zoneSource(context, b, true) + plural(b);
    case 11:
        return QStringLiteral("Zone Bypass:") + zoneSource(context, b, true) + plural(b);
    case 12:
        return QStringLiteral("Zone Trouble:") + zoneSource(context, b, true) + plural(b);
    case 13:
        return QStringLiteral("Fire trouble:") + zoneSource(context, b, false) + plural(b);
    case 14:
        // The fourth byte holds the key code here, so zoneSource is told not to read that same
        // byte as a zone type.
        return QStringLiteral("Key press:") + keyText(b5) + zoneSource(context, b, false) + plural(b);
    case 15:
        return QStringLiteral("Fail to communicate");
    case 16:
        return QStringLiteral("Arming level(s): ") + levelText(b3) + plural(b);
    case 17: {
        static const QStringList exits { " true at start of standard exit delay",
            " true at start of extended exit delay", " true at start of twice-extended exit delay" };
        // The range check protects the list access. A value such as 255 simply leaves the phrase
        // out and the partition still follows.
        return QStringLiteral("Exit Delay:") + (b3 >= 0 && b3 < 3 ? exits.at(b3) : QString()) + singular(b);
    }
    case 18: {
        // This list has an extra first entry for any delay, so the standard delay is 1 here but 0
        // in the exit list above.
        static const QStringList entries { " true at start of any entry delay",
            " true at start of standard entry delay", " true at start of extended entry delay",
            " true at start of twice-extended entry delay" };
        return QStringLiteral("Entry Delay:") + (b3 >= 0 && b3 < 4 ? entries.at(b3) : QString())
            + singular(b);
    }
    case 19:
        return QStringLiteral("Schedule ") + QString::number(b3) + singular(b);
    case 20:
        return QStringLiteral("System trouble");
    case 21:
        return QStringLiteral("AC Failure");
    case 22: {
        const std::optional<int> output = OutputCondition::outputOf(bytesOf(b));
        return QStringLiteral("Output state: ")
            + (output ? QStringLiteral(" Output ") + QString::number(*output) + QStringLiteral("'s state")
                      : QStringLiteral(" with no output selected "));
    }
    case 23:
        return QStringLiteral("Program mode");
    case 24:
        return QStringLiteral("Downloader session");
    case 25:
        return b2 == 255 ? QStringLiteral("Auto pre-arm in any partition")
                         : QStringLiteral("Auto pre-arm in partition ") + QString::number(b2);
    case 26:
        return b2 == 255 ? QStringLiteral("Open/Close in any partition")
                         : QStringLiteral("Open/Close in partition ") + QString::number(b2);
    case 27:
        return QStringLiteral("Agent release:")
            + (b3 == 0        ? QStringLiteral(" when pre-agent timer starts")
                    : b3 == 1 ? QStringLiteral(" when agent is released")
                              : QString())
            + singular(b);
    case 28: {
        QString floor;
        // Tested before the limit, as 255 would otherwise come out as a sub-floor such as
        // "Sub-165".
        if (b3 == 255) {
            floor = QStringLiteral(" Not Programmed");
        } else {
            // Numbers above the limit count basement floors, and the limit depends on the panel
            // revision. The value 25 reads "Sub-5" below revision 3 but plain 25 from revision 3
            // on, where 95 is the one that reads "Sub-5".
            const int limit = context.panelRevision() < 3 ? 20 : 90;
            floor = b3 > limit ? QStringLiteral(" Sub-") + QString::number(b3 - limit)
                               : QLatin1Char(' ') + QString::number(b3);
        }
        return QStringLiteral("Fire on floor") + floor + singular(b);
    }
    case 127:
        return QStringLiteral("Not set");
    default:
        return QStringLiteral("Unknown");
    }
}

QString emptyFile(const QString &path)
{
    QFile file(path);
    // Opening with Truncate does all the work: it creates a missing file or cuts an existing one
    // to nothing, and no bytes need writing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly))
        return pathError(file, path);
    file.close();
    return {};
}

QByteArray content(ReportContext &context)
{
    KorvelDataSource *source = context.dataSource();
    QString text;
    QString account;
    // A missing or empty customer record leaves the account number blank and the report is still
    // produced.
    if (RecordSet *customer = source->Customer(); customer && customer->recordCount() > 0)
        account = customer->value(QStringLiteral("DownloaderAccountNumber")).toString();
    text += tabs(7) + QStringLiteral("   Account # ") + account + CrLf;
    text += CrLf + CrLf;

    RecordSet *statements = source->OutputStatement();
    RecordSet *conditions = source->OutputCondition();
    if (statements) {
        const int response = statements->fieldIndex(QStringLiteral("Response"));
        // Statements with response 0 are unused outputs to this report and are left out. The
        // filter is set before the count is taken, so an account with only such statements yields
        // just the heading. The column index is looked up once and captured, sparing a name lookup
        // for each row.
        statements->setFilter(
            [response](const RecordSet::Row &row) { return row.value(response).toInt() != 0; });
    }
    if (statements && statements->recordCount() > 0) {
        for (statements->moveFirst(); !statements->isEOF(); statements->moveNext()) {
            const QVariant number = statements->value(QStringLiteral("OutputStatementNumber"));
            const auto flag = [&](const char *field) {
                return statements->value(QString::fromLatin1(field)).toInt() != 0;
            };
            text += tabs(7) + QStringLiteral("Programmable Output ") + number.toString() + CrLf;
            text += CrLf + CrLf;
            text += QLatin1Char('\t') + QStringLiteral("Response : ")
                + outputResponseName(statements->value(QStringLiteral("Response")).toInt())
                + QLatin1Char('\t')
                + (flag("Delayed") ? QStringLiteral("Output Delayed") : QStringLiteral("Output Instant"))
                + QLatin1Char('\t')
                + (flag("Toggle") ? QStringLiteral("Output Toggled") : QStringLiteral("Output not Toggled"))
                + QLatin1Char('\t')
                + (flag("Operator") ? QStringLiteral("  'And' Conditions")
                                    : QStringLiteral("  'Or' Conditions"))
                + CrLf;
            int mapping[5];
            for (int i = 0; i < 5; ++i)
                mapping[i]
                    = statements->value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt() & 0xFF;
            text += QLatin1Char('\t') + QStringLiteral("Output location : ")
                + OutputReports::outputLocationText(context, mapping) + CrLf;
            text += QLatin1Char('\t') + QStringLiteral("Notes : ")
                + statements->value(QStringLiteral("Notes")).toString() + CrLf;
            text += CrLf + CrLf;

            if (conditions) {
                const int column = conditions->fieldIndex(QStringLiteral("OutputStatementNumber"));
                const int wanted = number.toInt();
                // The filter is replaced for every statement, so the inner loop sees only the
                // conditions of the current output. Both sides are compared as integers, whatever
                // type the columns hold.
                conditions->setFilter([column, wanted](const RecordSet::Row &row) {
                    return row.value(column).toInt() == wanted;
                });
                if (conditions->recordCount() > 0) {
                    for (conditions->moveFirst(); !conditions->isEOF(); conditions->moveNext()) {
                        int b[7];
                        // Columns ConditionByte2 to ConditionByte8 fill b[0] to b[6], hence the
                        // offset of 2. Changing it would shift the meaning of each byte in
                        // outputConditionText.
                        for (int i = 0; i < 7; ++i)
                            b[i] = conditions->value(QStringLiteral("ConditionByte%1").arg(i + 2)).toInt()
                                & 0xFF;
                        const int type = conditions->value(QStringLiteral("ConditionType")).toInt() & 0xFF;
                        text += QLatin1Char('\t') + QStringLiteral("   Condition ")
                            + conditions->value(QStringLiteral("ConditionNumber")).toString()
                            + QStringLiteral("  ") + outputConditionText(context, type, b) + CrLf;
                        text += QLatin1Char('\t')
                            + (conditions->value(QStringLiteral("Inverted")).toInt() != 0
                                    ? QStringLiteral("     Inverted        Notes : ")
                                    : QStringLiteral("     Not Inverted    Notes : "))
                            + conditions->value(QStringLiteral("Notes")).toString() + CrLf;
                        text += CrLf + CrLf;
                    }
                }
            }
            text += CrLf + CrLf + CrLf;
        }
    }
    return Cp1252::encode(text);
}

QString write(ReportContext &context, const QString &path)
{
    // The whole report is built before the file is opened, so an exception while reading the data
    // leaves the file untouched.
    const QByteArray bytes = content(context);
    QFile file(path);
    // Append keeps whatever the file already holds, so calling this twice without emptyFile in
    // between would store two reports. A write that takes fewer bytes than offered counts as a
    // failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, OwnerOnly) || file.write(bytes) != bytes.size())
        return pathError(file, path);
    // QFile buffers its writes, so a full disk may only show up here. Without this check the error
    // would be lost when the file object is destroyed.
    if (!file.flush())
        return pathError(file, path);
    return {};
}

} // namespace ProgrammableOutputReport
