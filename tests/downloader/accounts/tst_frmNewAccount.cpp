/*
 * Exercises the new-account dialog by typing, moving the focus and clicking, with no database
 * involved. The account number is checked and padded to eight digits when the focus leaves its
 * box, while the folder name is checked on Create. Each test gets a shown and active dialog from
 * init, because these checks hang on real focus changes. Refusals land in the scripted message box
 * service, and accepted values are read from the dialog's destination properties.
 */
#include "downloader/accounts/frmNewAccount.h"
#include "support/ScriptedMessageBoxService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The new-account dialog's rules, on the offscreen platform.
class tst_frmNewAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void captionNamesTheSource();
    void numberIsCheckedOnLeavingTheBox_data();
    void numberIsCheckedOnLeavingTheBox();
    void leavingForCancelChecksNothing();
    void folderOfTheSource_data();
    void folderOfTheSource();
    void createRefusesFactoryDefaultFolder();
    void createReturnsPaddedNumberAndUpperCaseFolder();
    void cancelEmptiesBoth();

private:
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<frmNewAccount> m_dialog;
};

// The source properties are set before the dialog is shown, since its message text names them.
void tst_frmNewAccount::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    m_dialog = std::make_unique<frmNewAccount>();
    m_dialog->setSourceAccountNumber(QStringLiteral("00001234"));
    m_dialog->setSourcePanelType(13);
    m_dialog->setSourcePanelRevision(6);
    m_dialog->show();
    m_dialog->activateWindow();
    // Widgets gain and lose focus properly only in an active window, so without this wait the
    // leave checks might not run. A failure here makes QtTest skip the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_frmNewAccount::cleanup()
{
    // The dialog goes first, so the recorder is still there for anything it reports while closing.
    m_dialog.reset();
    m_boxes.reset();
}

// Panel type 13 appears as a name and revision 6 as "1.6". Create is disabled while the number box
// is empty, and one digit is enough to enable it.
void tst_frmNewAccount::captionNamesTheSource()
{
    QCOMPARE(m_dialog->messageLabel()->text(),
        QStringLiteral("Create a new account by copying account # 00001234.  (Panel Type:  Korvel Fire. "
                       "Revision: 1.6.)"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("New Account"));
    QVERIFY(!m_dialog->createButton()->isEnabled());
    QTest::keyClicks(m_dialog->accountNumberBox(), QStringLiteral("4"));
    QVERIFY(m_dialog->createButton()->isEnabled());
}

// An empty message marks input that must be accepted, and then boxAfter is also the expected
// result. A style of -1 means the style is not checked.
void tst_frmNewAccount::numberIsCheckedOnLeavingTheBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::newRow("padded") << "42"
                            << "00000042" << QString() << 0;
    QTest::newRow("eight digits") << "12345678"
                                  << "12345678" << QString() << 0;
    // Zeros are judged by their padded value: "0" and "0000" both stand for 00000000 and are
    // refused, and the box keeps what was typed.
    QTest::newRow("default number")
        << "0"
        << "0"
        << "Error # 360:  Account Number: 00000000 is the panels default account number.\n"
           "Please select another number."
        << 48;
    QTest::newRow("default number 0000")
        << "0000"
        << "0000"
        << "Error # 360:  Account Number: 00000000 is the panels default account "
           "number.\nPlease select another number."
        << 48;
    // The letter is put into upper case in the box before it is refused, hence "12A4".
    QTest::newRow("letter") << "12a4"
                            << "12A4"
                            << "Error # 160:  Only characters in the range of 0-9 are allowed." << -1;
    QTest::newRow("empty") << ""
                           << ""
                           << "Error # 361:  Account number length invalid." << 48;
}

