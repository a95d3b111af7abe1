/*
 * Follows a help request down its two paths: with no service installed, a missing help file is
 * reported in one message box, which the scripted box service records; with one installed, the
 * request goes to that service.
 */
#include "platform/ui/HelpService.h"
#include "support/ScriptedMessageBoxService.h"

#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Records the requests that reach the installed service.
class RecordingHelpService : public HelpService
{
public:
    QList<Request> requests;
    void show(const Request &request) override { requests.append(request); }
};
} // namespace

class tst_HelpService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingHelpFileIsToldInAMessageBox_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("context");
        QTest::newRow("show context") << int(HelpService::ShowContext) << 209;
        QTest::newRow("help topics") << int(HelpService::HelpTopics) << 0;
        QTest::newRow("keyword lookup") << int(HelpService::KeywordLookup) << 0;
    }
    void missingHelpFileIsToldInAMessageBox()
    {
        QFETCH(int, command);
        QFETCH(int, context);
        QTemporaryDir dir;
        // The folder is new and the file is never created, so each command meets a missing file.
        const QString file = dir.filePath(QStringLiteral("Korvel_DL.hlp"));
        ScriptedMessageBoxService boxes;
        HelpService::showHelp(file, HelpService::Command(command), context);
        QCOMPARE(boxes.texts(), QStringList { HelpService::missingHelpText(file) });
        QVERIFY(boxes.last().text.contains(QLatin1String("Korvel_DL.hlp")));
        QCOMPARE(boxes.last().icon(), MessageBoxService::Information);
    }

    void noHelpFileGivenIsToldToo()
    {
        ScriptedMessageBoxService boxes;
        HelpService::showHelp(QString(), HelpService::HelpTopics);
        // An empty file name must still produce exactly one box, not silence.
        QCOMPARE(boxes.messageBoxes().size(), 1);
    }

    void installedServiceReceivesTheRequest()
    {
        RecordingHelpService recording;
        HelpService::install(&recording);
        HelpService::showHelp(QStringLiteral("/x/Korvel_DL.hlp"), HelpService::KeywordLookup, 0, QString());
        // Uninstalled before the checks, because a failing check returns at once and would leave
        // the service pointing at a destroyed local object.
        HelpService::install(nullptr);
        QCOMPARE(recording.requests.size(), 1);
        QCOMPARE(recording.requests.first().command, HelpService::KeywordLookup);
        // After install(nullptr), instance() must no longer hand out the recorder.
        QVERIFY(HelpService::instance() != &recording);
    }
};

QTEST_MAIN(tst_HelpService)
#include "tst_HelpService.moc"
