/*
 * Drives the login dialog through its own controls, with simulated keys and mouse clicks, and
 * checks the operator it hands out, the boxes it shows and whether it stays open. The login cases
 * share one database with a single operator, made in initTestCase() and released in
 * cleanupTestCase(). The failure case opens a database of its own, so the shared one stays usable.
 * Answers to questions are queued before the click that asks them, because the box is answered
 * while the click is being handled.
 */
#include "common/Operator.h"
#include "common/frmLogin.h"
#include "platform/base/ProgramFolder.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/HelpService.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// Takes the place of the help service for as long as it lives and keeps the requests instead of
// showing help. The destructor installs null, so a later case such as helpWithoutHelpFileSaysSo()
// does not reach a destroyed object.
class RecordingHelpService : public HelpService
{
public:
    RecordingHelpService() { install(this); }
    ~RecordingHelpService() override { install(nullptr); }
    QList<Request> requests;
    void show(const Request &request) override { requests.append(request); }
};

const QString cancelPrompt = QStringLiteral("Are you sure you want to exit?");
const QString error200 = QStringLiteral("Error # 200:  Invalid password or user name, please try again.");

} // namespace

class tst_frmLogin : public QObject
{
    Q_OBJECT

private:
    // Shared by the login cases. The database is built on the home, so the home is declared first
    // and goes last.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;

    static QLineEdit *field(frmLogin &dialog, const char *name)
    {
        return dialog.findChild<QLineEdit *>(QLatin1String(name));
    }
    static QPushButton *button(frmLogin &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }

