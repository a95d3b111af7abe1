#include "platform/serial/SerialPort.h"
#include "tools/panelsim/PanelSimulator.h"

#include <QtTest>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// The far end of the line in the signal test, and the signals seen: the
// third puts a byte on the line.
int g_farEnd = -1;
std::atomic<int> g_signals { 0 };

void onTimerSignal(int)
{
    if (++g_signals == 3) {
        const char byte = 'A';
        [[maybe_unused]] const ssize_t written = ::write(g_farEnd, &byte, 1);
    }
}
} // namespace

class tst_SerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QVERIFY(QDir().mkpath(lockFolder()));
        SerialPort::setLockFolders({ lockFolder() });
    }

    // A second port on a line that is open fails, names the device, and
    // opens once the first has let go; the lock file follows the convention.
    void lineIsHeldForExclusiveUse()
    {
        PanelSimulator sim;
        QVERIFY(sim.start());
        SerialPort first;
        QVERIFY(first.openDevice(sim.devicePath()));
        QCOMPARE(first.lockFile(), lockFileOf(sim.devicePath()));
        QCOMPARE(readFile(first.lockFile()), QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n');
        QCOMPARE(exclusiveFlag(sim.devicePath()), 1);

        SerialPort second;
        QVERIFY(!second.openDevice(sim.devicePath()));
        QVERIFY(!second.isOpen());
        QCOMPARE(second.errorNumber(), EBUSY);
        QVERIFY2(second.errorString().contains(sim.devicePath()), qPrintable(second.errorString()));
        // The failed open leaves the holder's lock alone.
        QVERIFY(QFile::exists(first.lockFile()));

        QVERIFY(first.close());
        QVERIFY(!QFile::exists(lockFileOf(sim.devicePath())));
        // The terminal's far side is still held open: the exclusive flag
        // must not outlive the port, or ordinary users could not reopen it.
        QCOMPARE(exclusiveFlag(sim.devicePath()), 0);
        QVERIFY(second.openDevice(sim.devicePath()));
    }

    void lockFileLeftBefore_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a running program") << QByteArray::number(::getppid()).rightJustified(10, ' ') + '\n'
                                           << false;
        QTest::newRow("an ended program") << QByteArray::number(endedProcess()).rightJustified(10, ' ') + '\n'
                                          << true;
        QTest::newRow("this process") << QByteArray::number(::getpid()) + '\n' << true;
        QTest::newRow("no number") << QByteArray("garbage\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
    }

    void lockFileLeftBefore()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        PanelSimulator sim;
        QVERIFY(sim.start());
        QFile left(lockFileOf(sim.devicePath()));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(content);
        left.close();

        SerialPort port;
        QCOMPARE(port.openDevice(sim.devicePath()), opens);
        if (opens) {
            QCOMPARE(readFile(left.fileName()).trimmed(), QByteArray::number(::getpid()));
            QVERIFY(port.close());
            QVERIFY(!left.exists());
        } else {
            QCOMPARE(port.errorNumber(), EBUSY);
            QVERIFY(port.errorString().contains(sim.devicePath()));
            QVERIFY(port.errorString().contains(QString::number(::getppid())));
            QCOMPARE(readFile(left.fileName()), content);
            QVERIFY(left.remove());
        }
    }

    // Without a lock folder this process may write, the line is still held
    // by its flock: the port opens, and a second one still fails.
    void lockFolderNotWritable_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("missing") << m_settings.filePath(QStringLiteral("no-such-folder"));
        QTest::newRow("a file") << m_settings.filePath(QStringLiteral("plain-file"));
    }

    void lockFolderNotWritable()
    {
        QFETCH(QString, folder);
        QFile plain(m_settings.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        SerialPort::setLockFolders({ folder });
        PanelSimulator sim;
        QVERIFY(sim.start());
        SerialPort first;
        const bool opened = first.openDevice(sim.devicePath());
        SerialPort second;
        const bool secondOpened = second.openDevice(sim.devicePath());
        SerialPort::setLockFolders({ lockFolder() });
        QVERIFY2(opened, qPrintable(first.errorString()));
        QVERIFY(first.lockFile().isEmpty());
        QVERIFY(!secondOpened);
        QVERIFY(second.errorString().contains(sim.devicePath()));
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

    // A signal (a timer, a child's end) that interrupts the wait does not
    // end it early: the byte that arrives later is still seen.
    void waitingOutlastsSignals()
    {
        g_farEnd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(g_farEnd >= 0);
        QVERIFY(::grantpt(g_farEnd) == 0 && ::unlockpt(g_farEnd) == 0);
        SerialPort port;
        QVERIFY(port.openDevice(QString::fromLocal8Bit(::ptsname(g_farEnd))));

        struct sigaction action {
        };
        action.sa_handler = onTimerSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no restart: the wait sees EINTR
        struct sigaction previous {
        };
        QCOMPARE(::sigaction(SIGALRM, &action, &previous), 0);
        // A timer aimed at this thread, the one that waits.
        sigevent event {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = ::gettid();
        timer_t timer {};
        QCOMPARE(::timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
        const itimerspec every20ms { { 0, 20'000'000 }, { 0, 20'000'000 } };
        QCOMPARE(::timer_settime(timer, 0, &every20ms, nullptr), 0);

        const bool ready = port.waitForReadyRead(30000);

        ::timer_delete(timer);
        ::sigaction(SIGALRM, &previous, nullptr);
        QVERIFY(g_signals >= 3);
        QVERIFY(ready);
        QCOMPARE(port.takeByte(), int('A'));
        port.close();
        ::close(g_farEnd);
    }

private:
    QString lockFolder() const { return m_settings.filePath(QStringLiteral("lock")); }
    // The lock file of a device as dial-out programs name it.
    QString lockFileOf(const QString &device) const
    {
        QString name = device.mid(int(qstrlen("/dev/")));
        return lockFolder() + QStringLiteral("/LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // The terminal's exclusive-use flag, as any other opener of it sees it.
    static int exclusiveFlag(const QString &device)
    {
        const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == EBUSY ? 1 : -1; // refused: the flag is set and this process may not pass it
        int flag = -1;
        if (::ioctl(fd, TIOCGEXCL, &flag) != 0)
            flag = -1;
        ::close(fd);
        return flag;
    }
    // The id of a process that has ended (and been reaped).
    static qint64 endedProcess()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    QTemporaryDir m_settings;
};

QTEST_GUILESS_MAIN(tst_SerialPort)
#include "tst_SerialPort.moc"
