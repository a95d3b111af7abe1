#pragma once

#include <QString>
#include <optional>

class ArchiveReader;
class ArchiveWriter;

// The settings of one modem port and the port settings string that clients
// write to Comm_Ports.Comm_Port_Settings: pairs of key, "=" and value
// separated by ";". Keys are found without regard to case; a value is the
// text after the first "=" that follows its key up to the next ";", trimmed.
// The line settings are the serial library's codes.
struct PortSettings {
    QString name = QStringLiteral("com1");
    quint32 reservedA = 1;
    quint16 baudCode = 8; // 19200
    quint16 dataBitsCode = 3; // 8 bits
    quint16 parityCode = 0; // none
    quint16 reservedB = 0;
    quint16 stopBitsCode = 0; // 1 stop bit
    QString incomingPhoneNumber;
    QString initializationString;
    QString dialPrefix;
    QString dialSuffix;
    QString answerString;

    // Each sets its code when the text is one of the table's (without regard
    // to case) and returns whether it did; other texts leave the code.
    bool setBaudRate(const QString &text);
    bool setDataBits(const QString &text);
    bool setParity(const QString &text);
    bool setStopBits(const QString &text);

    // Applies the keys present in a settings string, in the order incoming
    // phone number, initialisation string, dial prefix, dial suffix, answer
    // string, baud rate, data bits, parity, stop bits. Absent keys keep their
    // values; a text key without "=" empties its setting.
    void apply(const QString &settingsString);

    // "Communications port = com2; Incoming Phone Number = ; ...; Stop Bits = 1"
    QString format() const;

    // The value of a key in a settings string, or none when the key is absent
    // (a key without "=" gives an empty value).
    static std::optional<QString> keyValue(const QString &settingsString, const QString &key);
    // The port a settings string names, lower case; none when the key
    // "Communications port" or its "=" is missing, the name lacks "com", or
    // it holds a character beyond 8 bits (the document could not keep it).
    static std::optional<QString> portName(const QString &settingsString);
    // True when one ";"-separated part of the string is, trimmed, the word
    // "delete" in any case: "Communications port = com2;Delete". A value that
    // merely contains the word (a modem string, a phone note) does not delete.
    static bool asksDelete(const QString &settingsString);

    static QString baudText(quint16 code); // "19200", or "Unknown"
    static QString dataBitsText(quint16 code); // "7", "8", or "Unknown"
    static QString parityText(quint16 code); // "None", "Odd", "Even", or "Unknown"

    // The port record of KorvelServer.kvs.
    void serialize(ArchiveWriter &archive) const;
    void load(ArchiveReader &archive);

    bool operator==(const PortSettings &) const = default;
};
