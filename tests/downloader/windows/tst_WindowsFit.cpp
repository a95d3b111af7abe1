/*
 * Opens each window in turn and measures it for clipped widgets, screen size, clashing mnemonics
 * and inputs that Tab cannot reach. The rows of window_data() carry a factory instead of a window,
 * and window() calls it, shows the result and runs the same checks on it. One home, database,
 * account and message box recorder are set up once and shared by the whole run. A factory returns
 * null when its window fails to load, which window() reports as a failure.
 */
#include "common/Operator.h"
#include "common/ProgramInfo.h"
#include "common/frmAbout.h"
#include "common/frmLogin.h"
#include "controls/datasource/AccountFixture.h"
#include "downloader/accounts/JobTable.h"
#include "downloader/accounts/frmAccountManager.h"
#include "downloader/accounts/frmJob.h"
#include "downloader/accounts/frmJobDefaults.h"
#include "downloader/accounts/frmLoadingSystemDefaults.h"
#include "downloader/accounts/frmNewAccount.h"
#include "downloader/shell/frmDLMain.h"
#include "downloader/shell/frmLogViewer.h"
#include "downloader/shell/frmOperator.h"
#include "schema/Schema.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"
#include "support/WindowChecks.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

// Every top-level window and dialog of KorvelDL, as an operator meets it on a
// screen of 1,024 x 768: nothing cut off, the whole window on the screen, one
// control per Alt+letter, and every input reachable with Tab.
class tst_WindowsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void window_data();
    void window();

private:
    using Factory = std::function<std::unique_ptr<QWidget>(tst_WindowsFit &)>;
    std::shared_ptr<Operator> administrator();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;

    friend struct Windows;
};

// Lets Qt Test keep a factory in a data column. The type is spelled out because Factory is private
// to the class and this macro has to stand outside it.
Q_DECLARE_METATYPE(std::function<std::unique_ptr<QWidget>(tst_WindowsFit &)>)

namespace
{

// Shared by the fixture that creates the account and the windows that open it, so the two cannot
// drift apart.
const QString AccountNumber = QStringLiteral("00004711");

// Captions the programs must keep as they are although their mnemonics meet.
const QStringList KeptCollisions {
    QStringLiteral("&Upload from panel"),
    QStringLiteral("&User specified"),
    QStringLiteral("Do &not accept"),
    QStringLiteral("Do &not accept (unless panel specified)"),
    QStringLiteral("&Upload"),
    QStringLiteral("Dial o&ut to panel"),
};

} // namespace

// Runs once for the whole class, so what one window writes to the database is there for the next.
void tst_WindowsFit::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // The account must exist before the Job form loads it by number.
    AccountFixture::create(m_db->connection(), AccountNumber);
    ProgramInfo::setCurrent({ QStringLiteral("Korvel Downloader"), 1, 4, 37,
        QStringLiteral("Downloader for Orv Korvel family of alarm panels.") });
    // Created before the first window, so that a message raised during loading is recorded too.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