    // Both fields are cleared first because simulated keys add to what is there; without that a
    // second attempt would append to the first name and password.
    void typeIdentity(frmLogin &dialog, const QString &login, const QString &password)
    {
        field(dialog, "txtUserName")->clear();
        field(dialog, "txtPassword")->clear();
        QTest::keyClicks(field(dialog, "txtUserName"), login);
        QTest::keyClicks(field(dialog, "txtPassword"), password);
    }

private Q_SLOTS:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        // Leaves the operator inserted next as the only one, so a name other than Admin is certain
        // to be unknown.
        m_db->connection().exec(QStringLiteral("DELETE FROM \"tblOperator\""));
        insertOperator(m_db->connection(), QStringLiteral("Admin"),
            PasswordHash::hashPassword(QStringLiteral("Secret")), QStringLiteral("Administrator"), 255);
    }
    void cleanupTestCase()
    {
        // The database goes before the home it was created in, the reverse of initTestCase().
        m_db.reset();
        m_home.reset();
    }

    void looksAsItShould()
    {
        frmLogin dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Login"));
        // Without a close button in the title bar the user leaves by OK, Cancel or Escape, and the
        // last two ask first.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(field(dialog, "txtUserName")->maxLength(), 25);
        QCOMPARE(field(dialog, "txtPassword")->maxLength(), 10);
        QCOMPARE(field(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
        QStringList labels;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("&User Name:")));
        QVERIFY(labels.contains(QStringLiteral("&Password:")));
        QVERIFY(button(dialog, "cmdOK") && button(dialog, "cmdCancel") && button(dialog, "cmdHelp"));
        // A new dialog counts as not logged in, and the prompt has its default text before anyone
        // sets one.
        QVERIFY(!dialog.loginSucceeded());
        QCOMPARE(dialog.cancelPrompt(), cancelPrompt);
    }

    void validLoginInAnyCaseCloses_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("as stored") << "Admin"
                                   << "Secret";
        QTest::newRow("other case") << "aDMIN"
                                    << "SECRET";
    }
    void validLoginInAnyCaseCloses()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        dialog.setConnection(m_db->connection());
        dialog.show();
        typeIdentity(dialog, login, password);
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        QVERIFY(dialog.loginSucceeded());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.loginOperator());
        // The operator carries the name as it was typed: "aDMIN" is returned as such and not as
        // the stored "Admin".
        QCOMPARE(dialog.loginOperator()->loginName(), login);
        QVERIFY(dialog.loginOperator()->hasAuthority(Operator::OperatorMaintenance));
        QVERIFY(boxes.requests().isEmpty());
    }

    void invalidLoginAsksAgain_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "Admin"
                                        << "nope";
        QTest::newRow("unknown name") << "Nobody"
                                      << "Secret";
        QTest::newRow("empty name") << ""
                                    << "";
    }
    void invalidLoginAsksAgain()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        dialog.setConnection(m_db->connection());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeIdentity(dialog, login, password);
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        // A wrong password and an unknown name give the same single box, so the message does not
        // tell which of the two was wrong.
        QCOMPARE(boxes.texts(), QStringList { error200 });
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.loginSucceeded());
        QLineEdit *userName = field(dialog, "txtUserName");
        QCOMPARE(dialog.focusWidget(), userName);
        // The whole name is selected, so typing replaces it. In the row with the empty name both
        // sides are empty.
        QCOMPARE(userName->selectedText(), login);
        QVERIFY(button(dialog, "cmdOK")->isEnabled());

        // A second attempt with the right identity gets in.
        typeIdentity(dialog, QStringLiteral("admin"), QStringLiteral("secret"));
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        QVERIFY(dialog.loginSucceeded());
    }

    // A dialog shown again after OK or Cancel takes a new identity with every
    // control usable, and leaves the operator of the earlier round alone.
    void shownAgainAsksAnew_data()
    {
        QTest::addColumn<bool>("firstCancelled");
        QTest::newRow("after OK") << false;
        QTest::newRow("after Cancel") << true;
    }
    void shownAgainAsksAnew()
    {
        QFETCH(bool, firstCancelled);
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        dialog.setConnection(m_db->connection());
        dialog.show();
        if (firstCancelled) {
            boxes.queueAnswer(MessageBoxService::Yes);
            QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
        } else {
            typeIdentity(dialog, QStringLiteral("Admin"), QStringLiteral("Secret"));
            QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
            QVERIFY(dialog.loginSucceeded());
        }
        QVERIFY(!dialog.isVisible());
        // Looked at while the dialog is hidden: the controls are disabled during the check of an
        // identity and must not stay so for the next show.
        for (QWidget *control : dialog.findChildren<QWidget *>())
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        // Null after a confirmed Cancel, otherwise the operator of the first login. Holding the
        // shared pointer keeps that operator alive through the later rounds.
        const std::shared_ptr<Operator> earlier = dialog.loginOperator();

        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.focusWidget(), field(dialog, "txtUserName"));
        // A failed attempt comes first, because that is where an operator shared with the earlier
        // round would lose its password and authority.
        typeIdentity(dialog, QStringLiteral("Admin"), QStringLiteral("wrong"));
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(button(dialog, "cmdOK")->isEnabled());
        if (earlier) {
            // The identity handed out before keeps its authority.
            QCOMPARE(earlier->password(), QStringLiteral("Secret"));
            QVERIFY(earlier->hasAuthority(Operator::OperatorMaintenance));
        }
        typeIdentity(dialog, QStringLiteral("admin"), QStringLiteral("SECRET"));
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.loginSucceeded());
        QVERIFY(dialog.loginOperator());
        // Each successful login must give a new object. After Cancel the earlier pointer is null,
        // and the check holds because the new one is not.
        QVERIFY(dialog.loginOperator() != earlier);
        QCOMPARE(dialog.loginOperator()->loginName(), QStringLiteral("admin"));
        // In the row that cancels first, the exit question is among the texts too. The filter
        // leaves only the error boxes, so one expectation serves both rows.
        QCOMPARE(boxes.texts().filter(QStringLiteral("Error # ")), QStringList { error200 });
    }

    void enteringThePasswordSelectsIt()
    {
        frmLogin dialog;
        dialog.show();
        // Qt delivers focus events only to the active window, and the selection checked below
        // depends on the password field being entered.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeIdentity(dialog, QStringLiteral("Admin"), QStringLiteral("typed"));
        field(dialog, "txtUserName")->setFocus();
        QTest::keyClick(field(dialog, "txtUserName"), Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(), field(dialog, "txtPassword"));
        // The selection may come only after the key has been handled, so this check waits for it.
        // The 5 below is the length of "typed".
        QTRY_VERIFY(field(dialog, "txtPassword")->hasSelectedText());
        QCOMPARE(field(dialog, "txtPassword")->selectionLength(), 5);
    }

    void databaseFailureShowsTwoBoxes()
    {
        TestHome home;
        TestDatabase empty(home, TestDatabase::Content::Empty);
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        QList<bool> okEnabled;
        // The handler runs at the moment each box is shown, which is the only time the state of
        // the OK button during the check can be seen. It returns no value and so leaves the answer
        // to the service.
        boxes.setHandler([&](const ScriptedMessageBoxService::Request &) -> std::optional<int> {
            okEnabled << button(dialog, "cmdOK")->isEnabled();
            return std::nullopt;
        });
        dialog.setConnection(empty.connection());
        dialog.show();
        typeIdentity(dialog, QStringLiteral("Admin"), QStringLiteral("Secret"));
        QTest::mouseClick(button(dialog, "cmdOK"), Qt::LeftButton);
        // The first box names the cause and the second is the ordinary refusal, so a failing
        // database looks like a failed login afterwards. The outer parentheses keep the comma
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(boxes.texts(),
            (QStringList { QStringLiteral("Error # 231:  Error openning operator table."), error200 }));
        // Controls are disabled while the identity is checked, enabled again after.
        QCOMPARE(okEnabled, (QList<bool> { false, true }));
        QVERIFY(dialog.isVisible());
    }

    void cancelAsksFirst()
    {
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        dialog.setConnection(m_db->connection());
        dialog.show();
        boxes.queueAnswer(MessageBoxService::No);
        QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // There is an operator object even though nobody has logged in, so a caller has to go by
        // loginSucceeded() and not by this pointer. Only a confirmed Cancel clears it, as checked
        // at the end.
        QVERIFY(dialog.loginOperator());
        QCOMPARE(boxes.last().text, cancelPrompt);
        QCOMPARE(boxes.last().style, 68); // Yes and No, information icon

        boxes.queueAnswer(MessageBoxService::No);
        QTest::keyClick(&dialog, Qt::Key_Escape); // Escape is Cancel
        QVERIFY(dialog.isVisible());
        // One box for the button and one for Escape: neither key nor click may ask twice or close
        // without asking.
        QCOMPARE(boxes.messageBoxes().size(), 2);

        boxes.queueAnswer(MessageBoxService::Yes);
        QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.loginSucceeded());
        QVERIFY(!dialog.loginOperator());
    }

    void cancelPromptIsKeptWhenSetEmpty()
    {
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        // An empty prompt is ignored, so the question can never be shown without a text.
        dialog.setCancelPrompt(QString());
        QCOMPARE(dialog.cancelPrompt(), cancelPrompt);
        dialog.setCancelPrompt(QStringLiteral("Leave the monitor?"));
        // No connection is set here: cancelling does not need the database.
        dialog.show();
        boxes.queueAnswer(MessageBoxService::Yes);
        QTest::mouseClick(button(dialog, "cmdCancel"), Qt::LeftButton);
        QCOMPARE(boxes.last().text, QStringLiteral("Leave the monitor?"));
    }

    void helpShowsContext205()
    {
        // Has to be in place before the Help button is clicked, because the request goes to the
        // service installed at that moment.
        RecordingHelpService help;
        frmLogin dialog;
        dialog.show();
        QTest::mouseClick(button(dialog, "cmdHelp"), Qt::LeftButton);
        QCOMPARE(help.requests.size(), 1);
        QCOMPARE(help.requests.first().command, HelpService::ShowContext);
        QCOMPARE(help.requests.first().context, 205);
        QCOMPARE(help.requests.first().helpFile, programFile(QStringLiteral("Korvel_DL.hlp")));
    }

    // With no recording service installed, the Help button ends in a single box, whose text is
    // built from the same help file name the dialog uses.
    void helpWithoutHelpFileSaysSo()
    {
        ScriptedMessageBoxService boxes;
        frmLogin dialog;
        dialog.show();
        QTest::mouseClick(button(dialog, "cmdHelp"), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList { HelpService::missingHelpText(frmLogin::helpFile()) });
    }
};

QTEST_MAIN(tst_frmLogin)
#include "tst_frmLogin.moc"
