#include "common/BusDeviceData.h"

#include <QtTest>

class tst_BusDeviceData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("LED module") << 0 << 128 << 0 << 128 << 0 << "LED Module";
        QTest::newRow("LED module, byte 3 ignored") << 0 << 128 << 64 << 128 << 0 << "LED Module";
        QTest::newRow("128 with byte 4 other") << 0 << 128 << 0 << 1 << 0 << "Unknown device";
        QTest::newRow("128 with byte 4 64, byte 3 2") << 0 << 128 << 2 << 64 << 0 << "Unknown device";
        QTest::newRow("printer") << 0 << 130 << 9 << 9 << 9 << "Printer module";
        QTest::newRow("RF") << 0 << 140 << 0 << 0 << 0 << "RF transceiver";
        QTest::newRow("80z") << 0 << 144 << 0 << 0 << 80 << "80z in/16z out";
        QTest::newRow("4 relay") << 0 << 144 << 0 << 0 << 1 << "4 Relay Output";
        QTest::newRow("144 other inputs") << 0 << 144 << 0 << 0 << 8 << "Unknown device";
        QTest::newRow("automation") << 0 << 192 << 0 << 0 << 0 << "Automation module";
        QTest::newRow("DES3") << 0 << 194 << 0 << 0 << 0 << "DES3 Encryption module";
        QTest::newRow("0 other byte 2") << 0 << 1 << 0 << 0 << 0 << "Unknown device";
        QTest::newRow("dual phone") << 2 << 77 << 5 << 6 << 7 << "Dual phone";
        QTest::newRow("cellular") << 4 << 0 << 0 << 0 << 0 << "Cellular backup";
        QTest::newRow("emergency paging") << 16 << 128 << 0 << 0 << 0 << "Emergency Paging Module";
        QTest::newRow("smoke") << 32 << 144 << 0 << 0 << 80 << "Analog addressable smoke";
        QTest::newRow("access control") << 64 << 255 << 255 << 255 << 255 << "Access control";
        QTest::newRow("power supply") << 136 << 128 << 0 << 0 << 0 << "3A power supply/Trannel repeater";
        QTest::newRow("expander") << 136 << 144 << 0 << 0 << 0 << "80z in/16z out w/24v expander";
        QTest::newRow("136 other") << 136 << 130 << 0 << 0 << 0 << "Unknown device";
        QTest::newRow("other byte 1") << 1 << 128 << 0 << 0 << 0 << "Unknown device";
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
};

QTEST_MAIN(tst_BusDeviceData)
#include "tst_BusDeviceData.moc"
