/*
 * Checks how a bus device is named from its capability bytes and input count, how a numeric device
 * id becomes a six-digit key, and how modules are looked up in a record set. The first two are
 * table-driven: Qt Test runs the test function once per row of the matching _data function. The
 * lookup test builds its modules from literal SELECTs, so it needs a database connection but no
 * stored rows. Its steps share one record set and one BusDeviceData, and their order matters
 * because filters set or removed in one step affect the next.
 */
#include "common/BusDeviceData.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QtTest>

class tst_BusDeviceData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Byte 1 is looked at first. At 0 and at 136 byte 2 takes part in the choice, and below some
    // values of byte 2 the other bytes or the input count decide.
    void getDeviceName_data()
    {
        QTest::addColumn<int>("b1");
        QTest::addColumn<int>("b2");
        QTest::addColumn<int>("b3");
        QTest::addColumn<int>("b4");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("name");
        QTest::newRow("8z input") << 0 << 128 << 0 << 0 << 8 << "8z input";
        QTest::newRow("premises paging") << 0 << 128 << 2 << 0 << 0 << "Premises Paging";
        QTest::newRow("2 way paging") << 0 << 128 << 8 << 0 << 0 << "2 way paging";
        QTest::newRow("touchpad") << 0 << 128 << 64 << 0 << 0 << "2-line touchpad";
        QTest::newRow("128/0 other byte 3") << 0 << 128 << 1 << 0 << 0 << "Unknown device";
        // A fourth byte of 128 settles the name whatever byte 3 holds: 64 would otherwise mean the
        // touchpad.
        QTest::newRow("LED module") << 0 << 128 << 0 << 128 << 0 << "LED Module";
        QTest::newRow("LED module, byte 3 ignored") << 0 << 128 << 64 << 128 << 0 << "LED Module";
        QTest::newRow("128 with byte 4 other") << 0 << 128 << 0 << 1 << 0 << "Unknown device";
        QTest::newRow("128 with byte 4 64, byte 3 2") << 0 << 128 << 2 << 64 << 0 << "Unknown device";
        QTest::newRow("printer") << 0 << 130 << 9 << 9 << 9 << "Printer module";
        QTest::newRow("RF") << 0 << 140 << 0 << 0 << 0 << "RF transceiver";
        // For 144 the input count tells the devices apart: 80 and 1 have names, 8 does not.
        QTest::newRow("80z") << 0 << 144 << 0 << 0 << 80 << "80z in/16z out";
        QTest::newRow("4 relay") << 0 << 144 << 0 << 0 << 1 << "4 Relay Output";
        QTest::newRow("144 other inputs") << 0 << 144 << 0 << 0 << 8 << "Unknown device";
        QTest::newRow("automation") << 0 << 192 << 0 << 0 << 0 << "Automation module";
        QTest::newRow("DES3") << 0 << 194 << 0 << 0 << 0 << "DES3 Encryption module";
        QTest::newRow("0 other byte 2") << 0 << 1 << 0 << 0 << 0 << "Unknown device";
        // The remaining values are deliberately odd, to show that byte 1 alone is enough here.
        QTest::newRow("dual phone") << 2 << 77 << 5 << 6 << 7 << "Dual phone";
        QTest::newRow("cellular") << 4 << 0 << 0 << 0 << 0 << "Cellular backup";
        QTest::newRow("emergency paging") << 16 << 128 << 0 << 0 << 0 << "Emergency Paging Module";
        // These values would give "80z in/16z out" if byte 1 were 0, so the row proves that byte 1
        // takes precedence.
        QTest::newRow("smoke") << 32 << 144 << 0 << 0 << 80 << "Analog addressable smoke";
        QTest::newRow("access control") << 64 << 255 << 255 << 255 << 255 << "Access control";
        QTest::newRow("power supply") << 136 << 128 << 0 << 0 << 0 << "3A power supply/Trannel repeater";
        QTest::newRow("expander") << 136 << 144 << 0 << 0 << 0 << "80z in/16z out w/24v expander";
        QTest::newRow("136 other") << 136 << 130 << 0 << 0 << 0 << "Unknown device";
        QTest::newRow("other byte 1") << 1 << 128 << 0 << 0 << 0 << "Unknown device";
        // 65536 + 2 has 2 in its low 16 bits, so it must give the same name as a plain 2.
        QTest::newRow("compared as 16-bit values") << 65536 + 2 << 0 << 0 << 0 << 0 << "Dual phone";
    }
    void getDeviceName()
    {
        QFETCH(int, b1);
        QFETCH(int, b2);
        QFETCH(int, b3);
        QFETCH(int, b4);
        QFETCH(int, inputs);
        QFETCH(QString, name);
        QCOMPARE(BusDeviceData::getDeviceName(b1, b2, b3, b4, inputs), name);
    }

    // The key is the low 24 bits in upper-case hex, padded to six digits. 4660 is 0x1234 and gives
    // 001234; 0x12ABCDEF loses its top byte; -1 has all bits set and gives FFFFFF.
    void deviceIdKey_data()
    {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("4660") << 4660 << "001234";
        QTest::newRow("256") << 256 << "000100";
        QTest::newRow("largest") << 16777215 << "FFFFFF";
        QTest::newRow("above 24 bits") << 0x12ABCDEF << "ABCDEF";
        QTest::newRow("negative") << -1 << "FFFFFF";
        QTest::newRow("zero") << 0 << "000000";
    }
    void deviceIdKey()
    {
        QFETCH(qint32, id);
        QFETCH(QString, key);
        QCOMPARE(BusDeviceData::deviceIdKey(id), key);
    }

    void lookupsInTheModulesRecordSet()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase db(home);
        // One module as a SELECT without a table. The arg() calls fill the placeholders in
        // ascending order, so the values below follow the column order: bus, unit, id, inputs,
        // relay outputs, four capability bytes.
        const QString row = QStringLiteral(
            "SELECT %1 AS \"BusNumber\", %2 AS \"UnitNumber\", '%3' AS \"DeviceID\", %4 AS \"NumberInputs\", "
            "%5 AS \"NumberRelayOutputs\", %6 AS \"CapabilityByte1\", %7 AS \"CapabilityByte2\", "
            "%8 AS \"CapabilityByte3\", %9 AS \"CapabilityByte4\"");
        const QString sql
            = row.arg(3).arg(12).arg(QStringLiteral("001234")).arg(8).arg(0).arg(0).arg(128).arg(0).arg(0)
            + QStringLiteral(" UNION ALL ")
            + row.arg(3).arg(5).arg(QStringLiteral("00ABCD")).arg(80).arg(16).arg(0).arg(144).arg(0).arg(0)
            + QStringLiteral(" UNION ALL ")
            + row.arg(1).arg(12).arg(QStringLiteral("FFFFFF")).arg(0).arg(4).arg(136).arg(144).arg(2).arg(1);
        RecordSet modules;
        modules.open(db.connection(), sql);
        QCOMPARE(modules.recordCount(), 3);

        BusDeviceData data;
        data.setRecordSet(&modules);
        // The number is the unit times ten plus the bus: 123 is unit 12 on bus 3, 53 is unit 5 on
        // bus 3, and 121 is unit 12 on bus 1.
        QCOMPARE(data.getDeviceID(123), QStringLiteral("001234"));
        QCOMPARE(data.getDeviceID(53), QStringLiteral("00ABCD"));
        QCOMPARE(data.getDeviceID(121), QStringLiteral("FFFFFF"));
        // A miss gives three NUL characters, which is not an empty string, so callers cannot
        // detect it with isEmpty().
        QCOMPARE(data.getDeviceID(124), QString(3, QChar(0))); // no module there
        // The lookups must leave no filter behind, even after a miss; otherwise the searches below
        // would see fewer than three modules.
        QVERIFY(!modules.isFiltered());
        QCOMPARE(modules.recordCount(), 3);

        // 4660 is 0x1234, so it finds the module stored under 001234.
        QCOMPARE(data.getInputs(4660), 8);
        QCOMPARE(data.getOutputs(0xABCD), 16);
        QCOMPARE(data.getOutputs(0x7F001234), 0); // matched by its last six digits
        QCOMPARE(data.getOutputs(-1), 4);
        // 255 marks an unknown id for both counts, while getType answers with four zeros.
        QCOMPARE(data.getInputs(999), 255);
        QCOMPARE(data.getOutputs(999), 255);
        QCOMPARE(data.getType(0xFFFFFF), (std::array<quint8, 4> { 136, 144, 2, 1 }));
        QCOMPARE(data.getType(1), (std::array<quint8, 4> { 0, 0, 0, 0 }));

        // The search runs over the record set as the caller left it...
        modules.setFilter(
            [](const RecordSet::Row &r) { return r.value(QStringLiteral("BusNumber")).toInt() == 1; });
        // With the filter on bus 1, module 001234 on bus 3 is hidden and counts as unknown, while
        // FFFFFF on bus 1 is still found.
        QCOMPARE(data.getInputs(4660), 255);
        QCOMPARE(data.getOutputs(0xFFFFFF), 4);
        // ...while a device id lookup removes the caller's filter.
        QCOMPARE(data.getDeviceID(53), QStringLiteral("00ABCD"));
        QVERIFY(!modules.isFiltered());

        RecordSet none;
        none.open(db.connection(),
            row.arg(1).arg(1).arg(QStringLiteral("000100")).arg(1).arg(1).arg(0).arg(0).arg(0).arg(0)
                + QStringLiteral(" WHERE 1 = 0"));
        // The empty set still has its columns. Id 256 would match the key 000100 if the WHERE
        // clause let the row through, so 255 shows that an empty set is an ordinary miss.
        data.setRecordSet(&none);
        QCOMPARE(data.getOutputs(256), 255);
        QCOMPARE(data.getDeviceID(11), QString(3, QChar(0)));

        data.setRecordSet(nullptr);
        // Without a record set the lookup throws instead of returning 255. The filter text is kept
        // independently of any record set.
        QVERIFY_THROWS_EXCEPTION(DbError, data.getInputs(256));
        data.setFilter(QStringLiteral("kept"));
        QCOMPARE(data.filter(), QStringLiteral("kept"));
    }
};

QTEST_MAIN(tst_BusDeviceData)
#include "tst_BusDeviceData.moc"
