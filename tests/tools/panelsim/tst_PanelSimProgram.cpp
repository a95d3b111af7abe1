/*
 * Starts the program named by PANELSIM, reads the terminal path from its first line of output,
 * sends two modem commands over that terminal and checks the end of the reply. Then it terminates
 * the program and expects a normal exit with code 0.
 */
#include <QtTest>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The panelsim program: prints its terminal, answers on it with the knobs of
// its command line, and ends on SIGTERM.
class tst_PanelSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void runsUntilTerminated()
    {
        const QString program = qEnvironmentVariable("PANELSIM");
        QVERIFY2(QFileInfo::exists(program), "PANELSIM names no program");
        QProcess sim;
        sim.start(program, { QStringLiteral("--dial"), QStringLiteral("busy") });
        QVERIFY(sim.waitForStarted());
        // Waits for a whole line, so that readLine() cannot return half a path.
        QVERIFY(QTest::qWaitFor([&] { return sim.canReadLine(); }, 10000));
        const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY(path.startsWith(QLatin1String("/dev/pts/")));

        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test.
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        // Raw mode, since line editing would hold input back until a newline and translate the
        // carriage returns compared below.
        termios tio {};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        QCOMPARE(::write(fd, "ATE0\rATD1\r", 10), ssize_t(10));
        QByteArray in;
        // The reply may come in pieces. Silence for five seconds ends the loop, and the check
        // below then shows what did arrive.
        while (!in.contains("BUSY")) {
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, 5000) <= 0)
                break;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            in.append(buffer, int(n));
        }
        ::close(fd);
        QVERIFY2(in.endsWith("\r\nOK\r\n\r\nBUSY\r\n"), in.constData());

        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_PanelSimProgram)
#include "tst_PanelSimProgram.moc"
