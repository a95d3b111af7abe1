/*
 * Checks the message box service by the numbers it takes and returns: first its static style
 * helpers, then callers served by a scripted service, last the real one with a real box. A
 * ScriptedMessageBoxService takes over MessageBoxService::instance() when it is constructed and
 * hands it back when destroyed, so each scripted test creates one before it asks for the instance.
 * Queued answers, the handler and the recorded requests belong to that object and end with its
 * test.
 */
#include "platform/ui/MessageBoxService.h"
#include "support/ScriptedMessageBoxService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class tst_MessageBoxService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Boxes without a title of their own take this name, which the title checks below compare
    // with.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Korvel Test")); }

    void answersOfStyle_data()
    {
        // A style is a sum: 68 is 4 for Yes and No plus 64 for the information icon, and adding
        // 256 moves the default to the second button. Answers are listed in button order, so Yes,
        // No and Cancel give 6, 7, 2.
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("defaultAnswer");
        QTest::newRow("OK") << 0 << QList<int> { 1 } << 1;
        QTest::newRow("OK, stop icon") << 16 << QList<int> { 1 } << 1;
        QTest::newRow("OK and Cancel, exclamation") << 49 << QList<int> { 1, 2 } << 1;
        QTest::newRow("Yes and No, information") << 68 << QList<int> { 6, 7 } << 6;
        QTest::newRow("Yes and No, second default") << (4 + 256) << QList<int> { 6, 7 } << 7;
        QTest::newRow("Yes, No and Cancel") << 3 << QList<int> { 6, 7, 2 } << 6;
        QTest::newRow("Abort, Retry, Ignore") << 2 << QList<int> { 3, 4, 5 } << 3;
        QTest::newRow("Retry and Cancel") << 5 << QList<int> { 4, 2 } << 4;
        // A default past the single button falls back to that button, so the answer is still 1.
        QTest::newRow("default beyond the buttons") << (0 + 512) << QList<int> { 1 } << 1;
    }
    void answersOfStyle()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, answers);
        QFETCH(int, defaultAnswer);
        QList<int> got;
        // The answers are turned into plain ints so that the list can be compared with the data
        // column, order included.
        for (auto a : MessageBoxService::answersOf(style))
            got.append(a);
        QCOMPARE(got, answers);
        QCOMPARE(int(MessageBoxService::defaultAnswerOf(style)), defaultAnswer);
    }

    void scriptedAnswersInOrderThenDefault()
    {
        ScriptedMessageBoxService boxes;
        QCOMPARE(MessageBoxService::instance(), &boxes);
        // Answers are used up first in, first out: No (7) goes to the first box and Cancel (2) to
        // the second.
        boxes.queueAnswer(MessageBoxService::No);
        boxes.queueAnswer(MessageBoxService::Cancel);
        auto *service = MessageBoxService::instance();
        QCOMPARE(service->messageBox(QStringLiteral("first"), 68), 7);
        QCOMPARE(service->messageBox(QStringLiteral("second"), 49, QStringLiteral("Own title")), 2);
        // Queue empty: the default button answers.
        QCOMPARE(service->messageBox(QStringLiteral("third"), 4 + 256), 7);
        QCOMPARE(boxes.texts(), (QStringList { "first", "second", "third" }));
        const auto shown = boxes.messageBoxes();
        QCOMPARE(shown.at(0).title, QStringLiteral("Korvel Test")); // no title: the program's
        QCOMPARE(shown.at(0).icon(), MessageBoxService::Information);
        QCOMPARE(shown.at(0).buttons(), MessageBoxService::YesNo);
        QCOMPARE(shown.at(1).title, QStringLiteral("Own title"));
        QCOMPARE(shown.at(1).icon(), MessageBoxService::Exclamation);
        // The third box took its default without touching the queue, so the count ends at 0.
        QCOMPARE(boxes.pendingAnswers(), 0);
    }

    void scriptedHandlerAnswersWhileBoxIsUp()
    {
        ScriptedMessageBoxService boxes;
        int seen = 0;
        // The handler is asked before the queue. A value it returns is the answer; nullopt passes
        // the box on to the queue, which is why Ignore is still there for the second box.
        boxes.setHandler([&](const ScriptedMessageBoxService::Request &request) -> std::optional<int> {
            ++seen;
            if (request.text == QLatin1String("handled"))
                return MessageBoxService::Retry;
            return std::nullopt;
        });
        boxes.queueAnswer(MessageBoxService::Ignore);
        QCOMPARE(MessageBoxService::instance()->messageBox(QStringLiteral("handled"), 2), 4);
        QCOMPARE(MessageBoxService::instance()->messageBox(QStringLiteral("queued"), 2), 5);
        QCOMPARE(seen, 2);
    }

    void scriptedInputAndFileDialogs()
    {
        ScriptedMessageBoxService boxes;
        auto *service = MessageBoxService::instance();
        boxes.queueInput(QStringLiteral("typed"));
        // A queued nullopt comes back as no value at all, which differs from an empty text.
        boxes.queueInput(std::nullopt);
        QCOMPARE(service->inputBox(QStringLiteral("Name?")), std::optional<QString>(QStringLiteral("typed")));
        QCOMPARE(service->inputBox(QStringLiteral("Name?")), std::optional<QString>());
        // With nothing queued, the input box answers with the default text it was given.
        QCOMPARE(service->inputBox(QStringLiteral("Name?"), {}, QStringLiteral("given")),
            std::optional<QString>(QStringLiteral("given")));
        boxes.queueFileName(QStringLiteral("/tmp/import.db"));
        QCOMPARE(
            service->openFileName(QStringLiteral("Import"), QStringLiteral("/tmp"), QStringLiteral("*.db")),
            QStringLiteral("/tmp/import.db"));
        QVERIFY(service->saveFileName(QStringLiteral("Save"), {}, {}).isEmpty());
        // Three inputs, one open and one save dialog share one list of requests, in the order they
        // were made.
        QCOMPARE(boxes.requests().size(), 5);
        QCOMPARE(boxes.last().kind, ScriptedMessageBoxService::Kind::SaveFile);
    }

    void scriptedServiceRestoresThePreviousOne()
    {
        // Kept so that the end of the test can show that the very same object is back after two
        // nested replacements.
        MessageBoxService *real = MessageBoxService::instance();
        {
            ScriptedMessageBoxService outer;
            {
                ScriptedMessageBoxService inner;
                QCOMPARE(MessageBoxService::instance(), &inner);
            }
            QCOMPARE(MessageBoxService::instance(), &outer);
        }
        QCOMPARE(MessageBoxService::instance(), real);
    }

    void realServiceShowsAQMessageBox()
    {
        // The real service on the offscreen platform: press the box's No
        // button as an operator would.
        QTimer::singleShot(0, this, [] {
            // messageBox() below blocks in the box's own event loop, so the timer set before it is
            // what gets to run there. It waits until the box is the active modal widget.
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QCOMPARE(box->text(), QStringLiteral("Save changes?"));
            QCOMPARE(box->windowTitle(), QStringLiteral("Korvel Test"));
            QCOMPARE(box->icon(), QMessageBox::Information);
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(MessageBoxService::instance()->messageBox(QStringLiteral("Save changes?"), 68), 7);
    }
};

QTEST_MAIN(tst_MessageBoxService)
#include "tst_MessageBoxService.moc"
