/*
 * Runs the whole server application against a throwaway home, database and D-Bus bus, and checks
 * start-up, refusal to close, window state and layout. init builds that environment afresh for
 * each test and answers message boxes from code, recording their text in m_questions. Each test
 * then creates a CServerApp, starts it on its own bus connection and works through its main window
 * or document.
 */
#include "PrivateBus.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCServer.h"
#include "server/core/CDoc.h"
#include "server/core/CMainFrame.h"
#include "server/core/CServerApp.h"
#include "server/core/ServerMessageBox.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/WindowChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_CMainFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unreadableDocumentEndsStartUp();
    void firstStartWritesDocumentAndServes();
    void exitAsksWhileClientsConnected();
    void staysMinimized();
    void fitsAndReadsWell();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    std::unique_ptr<PrivateBus> m_bus;
    QStringList m_questions;
    // init does not reset this, so a test that depends on the answer must set it first.
    ServerMessageBox::Answer m_answer = ServerMessageBox::AnswerNo;
};

void tst_CMainFrame::init()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_bus = std::make_unique<PrivateBus>(m_folder.path(), QProcessEnvironment::systemEnvironment());
    QVERIFY(m_bus->isRunning());
    m_questions.clear();
    ServerMessageBox::setPresenter([this](ServerMessageBox::Icon, const QString &, const QString &text,
                                       ServerMessageBox::Buttons buttons) {
        m_questions << text;
        // Only yes/no questions take the prepared answer; plain notices are acknowledged with OK.
        return buttons == ServerMessageBox::YesNo ? m_answer : ServerMessageBox::AnswerOk;
    });
}

void tst_CMainFrame::cleanup()
{
    ServerMessageBox::setPresenter({});
    // Torn down in the reverse order of init, because the database was built on the home and must
    // go before it.
    m_bus.reset();
    m_db.reset();
    m_home.reset();
}

void tst_CMainFrame::unreadableDocumentEndsStartUp()
{
    QFile f(CDoc::documentPath());
    // The bad file has to be in place before start, which is where the document gets read.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a document");
    f.close();
    CServerApp app;
    QVERIFY(!app.start(m_bus->connect(QStringLiteral("server"))));
    // Exactly one message is expected, and it must name the file so that the operator knows which
    // one failed.
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(m_questions.first().contains(QLatin1String("KorvelServer.kvs")));
    QVERIFY(!app.mainWindow());
    QVERIFY(!app.isServing());
}

void tst_CMainFrame::firstStartWritesDocumentAndServes()
{
    CServerApp app;
    QVERIFY(app.start(m_bus->connect(QStringLiteral("server"))));
    QVERIFY(QFile::exists(CDoc::documentPath()));
    QVERIFY(app.isServing());
    QVERIFY(app.mainWindow()->isMinimized());
    QVERIFY(m_questions.isEmpty());
}

void tst_CMainFrame::exitAsksWhileClientsConnected()
{
    CServerApp app;
    QVERIFY(app.start(m_bus->connect(QStringLiteral("server"))));
    CMainFrame *window = app.mainWindow();
    {
        // The inner scope ends the client's life before the last close, which must succeed without
        // a question.
        OpcClient::OPCServer client;
        QVERIFY(client.connectToServer(
            QStringLiteral("Orv.KorvelServer"), m_bus->connect(QStringLiteral("client"))));
        m_answer = ServerMessageBox::AnswerNo;
        // QWidget::close returns false when the window rejects the close event, here because the
        // answer was No.
        QVERIFY(!window->close());
        QCOMPARE(m_questions,
            QStringList {
                QStringLiteral("OPC Clients are currently connected to this server, Exit anyway?") });
        QVERIFY(window->isVisible());
        // New is refused too while the client is there.
        m_questions.clear();
        QVERIFY(!app.document()->onNewDocument());
        QCOMPARE(m_questions,
            QStringList {
                QStringLiteral("Cannot change files while OPC Clients are connected to this server.") });
        client.disconnectFromServer();
    }
    m_questions.clear();
    // The predicate is itself the close attempt, repeated for up to 5 seconds until the window
    // accepts; the check after it requires that no attempt asked anything.
    QVERIFY(QTest::qWaitFor([&] { return window->close(); }, 5000));
    QVERIFY(m_questions.isEmpty());
}

void tst_CMainFrame::staysMinimized()
{
    CServerApp app;
    QVERIFY(app.start(m_bus->connect(QStringLiteral("server"))));
    CMainFrame *window = app.mainWindow();
    window->showMaximized();
    // Window state changes arrive as events, so the wait keeps the event loop running until the
    // window is minimized again.
    QVERIFY(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
    window->showNormal();
    QVERIFY(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
}

// As an operator meets the window on a screen of 1,024 x 768.
void tst_CMainFrame::fitsAndReadsWell()
{
    CServerApp app;
    QVERIFY(app.start(m_bus->connect(QStringLiteral("server"))));
    CMainFrame *window = app.mainWindow();
    QVERIFY(window->isVisible());
    const QStringList clipped = WindowChecks::clippedWidgets(window);
    // The joined list becomes the failure text, so a failing run names the offending widgets.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    QVERIFY(WindowChecks::fitsScreen(window));
    const QStringList collisions = WindowChecks::mnemonicCollisions(window);
    QVERIFY2(collisions.isEmpty(), qPrintable(collisions.join(QStringLiteral("; "))));
    const QStringList unreachable = WindowChecks::unreachableInputs(window);
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_CMainFrame)
#include "tst_CMainFrame.moc"
