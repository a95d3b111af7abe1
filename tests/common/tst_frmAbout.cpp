/*
 * Checks that the About dialog shows the data of the current ProgramInfo, and that its system
 * information button shows a message when no such program can be found. Both cases find the
 * controls by object name, so renaming a control breaks them.
 */
#include "common/ProgramInfo.h"
#include "common/frmAbout.h"
#include "support/ScriptedMessageBoxService.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class tst_frmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aboutShowsTheProgram()
    {
        // This has to come before the dialog is built, since the texts are checked without any
        // further call. The numbers 1, 4 and 37 appear as "Version 1.4" and "Build 37".
        ProgramInfo::setCurrent({ QStringLiteral("Korvel Downloader"), 1, 4, 37,
            QStringLiteral("Downloader for Orv Korvel family of alarm panels.") });
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Korvel Downloader"));
        auto text = [&](const char *name) { return about.findChild<QLabel *>(QLatin1String(name))->text(); };
        QCOMPARE(text("lblTitle"), QStringLiteral("Korvel Downloader"));
        QCOMPARE(text("lblVersion"), QStringLiteral("Version 1.4"));
        QCOMPARE(text("lblBuild"), QStringLiteral("Build 37"));
        QCOMPARE(text("lblDescription"), QStringLiteral("Downloader for Orv Korvel family of alarm panels."));
        QVERIFY(text("lblDisclaimer").startsWith(QLatin1String("Warning: ")));
        QCOMPARE(MessageBoxService::programTitle(), QStringLiteral("Korvel Downloader"));
        // The platform appends the display name to every window title: left unset.
        QVERIFY(QGuiApplication::applicationDisplayName() != QLatin1String("Korvel Downloader"));
        QVERIFY(!QGuiApplication::windowIcon().isNull());
    }

    void systemInfoUnavailable()
    {
        // No system information program on the PATH.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray("/nonexistent"));
        ScriptedMessageBoxService boxes;
        frmAbout about;
        about.show();
        QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
        // The path is put back before the checks, because a failing QCOMPARE returns at once and
        // would leave the changed path to the rest of the process.
        qputenv("PATH", path);
        QCOMPARE(
            boxes.texts(), QStringList { QStringLiteral("System Information Is Unavailable At This Time") });
        QCOMPARE(boxes.last().style, 0);
        QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
