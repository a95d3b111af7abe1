/*
 * Checks that the splash, once shown, keeps its message, has no window frame and sits in the
 * middle of the primary screen's available area.
 */
#include "common/frmStartupSplash.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class tst_frmStartupSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashShowsItsMessageCentred()
    {
        frmStartupSplash splash;
        splash.setMessage(QStringLiteral("Starting Korvel Downloader"));
        splash.show();
        QCOMPARE(splash.message(), QStringLiteral("Starting Korvel Downloader"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.size(), QSize(210, 55));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() works in whole pixels, so the two centres may differ by one without the
        // splash being off.
        QVERIFY(qAbs(splash.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(splash.geometry().center().y() - screen.center().y()) <= 1);
    }
};

QTEST_MAIN(tst_frmStartupSplash)
#include "tst_frmStartupSplash.moc"