// Types into the number box and then moves the focus to the folder box, which sets off the check.
// Accepted input is padded in place, as "42" to "00000042", and can be read from the dialog
// without pressing Create.
void tst_frmNewAccount::numberIsCheckedOnLeavingTheBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, boxAfter);
    QFETCH(QString, message);
    QFETCH(int, style);
    m_dialog->accountNumberBox()->setFocus();
    QTest::keyClicks(m_dialog->accountNumberBox(), typed);
    // Leave the box for the folder box.
    m_dialog->folderBox()->setFocus();
    QCOMPARE(m_dialog->accountNumberBox()->text(), boxAfter);
    if (message.isEmpty()) {
        QVERIFY(m_boxes->texts().isEmpty());
        QCOMPARE(m_dialog->destinationAccountNumber(), boxAfter);
        return;
    }
    QCOMPARE(m_boxes->texts(), QStringList { message });
    if (style >= 0)
        QCOMPARE(m_boxes->last().style, style);
    if (style == 48)
        QCOMPARE(m_boxes->last().title, QStringLiteral("New Account"));
    // A refusal keeps the focus in the box.
    QTRY_VERIFY(m_dialog->accountNumberBox()->hasFocus());
}

// A user with a bad number must be able to give up: "x" would be refused on the way to the folder
// box, but moving to Cancel shows no message.
void tst_frmNewAccount::leavingForCancelChecksNothing()
{
    m_dialog->accountNumberBox()->setFocus();
    QTest::keyClicks(m_dialog->accountNumberBox(), QStringLiteral("x"));
    m_dialog->cancelButton()->setFocus();
    QVERIFY(m_boxes->texts().isEmpty());
}

// A source folder called Factory Default is blanked whatever its case, since Create would refuse
// it. Other names, Template included, are put into upper case.
void tst_frmNewAccount::folderOfTheSource_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("upper case") << "Smith"
                                << "SMITH";
    QTest::newRow("factory default") << "Factory Default"
                                     << "";
    QTest::newRow("factory default any case") << "factory DEFAULT"
                                              << "";
    QTest::newRow("template stays") << "Template"
                                    << "TEMPLATE";
}

void tst_frmNewAccount::folderOfTheSource()
{
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    m_dialog->setDestinationFolder(folder);
    QCOMPARE(m_dialog->folderBox()->text(), shown);
}

// The number is valid, so the single message comes from the folder. Typing the name in lower case
// shows that the refusal ignores case, and the dialog stays open for another try.
void tst_frmNewAccount::createRefusesFactoryDefaultFolder()
{
    m_dialog->setDestinationAccountNumber(QStringLiteral("42"));
    m_dialog->folderBox()->setFocus();
    QTest::keyClicks(m_dialog->folderBox(), QStringLiteral("factory default"));
    QTest::mouseClick(m_dialog->createButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("Error # 362:  Using Factory Default for a folder name is not allowed.") });
    QVERIFY(m_dialog->isVisible());
}

// The accepted path: the dialog closes and its results stay readable afterwards. The apostrophe
// must come through unchanged while the letters around it become upper case.
void tst_frmNewAccount::createReturnsPaddedNumberAndUpperCaseFolder()
{
    m_dialog->accountNumberBox()->setFocus();
    QTest::keyClicks(m_dialog->accountNumberBox(), QStringLiteral("42"));
    m_dialog->folderBox()->setFocus();
    QTest::keyClicks(m_dialog->folderBox(), QStringLiteral("o'brien"));
    QTest::mouseClick(m_dialog->createButton(), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->destinationAccountNumber(), QStringLiteral("00000042"));
    QCOMPARE(m_dialog->destinationFolder(), QStringLiteral("O'BRIEN"));
    QVERIFY(m_boxes->texts().isEmpty());
}

// Both results must be empty after Cancel, even though the folder was set and a number typed, so a
// caller cannot pick up abandoned input. The unpadded "77" must not bring up a message either.
void tst_frmNewAccount::cancelEmptiesBoth()
{
    m_dialog->setDestinationFolder(QStringLiteral("Smith"));
    m_dialog->accountNumberBox()->setFocus();
    QTest::keyClicks(m_dialog->accountNumberBox(), QStringLiteral("77"));
    QTest::mouseClick(m_dialog->cancelButton(), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->destinationAccountNumber(), QString());
    QCOMPARE(m_dialog->destinationFolder(), QString());
    QVERIFY(m_boxes->texts().isEmpty());
}

QTEST_MAIN(tst_frmNewAccount)
#include "tst_frmNewAccount.moc"
