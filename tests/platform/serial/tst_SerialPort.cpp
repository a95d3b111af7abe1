#include "platform/serial/SerialPort.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

class tst_SerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }

    void devicePathFromSettings()
    {
        QCOMPARE(SerialPort::devicePath(2), QStringLiteral("/dev/ttyS2"));
        QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"))
            .setValue(QStringLiteral("Ports/com3"), QStringLiteral("/dev/pts/99"));
        QCOMPARE(SerialPort::devicePath(2), QStringLiteral("/dev/pts/99"));
        QCOMPARE(SerialPort::devicePath(0), QStringLiteral("/dev/ttyS0"));
    }

    void openFailures()
    {
        SerialPort port;
        QVERIFY(!port.open(-1));
        QVERIFY(!port.openDevice(m_settings.filePath(QStringLiteral("no-such-device"))));
        QCOMPARE(port.errorNumber(), ENOENT);
        QVERIFY(port.errorString().contains(QStringLiteral("no-such-device")));
        QVERIFY(!port.isOpen());
        QCOMPARE(port.write("x"), -1);
        uint8_t byte = 0;
        QCOMPARE(port.readByte(&byte), SerialPort::ReadResult::Failed);
        QVERIFY(!port.setLineSettings(8, 0, 3, 0));
        QFile plain(m_settings.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!port.openDevice(plain.fileName())); // not a terminal
    }

    void lineSettings_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("flags");
        // A pseudo-terminal keeps speed and stop bits but forces 8 bits
        // without parity, so only those two can be read back here.
        QTest::newRow("19200 8N1") << 8 << 0 << 3 << 0 << true << int(B19200) << 0;
        QTest::newRow("300 7E2") << 2 << 2 << 2 << 1 << true << int(B300) << int(CSTOPB);
        QTest::newRow("115200 8O1") << 11 << 1 << 3 << 0 << true << int(B115200) << 0;
        QTest::newRow("baud code 12") << 12 << 0 << 3 << 0 << false << 0 << 0;
        QTest::newRow("baud code 1") << 1 << 0 << 3 << 0 << false << 0 << 0;
        QTest::newRow("parity 3") << 8 << 3 << 3 << 0 << false << 0 << 0;
        QTest::newRow("data bits 4") << 8 << 0 << 4 << 0 << false << 0 << 0;
        QTest::newRow("stop bits 2") << 8 << 0 << 3 << 2 << false << 0 << 0;
    }

    void lineSettings()
    {
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(bool, applied);
        QFETCH(int, speed);
        QFETCH(int, flags);
        PanelSimulator sim;
        QVERIFY(sim.start());
        SerialPort port;
        QVERIFY(port.openDevice(sim.devicePath()));
        QCOMPARE(port.setLineSettings(baud, parity, dataBits, stopBits), applied);
        if (!applied)
            return;
        termios tio {};
        const int fd = ::open(sim.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        ::tcgetattr(fd, &tio);
        ::close(fd);
        QCOMPARE(int(::cfgetospeed(&tio)), speed);
        QCOMPARE(int(tio.c_cflag & CSTOPB), flags);
    }

    void bytesInAndOut()
    {
        PanelSimulator sim;
        QVERIFY(sim.start());
        SerialPort port;
        QVERIFY(port.openDevice(sim.devicePath()));
        uint8_t byte = 0;
        QCOMPARE(port.readByte(&byte), SerialPort::ReadResult::NoneWaiting);
        QCOMPARE(port.bytesWaiting(), 0);
        QCOMPARE(port.write("AT\r"), 3);
        QVERIFY(QTest::qWaitFor([&] { return port.bytesWaiting() >= 9; }, 5000));
        QCOMPARE(port.takeByte(), int('A'));
        QCOMPARE(port.readByte(&byte), SerialPort::ReadResult::Read);
        QCOMPARE(byte, uint8_t('T'));
        port.discardInput();
        QCOMPARE(port.bytesWaiting(), 0);
        QCOMPARE(port.takeByte(), -1);
        QVERIFY(port.close());
        QVERIFY(!port.isOpen());
    }

    void waitingReadTakesTheByteThatArrives()
    {
        PanelSimulator sim;
        QVERIFY(sim.start());
        SerialPort port;
        QVERIFY(port.openDevice(sim.devicePath()));
        uint8_t byte = 0;
        QCOMPARE(port.readByte(&byte, 50), SerialPort::ReadResult::NoneWaiting);
        QCOMPARE(port.write("AT\r"), 3);
        QCOMPARE(port.readByte(&byte, 5000), SerialPort::ReadResult::Read);
        QCOMPARE(byte, uint8_t('A'));
        QCOMPARE(port.readByte(&byte, 5000), SerialPort::ReadResult::Read);
        QCOMPARE(byte, uint8_t('T'));
    }

    void waitingReadFailsWhenTheFarEndHangsUp()
    {
        PanelSimulator sim;
        QVERIFY(sim.start());
        SerialPort port;
        QVERIFY(port.openDevice(sim.devicePath()));
        sim.stop();
        uint8_t byte = 0;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(port.readByte(&byte, 60000), SerialPort::ReadResult::Failed);
        QVERIFY(port.errorNumber() != 0);
        // The hang-up ends the wait; it does not run to its end.
        QVERIFY(timer.elapsed() < 60000);
    }

private:
    QTemporaryDir m_settings;
};

QTEST_GUILESS_MAIN(tst_SerialPort)
#include "tst_SerialPort.moc"
