/*
 * Feeds DisplayCheck::missingDisplay() a table of environments and program arguments. An empty
 * result means a display can be opened; otherwise the text must give the reason and name both ways
 * out, xvfb-run and the offscreen platform. The test runs without a GUI application, so it needs
 * no display itself.
 */
#include "platform/ui/DisplayCheck.h"

#include <QTemporaryDir>
#include <QTest>

// Whether a desktop program may create its QApplication, told from the
// environment alone.
class tst_DisplayCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingDisplay_data();
    void missingDisplay();
};

void tst_DisplayCheck::missingDisplay_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // empty: can open

    const QStringList none;
    QTest::newRow("nothing") << QString() << QString() << QString() << none
                             << QStringLiteral("DISPLAY is not set");
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << QString() << QString() << none << QString();
    QTest::newRow("-platform argument")
        << QString() << QString() << QString()
        << QStringList { QStringLiteral("-platform"), QStringLiteral("offscreen") } << QString();
    QTest::newRow("wayland") << QString() << QStringLiteral("wayland-0") << QString() << none << QString();
    // No host before the colon makes this a local display, and its high number makes a socket for
    // it unlikely to exist.
    QTest::newRow("local display without socket") << QString() << QString() << QStringLiteral(":4711") << none
                                                  << QStringLiteral("the display :4711 cannot be reached");
    // With a host name in front, an unreachable display is not reported here, so the expected text
    // is empty.
    QTest::newRow("remote display left to Qt")
        << QString() << QString() << QStringLiteral("otherhost:0") << none << QString();
}

void tst_DisplayCheck::missingDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, wayland);
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    // An empty column removes the variable instead of setting it to an empty value. All three are
    // handled in every row, so nothing carries over from the row before or from the caller's
    // shell.
    const auto set = [](const char *name, const QString &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    };
    set("QT_QPA_PLATFORM", platform);
    set("WAYLAND_DISPLAY", wayland);
    set("DISPLAY", display);

    QList<QByteArray> storage { QByteArrayLiteral("program") };
    for (const QString &argument : arguments)
        storage << argument.toLocal8Bit();
    // Pointers are taken only after storage is complete, since appending could move the bytes they
    // point to. The "-platform" row gives three entries: program, -platform, offscreen.
    QList<char *> argv;
    for (QByteArray &argument : storage)
        argv << argument.data();

    const QString result = DisplayCheck::missingDisplay(int(argv.size()), argv.data());
    if (expected.isEmpty()) {
        QVERIFY2(result.isEmpty(), qPrintable(result));
    } else {
        QVERIFY2(result.contains(expected), qPrintable(result));
        QVERIFY(result.contains(QLatin1String("xvfb-run")));
        QVERIFY(result.contains(QLatin1String("QT_QPA_PLATFORM=offscreen")));
    }
}

QTEST_GUILESS_MAIN(tst_DisplayCheck)
#include "tst_DisplayCheck.moc"