// Reverse order of creation; the database was built on the home and is released before it.
void tst_WindowsFit::cleanupTestCase()
{
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// No operator is added here, so the name and the default password have to match a row that the
// database set-up supplied.
std::shared_ptr<Operator> tst_WindowsFit::administrator()
{
    auto op = std::make_shared<Operator>();
    op->setConnection(m_db->connection());
    op->setLoginName(QStringLiteral("admin"));
    op->setPassword(Schema::defaultPassword());
    return op;
}

// Only stores the factories. No window is built until window() runs its row, so a window that
// fails to load affects its own row and not the table.
void tst_WindowsFit::window_data()
{
    QTest::addColumn<Factory>("factory");

    // The lambda returns its own window type, and Factory converts that to a pointer to QWidget.
    QTest::newRow("Login") << Factory([](tst_WindowsFit &) { return std::make_unique<frmLogin>(); });
    QTest::newRow("About") << Factory([](tst_WindowsFit &) { return std::make_unique<frmAbout>(); });
    QTest::newRow("Main window") << Factory([](tst_WindowsFit &t) {
        auto window = std::make_unique<frmDLMain>();
        window->setConnection(t.m_db->connection());
        return window;
    });
    // The return type is written out because the two returns differ: an empty pointer on failure
    // and a frmAccountManager pointer on success. The compiler could not deduce one type from
    // both.
    QTest::newRow("Account Manager") << Factory([](tst_WindowsFit &t) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<frmAccountManager>();
        window->setConnection(t.m_db->connection());
        window->setCurrentOperator(t.administrator());
        // A window that cannot load is not worth measuring. The null pointer tells window() to
        // fail the row.
        if (!window->load())
            return {};
        // Leaves room for the window frame within 1,024 x 768: 24 across and 68 down.
        window->resize(1000, 700);
        return window;
    });
    QTest::newRow("New Account") << Factory([](tst_WindowsFit &) {
        auto dialog = std::make_unique<frmNewAccount>();
        // The source account is given by number only; this dialog gets no connection here and has
        // no load step.
        dialog->setSourceAccountNumber(AccountNumber);
        dialog->setSourcePanelType(16);
        dialog->setSourcePanelRevision(6);
        return dialog;
    });
    QTest::newRow("Job") << Factory([](tst_WindowsFit &t) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<frmJob>();
        form->setConnection(t.m_db->connection());
        form->setAccountNumber(AccountNumber);
        form->setPanelVersion(6);
        // Connection, account, panel version and mode are set before load(), which runs with them
        // in place.
        form->setMode(frmJob::NewJob);
        if (!form->load())
            return {};
        return form;
    });
    QTest::newRow("Job Defaults") << Factory([](tst_WindowsFit &t) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<frmJobDefaults>();
        form->setConnection(t.m_db->connection());
        form->setPanelType(JobTable::JobDefaultsPanelType);
        if (!form->load())
            return {};
        return form;
    });
    QTest::newRow("Loading System Defaults") << Factory([](tst_WindowsFit &t) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<frmLoadingSystemDefaults>();
        form->setConnection(t.m_db->connection());
        form->setCurrentOperator(t.administrator());
        if (!form->load())
            return {};
        return form;
    });
    // There is no load() to test for failure here, so this factory never returns null. A problem
    // while loading would have to show up in the checks on messages.
    QTest::newRow("Operators") << Factory([](tst_WindowsFit &t) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<frmOperator>();
        form->setConnection(t.m_db->connection());
        form->setCurrentOperator(t.administrator());
        return form; // loads when shown
    });
    QTest::newRow("Log Viewer") << Factory([](tst_WindowsFit &t) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<frmLogViewer>();
        form->setConnection(t.m_db->connection());
        form->resize(1000, 700); // loads when shown
        return form;
    });
}

// Builds one window, shows it and measures it. Each check collects its findings as text, so a
// failure names the widgets concerned.
void tst_WindowsFit::window()
{
    QFETCH(Factory, factory);
    std::unique_ptr<QWidget> window = factory(*this);
    QVERIFY2(window, "the window did not load");
    window->show();
    // Sizes and positions are settled only once the window is really on the screen, so nothing is
    // measured before this.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QStringList clipped = WindowChecks::clippedWidgets(window.get());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    QVERIFY2(WindowChecks::fitsScreen(window.get()),
        qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));
    // The kept captions meet on two letters: Alt+U for "&Upload", "&User specified" and "Dial o&ut
    // to panel", and Alt+N for the two "Do &not accept" texts. A clash outside that list fails the
    // row.
    const QStringList collisions = WindowChecks::mnemonicCollisions(window.get(), KeptCollisions);
    QVERIFY2(collisions.isEmpty(), qPrintable(collisions.join(QStringLiteral("; "))));
    const QStringList unreachable = WindowChecks::unreachableInputs(window.get());
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));
    // A window must also open without a message. The recorder is shared by the rows and is not
    // cleared between them.
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_WindowsFit)
#include "tst_WindowsFit.moc"
