/*
 * Tests the text form of a port's settings: a written command goes through apply(), and the
 * settings then in force are printed by format(). Finding the port name and the delete request are
 * static functions that read the raw text, with no settings object involved. A last test sends a
 * record through the archive writer and reader and compares the copy. Each test builds its own
 * objects, so their order does not matter.
 */
#include "server/core/ArchiveReader.h"
#include "server/core/ArchiveWriter.h"
#include "server/core/PortSettings.h"

#include <QTest>

class tst_PortSettings : public QObject
{
    Q_OBJECT

private slots:
    void newPortFormat();
    void apply_data();
    void apply();
    void portName_data();
    void portName();
    void asksDelete_data();
    void asksDelete();
    void recordRoundTrip();
};

void tst_PortSettings::newPortFormat()
{
    // Only the name is set, so the rest of the expected text is what a default-constructed
    // PortSettings holds.
    PortSettings s;
    s.name = QStringLiteral("com2");
    QCOMPARE(s.format(),
        QStringLiteral("Communications port = com2; Incoming Phone Number = ; Initialization String = ; "
                       "Dial Prefix = ; Dial Suffix = ; Answer String = ; DTE to DCE baud rate = 19200; "
                       "Data Bits = 8; Parity = None; Stop Bits = 1"));
}

void tst_PortSettings::apply_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected"); // format() after applying to a new com3

    // Shared by rows that leave the answer string and the line parameters at their defaults; the
    // rows that change one of these spell out their whole text.
    const QString tail = QStringLiteral(
        "; Answer String = ; DTE to DCE baud rate = 19200; Data Bits = 8; Parity = None; Stop Bits = 1");
    // Keys and the parity word match in capitals and without blanks, while the answer uses the
    // fixed spelling: EVEN comes back as Even. Only semicolons separate fields, so the comma
    // belongs to the dial prefix.
    QTest::newRow("other capitals, no blanks, comma kept")
        << QStringLiteral("COMMUNICATIONS PORT=COM3;dial prefix=9,;PARITY=EVEN")
        << QStringLiteral("Communications port = com3; Incoming Phone Number = ; Initialization String = ; "
                          "Dial Prefix = 9,; "
                          "Dial Suffix = ; Answer String = ; DTE to DCE baud rate = 19200; Data Bits = 8; "
                          "Parity = Even; Stop Bits = 1");
    // An unlisted rate such as 14400 leaves the field as it was, here at the 19200 in the tail.
    QTest::newRow("baud rate not in the table keeps the code")
        << QStringLiteral("Communications port = com3; DTE to DCE baud rate = 14400")
        << QStringLiteral("Communications port = com3; Incoming Phone Number = ; Initialization String = ; "
                          "Dial Prefix = ; Dial Suffix = ")
            + tail;
    // A field divides at its first equals sign, so the value is ATS0=0 and not ATS0.
    QTest::newRow("equals sign inside a value stays")
        << QStringLiteral("Communications port = com3;Initialization String=ATS0=0")
        << QStringLiteral("Communications port = com3; Incoming Phone Number = ; Initialization String = "
                          "ATS0=0; Dial Prefix = ; Dial Suffix = ")
            + tail;
    QTest::newRow("monitor's add command")
        << QStringLiteral(
               "Communications port = com3;Initialization String=&F&D2S7=150S0=0%C0;Dial Suffix=,@#999")
        << QStringLiteral("Communications port = com3; Incoming Phone Number = ; Initialization String = "
                          "&F&D2S7=150S0=0%C0; "
                          "Dial Prefix = ; Dial Suffix = ,@#999")
            + tail;
    // The fields arrive in another order than format() prints; the answer follows the fixed order.
    QTest::newRow("stop bits 2, seven data bits, odd parity, 115200")
        << QStringLiteral("Communications port = com3; Stop Bits = 2; Data Bits = 7; Parity = odd; DTE to "
                          "DCE baud rate = 115200")
        << QStringLiteral(
               "Communications port = com3; Incoming Phone Number = ; Initialization String = ; Dial Prefix "
               "= ; Dial Suffix = ; "
               "Answer String = ; DTE to DCE baud rate = 115200; Data Bits = 7; Parity = Odd; Stop Bits = 2");
    // Guards how the text is put together: with chained QString::arg calls, a %1 in a value
    // already inserted would be replaced by a later one.
    QTest::newRow("a percent and digit in a value is kept as written")
        << QStringLiteral("Communications port = com3; Dial Prefix = %1%10")
        << QStringLiteral("Communications port = com3; Incoming Phone Number = ; Initialization String = ; "
                          "Dial Prefix = %1%10; Dial Suffix = ")
            + tail;
}

