/*
 * Translates port settings between the client's settings string, the numeric codes held in the
 * struct and the binary port record. Text comes in through apply(), which finds each value with
 * keyValue() and turns the line settings into codes by table. format() builds the string again
 * from the codes, while serialize() and load() move the codes themselves. The port's name is read
 * separately by portName(); apply() does not touch it.
 */
#include "PortSettings.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

#include <QStringList>

namespace
{

struct Code {
    const char *text;
    quint16 code;
};

// These codes also go into the port record, so changing a number here would give records already
// stored another meaning.
constexpr Code BaudCodes[] = { { "300", 2 }, { "600", 3 }, { "1200", 4 }, { "2400", 5 }, { "4800", 6 },
    { "9600", 7 }, { "19200", 8 }, { "38400", 9 }, { "57600", 10 }, { "115200", 11 } };
constexpr Code DataBitsCodes[] = { { "7", 2 }, { "8", 3 } };
constexpr Code ParityCodes[] = { { "None", 0 }, { "Odd", 1 }, { "Even", 2 } };
constexpr Code StopBitsCodes[] = { { "1", 0 }, { "2", 1 } };

// Writes *code only on a match, so a setter given an unlisted text such as "14400" keeps the old
// setting.
template<size_t N> bool lookup(const Code (&table)[N], const QString &text, quint16 *code)
{
    for (const Code &row : table) {
        if (text.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0) {
            *code = row.code;
            return true;
        }
    }
    return false;
}

template<size_t N> QString textOf(const Code (&table)[N], quint16 code)
{
    for (const Code &row : table) {
        if (row.code == code)
            return QLatin1String(row.text);
    }
    // load() takes codes as stored, so one may have no row. No table lists "Unknown" either, so
    // applying such a formatted string keeps the code.
    return QStringLiteral("Unknown");
}

// The text after the first "=" that follows position `from`, up to the next
// ";" or the end, trimmed; none when no "=" follows.
std::optional<QString> valueAfter(const QString &text, qsizetype from)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='), from);
    if (equals < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1Char(';'), equals + 1);
    // In "Dial Prefix = 9; Parity = Odd" the search for the prefix starts at 11, finds "=" at 12
    // and ";" at 15, and takes 15 - 12 - 1 = 2 characters from 13: " 9", trimmed to "9". Without a
    // ";" the length -1 takes the rest of the text.
    return text.mid(equals + 1, end < 0 ? -1 : end - equals - 1).trimmed();
}

} // namespace

bool PortSettings::setBaudRate(const QString &text)
{
    return lookup(BaudCodes, text.trimmed(), &baudCode);
}

bool PortSettings::setDataBits(const QString &text)
{
    return lookup(DataBitsCodes, text.trimmed(), &dataBitsCode);
}

bool PortSettings::setParity(const QString &text)
{
    return lookup(ParityCodes, text.trimmed(), &parityCode);
}

bool PortSettings::setStopBits(const QString &text)
{
    return lookup(StopBitsCodes, text.trimmed(), &stopBitsCode);
}

std::optional<QString> PortSettings::keyValue(const QString &settingsString, const QString &key)
{
    const qsizetype at = settingsString.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    const std::optional<QString> value = valueAfter(settingsString, at + key.size());
    return value ? *value : QString(QLatin1String(""));
}

std::optional<QString> PortSettings::portName(const QString &settingsString)
{
    static const QString key = QStringLiteral("communications port");
    // Lower-casing the whole string serves both the search for the key and the result: "COM2"
    // comes back as "com2".
    const QString lower = settingsString.toLower();
    const qsizetype at = lower.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const std::optional<QString> name = valueAfter(lower, at + key.size());
    if (!name || !name->contains(QLatin1String("com")))
        return std::nullopt;
    // KorvelServer.kvs keeps names as 8-bit text: a name it cannot hold would
    // come back from it as another name after a restart, and two such ports
    // as one name twice, which makes the whole document unreadable.
    for (const QChar c : *name) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return name;
}

bool PortSettings::asksDelete(const QString &settingsString)
{
    const QStringList parts = settingsString.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        if (part.trimmed().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void PortSettings::apply(const QString &s)
{
    const struct {
        const char *key;
        QString *setting;
    } texts[] = {
        { "Incoming Phone Number", &incomingPhoneNumber },
        { "Initialization String", &initializationString },
        { "Dial Prefix", &dialPrefix },
        { "Dial Suffix", &dialSuffix },
        { "Answer String", &answerString },
    };
    // An absent key gives no value and its setting is skipped, but a value that is present and
    // blank is assigned: "Dial Prefix = ;" clears the prefix.
    for (const auto &t : texts) {
        if (const auto value = keyValue(s, QLatin1String(t.key)))
            *t.setting = *value;
    }
    // An absent key becomes a null string here, which matches no table row, so the code stays as
    // it was. The setters' results are dropped: an unlisted value changes nothing and is not
    // reported.
    setBaudRate(keyValue(s, QStringLiteral("DTE to DCE baud rate")).value_or(QString()));
    setDataBits(keyValue(s, QStringLiteral("Data Bits")).value_or(QString()));
    setParity(keyValue(s, QStringLiteral("Parity")).value_or(QString()));
    setStopBits(keyValue(s, QStringLiteral("Stop Bits")).value_or(QString()));
}

QString PortSettings::baudText(quint16 code)
{
    return textOf(BaudCodes, code);
}

QString PortSettings::dataBitsText(quint16 code)
{
    return textOf(DataBitsCodes, code);
}

QString PortSettings::parityText(quint16 code)
{
    return textOf(ParityCodes, code);
}

// The stop bits are computed rather than looked up: code 0 gives "1" and code 1 gives "2", the
// inverse of StopBitsCodes.
QString PortSettings::format() const
{
    // Joined piece by piece: a setting may itself hold "%" and a digit.
    const QString pairs[] = {
        QStringLiteral("Communications port = ") + name,
        QStringLiteral("Incoming Phone Number = ") + incomingPhoneNumber,
        QStringLiteral("Initialization String = ") + initializationString,
        QStringLiteral("Dial Prefix = ") + dialPrefix,
        QStringLiteral("Dial Suffix = ") + dialSuffix,
        QStringLiteral("Answer String = ") + answerString,
        QStringLiteral("DTE to DCE baud rate = ") + baudText(baudCode),
        QStringLiteral("Data Bits = ") + dataBitsText(dataBitsCode),
        QStringLiteral("Parity = ") + parityText(parityCode),
        QStringLiteral("Stop Bits = ") + QString::number(uint(stopBitsCode) + 1),
    };
    QStringList list;
    for (const QString &pair : pairs)
        list << pair;
    return list.join(QLatin1String("; "));
}

// The order and width of these fields are the record's layout, and load() must read them in
// exactly this sequence. The reserved values are written as they were loaded, so a record passes
// through unchanged.
void PortSettings::serialize(ArchiveWriter &archive) const
{
    archive.writeString(name);
    archive.writeDword(reservedA);
    archive.writeWord(baudCode);
    archive.writeWord(dataBitsCode);
    archive.writeWord(parityCode);
    archive.writeWord(reservedB);
    archive.writeWord(stopBitsCode);
    archive.writeString(incomingPhoneNumber);
    archive.writeString(initializationString);
    archive.writeString(dialPrefix);
    archive.writeString(dialSuffix);
    archive.writeString(answerString);
}

void PortSettings::load(ArchiveReader &archive)
{
    name = archive.readString();
    reservedA = archive.readDword();
    baudCode = archive.readWord();
    dataBitsCode = archive.readWord();
    parityCode = archive.readWord();
    reservedB = archive.readWord();
    stopBitsCode = archive.readWord();
    incomingPhoneNumber = archive.readString();
    initializationString = archive.readString();
    dialPrefix = archive.readString();
    dialSuffix = archive.readString();
    answerString = archive.readString();
}