void tst_PortSettings::apply()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    PortSettings s;
    s.name = QStringLiteral("com3");
    s.apply(written);
    QCOMPARE(s.format(), expected);
    // Reading the answer back changes nothing: it is the settings in force.
    PortSettings again = s;
    again.apply(expected);
    QCOMPARE(again, s);
}

void tst_PortSettings::portName_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("name"); // empty: names no port

    QTest::newRow("plain") << QStringLiteral("Communications port = com1") << QStringLiteral("com1");
    // The name comes back in lower case and ends at the semicolon.
    QTest::newRow("capitals") << QStringLiteral("communications PORT=COM2;Delete") << QStringLiteral("com2");
    QTest::newRow("lpt") << QStringLiteral("Communications port = lpt1") << QString();
    QTest::newRow("no key") << QStringLiteral("Dial Prefix = 9") << QString();
    QTest::newRow("no equals") << QStringLiteral("Communications port") << QString();
    QTest::newRow("empty") << QString() << QString();
    // The blank before the semicolon is trimmed, and both digits belong to the name.
    QTest::newRow("com10") << QStringLiteral("Communications port = com10 ; Parity=odd")
                           << QStringLiteral("com10");
    // The document holds 8-bit names only.
    QTest::newRow("8-bit name") << QStringLiteral("Communications port = com1\u00E9")
                                << QStringLiteral("com1\u00E9");
    QTest::newRow("name beyond 8 bits") << QStringLiteral("Communications port = \uFFFDcom3") << QString();
    // U+0100 is the first character beyond 8 bits, while U+00E9 above still fits. One such
    // character voids the whole name; com3 is not picked out from behind it.
    QTest::newRow("name beyond 8 bits, second form")
        << QStringLiteral("Communications port = \u0100com3") << QString();
}

void tst_PortSettings::portName()
{
    QFETCH(QString, written);
    QFETCH(QString, name);
    const std::optional<QString> found = PortSettings::portName(written);
    // An empty name column stands for no result, so a port found with an empty name would fail
    // here too.
    QCOMPARE(found.has_value(), !name.isEmpty());
    if (found)
        QCOMPARE(*found, name);
}

void tst_PortSettings::asksDelete_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("deletes");

    QTest::newRow("monitor's delete") << QStringLiteral("Communications port = com2;Delete") << true;
    QTest::newRow("capitals and blanks") << QStringLiteral("Communications port = com2 ; DELETE ") << true;
    // The word counts only as a field of its own, not inside a value.
    QTest::newRow("modem string holding the word")
        << QStringLiteral("Communications port = com2;Initialization String=ATDELETE") << false;
    QTest::newRow("phone number note")
        << QStringLiteral("Communications port = com2;Incoming Phone Number=delete me") << false;
    QTest::newRow("select") << QStringLiteral("Communications port = com2") << false;
}

void tst_PortSettings::asksDelete()
{
    QFETCH(QString, written);
    QFETCH(bool, deletes);
    QCOMPARE(PortSettings::asksDelete(written), deletes);
}

void tst_PortSettings::recordRoundTrip()
{
    PortSettings s;
    s.name = QStringLiteral("com4");
    // Every setting gets a value other than its default, so a field lost in the archive would
    // differ in the default-constructed copy.
    s.apply(QStringLiteral(
        "Communications port = com4; Incoming Phone Number = 555 0100; Initialization String = ATZ; "
        "Dial Prefix = 9,; Dial Suffix = ,,; Answer String = ATA; DTE to DCE baud rate = 2400; "
        "Data Bits = 7; Parity = Even; Stop Bits = 2"));
    // The settings text has no key for these two, so they are set directly; different numbers
    // would also show up a swap.
    s.reservedA = 7;
    s.reservedB = 3;
    ArchiveWriter writer;
    s.serialize(writer);
    ArchiveReader reader(writer.data());
    PortSettings loaded;
    loaded.load(reader);
    // load() must take exactly the bytes serialize() wrote; leftovers would shift whatever follows
    // in an archive.
    QVERIFY(reader.atEnd());
    QCOMPARE(loaded, s);
}

QTEST_GUILESS_MAIN(tst_PortSettings)
#include "tst_PortSettings.moc"
