/*
 * Drives a real account editor window and checks what reaches the screen, the message boxes and
 * the database. Most tests open the editor through the fixture, choose a page, type or set a
 * value, close with a chosen disposition and then read the columns and lock rows back. What an
 * editor should find in the account has to be written with setColumn before open, because loading
 * reads it. The fixture gathers the message box texts, so a test clears them just before the step
 * whose messages it compares.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/Customer.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/PageStrip.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "schema/FactoryDefaults.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

// The account editor window, opened through the account manager on a real
// database: loading, the lock, view mode, leaving pages and closing.
class tst_frmKorvelAccountEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and before each data row, so each one gets a
    // fixture of its own. That matters here because some tests drop tables or leave edits behind.
    void init();
    // Runs after a failed test as well, where a check has returned early and the test's own
    // closing steps were passed over.
    void cleanup();

    void editingLocksTheAccountForTheWindowsLife();
    void editorsShareTheirPictures();
    void viewModeTakesNoLockAndRefusesToSave();
    void customerAndViewOnlyAreFixedOnceLoaded();
    void restoredWindowIs12000By7800Twips();
    void ledTabFollowsTheRevision_data();
    void ledTabFollowsTheRevision();
    void invalidPageKeepsItsTabAndTheClosingDialog();
    void secondShowBindsNothingNew();
    void closingTable_data();
    void closingTable();
    void lockedSaveKeepsEveryEditForTheNextAttempt();
    void noCurrentPageClosesAfterError129();
    void failedLoadIsError127AndCloses();
    void dispositionDialog();
    void failedTabChangeCorruptsTheWindow();

private:
    // Gives null for a null page and for a field whose control is not a line edit.
    QLineEdit *textOf(ProgrammingPage *page, const QString &property);
    // Replaces the text of a line edit; in another control the keys go in wherever it takes them.
    // The control must not be null.
    void typeInto(QWidget *control, const QString &text);

    // Lives for one test: made in init, dropped in cleanup.
    std::unique_ptr<EditorFixture> m_f;
};

namespace
{
// Compared as a whole with the message shown, so the spelling and the double spaces have to match
// to the letter.
const QString LockedText = QStringLiteral("Error # 3:  Database is in use.  Try again latter.");
} // namespace

void tst_frmKorvelAccountEdit::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    // Dial characters only, so that the customer page accepts its rows as they are.
    m_f->setColumn(
        QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QStringLiteral("5551234"));
    // The 5551234 written above is also what the invalid page test expects to find untouched in
    // the row after its entry is refused.
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
}

void tst_frmKorvelAccountEdit::cleanup()
{
    m_f.reset();
}

QLineEdit *tst_frmKorvelAccountEdit::textOf(ProgrammingPage *page, const QString &property)
{
    return page ? qobject_cast<QLineEdit *>(page->fieldControl(property)) : nullptr;
}

void tst_frmKorvelAccountEdit::typeInto(QWidget *control, const QString &text)
{
    control->setFocus();
    // With the old text selected the first key replaces it: 5551234 becomes 12-3 rather than
    // having 12-3 put in beside it.
    if (auto *line = qobject_cast<QLineEdit *>(control))
        line->selectAll();
    // The keys go through the control's own key handling one by one, which setting the text
    // directly would pass by.
    QTest::keyClicks(control, text);
}

// The lock is one row that appears with the window and goes when it closes, even though nothing is
// saved.
void tst_frmKorvelAccountEdit::editingLocksTheAccountForTheWindowsLife()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY2(editor, qPrintable(m_f->boxes().texts().join(u'\n')));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Account # 00001234"));
    // Read by name, as the main window asks before logout and exit.
    QVERIFY(editor->property("Busy").toBool());
    QCOMPARE(editor->property("BusyMessage").toString(), QStringLiteral("panel data is being edited"));
    QCOMPARE(editor->busyMessage(), QStringLiteral("panel data is being edited"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(editor->parentWidget())->isMaximized());
    QCOMPARE(editor->currentPage()->objectName(), QStringLiteral("customer"));
    QCOMPARE(m_f->lockRows(), 1);

    // Another program cannot take the account while the window is open.
    DbConnection other = m_f->database().openConnection();
    // The second connection registers as an editor in its own right, so what refuses it below is
    // the first editor's hold on the account.
    const int otherId = registerEditor(other);
    Q_UNUSED(otherId);
    Customer second;
    second.setConnection(other);
    // The error is caught and kept as a value, so that both its number and the holder named in its
    // text can be checked.
    const ThrownError refused = errorOf([&] { second.OpenCustomer(EditorFixture::Number, true); });
    QCOMPARE(refused.number, 12);
    QVERIFY2(refused.text.contains(editorHolderText(m_f->connection())), qPrintable(refused.text));

    // Starts as the opposite of what is expected, so the check fails if close never sets it. The
    // other tests that pass such a flag do the same.
    bool asked = false;
    QVERIFY(m_f->close(frmEditDisposition::ExitWithoutSaving, &asked));
    QVERIFY(asked);
    QCOMPARE(m_f->lockRows(), 0);
}

void tst_frmKorvelAccountEdit::viewModeTakesNoLockAndRefusesToSave()
{
    frmKorvelAccountEdit *editor = m_f->open(EditorFixture::Mode::View);
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Account # 00001234 View Mode."));
    QVERIFY(!editor->property("Busy").toBool());
    QCOMPARE(editor->busyMessage(), QStringLiteral("error - not busy"));
    QCOMPARE(m_f->lockRows(), 0);

    m_f->boxes().clear();
    // The refusal shows in the message alone: the result is Saved here although nothing is
    // written.
    QCOMPARE(editor->applyChanges(), int(frmKorvelAccountEdit::Saved));
    QCOMPARE(m_f->boxes().texts(),
        QStringList { QStringLiteral("Error # 126:  Error can't apply changes in view mode") });
    QCOMPARE(m_f->boxes().last().icon(), MessageBoxService::Critical);

    bool asked = true;
    // There is no question to answer in view mode, so the window closes even though the
    // disposition asks for a save.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit, &asked));
    QVERIFY(!asked);
}

void tst_frmKorvelAccountEdit::customerAndViewOnlyAreFixedOnceLoaded()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    // Kept to show by address that the editor still holds the very object it was loaded with.
    Customer *held = editor->customer();
    m_f->boxes().clear();
    // The new customer is handed over by ownership and must not displace the one held.
    editor->setCustomer(std::make_unique<Customer>());
    editor->setViewOnly(true);
    // One message for each refused setter, in the order of the calls.
    QCOMPARE(m_f->boxes().texts(),
        (QStringList {
            QStringLiteral("Error # 125:  Customer property is read only once form has been loaded."),
            QStringLiteral("Error # 125:  ViewOnly property is read only once form has been loaded.") }));
    QCOMPARE(m_f->boxes().last().icon(), MessageBoxService::Exclamation);
    QCOMPARE(editor->customer(), held);
    QVERIFY(!editor->isViewOnly());
    // The panel type, unlike the two properties above, may still be changed after loading.
    editor->setPanelType(16);
    QCOMPARE(editor->panelType(), 16);
}

// The editor opens maximized; restored, its frame is 12000 x 7800 twips (at
// 15 twips a pixel) at the workspace's top left, and the editor fills it.
void tst_frmKorvelAccountEdit::restoredWindowIs12000By7800Twips()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    auto *frame = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(frame);
    QVERIFY(frame->isMaximized());
    frame->showNormal();
    QVERIFY(!frame->isMaximized());
    // 12000 / 15 = 800 and 7800 / 15 = 520. The size is that of the frame, title bar and borders
    // included.
    QCOMPARE(frame->geometry(), QRect(0, 0, 800, 520));
    QVERIFY(frame->contentsRect().contains(editor->geometry()));
    // The title bar and borders take their part of the 520, and how much depends on the style, so
    // only a lower bound is checked.
    QVERIFY(editor->height() > 400);
    frame->showMaximized();
    QCOMPARE(frame->size(), m_f->workspace().viewport()->size());
}

void tst_frmKorvelAccountEdit::ledTabFollowsTheRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("ledTabShown");
    // The number stored is what decides, not the name of the row: the limit lies between 5 and 6,
    // and 1 is well below it.
    QTest::newRow("1.5") << 5 << false;
    QTest::newRow("Beta") << 1 << false;
    QTest::newRow("1.6") << 6 << true;
}

void tst_frmKorvelAccountEdit::ledTabFollowsTheRevision()
{
    QFETCH(int, revision);
    QFETCH(bool, ledTabShown);
    // Written before the editor opens, since the revision is taken over with the account.
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelRevision"), revision);
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    QCOMPARE(editor->panelRev(), revision);
    PageStrip *outputs = editor->strip(QStringLiteral("tabProgrammableOutput"));
    // The LED page may be absent from the program; its tab then has to stay hidden at revision 6
    // too.
    const bool ledPageThere = EditorPageTable::isAvailable(*EditorPageTable::page(QStringLiteral("LED")));
    QCOMPARE(outputs->isTabVisible(2), ledTabShown && ledPageThere);
}

void tst_frmKorvelAccountEdit::invalidPageKeepsItsTabAndTheClosingDialog()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    ProgrammingPage *customer = editor->currentPage();
    QLineEdit *phone = textOf(customer, QStringLiteral("PanelPhone1"));
    QVERIFY(phone);
    // The hyphen is outside the set the field allows, so the page refuses to be left.
    typeInto(phone, QStringLiteral("12-3"));
    m_f->boxes().clear();

    // choose returns the page that is current afterwards, so a refused change gives back the
    // customer page.
    QCOMPARE(m_f->choose(QStringLiteral("PartitionAlarms")), customer);
    QCOMPARE(editor->tabMain()->currentIndex(), 0);
    QCOMPARE(m_f->boxes().texts(),
        QStringList {
            QStringLiteral("Error # 160:  Only characters in the range of 0-9*#A-D,W! are allowed.") });
    QVERIFY(customer->isVisible());
    QCOMPARE(phone->text(), QStringLiteral("12-3"));
    // The bad entry stays in the control for correction but has not reached the row, which keeps
    // the value from init.
    QCOMPARE(editor->dataSource()->Customer()->value(QStringLiteral("PanelPhoneNumberLine1")).toString(),
        QStringLiteral("5551234"));

    // Saving from the closing question is refused too: the window stays.
    bool asked = false;
    QVERIFY(!m_f->close(frmEditDisposition::SaveAndExit, &asked));
    QVERIFY(asked);
    QVERIFY(customer->isVisible());
    // After the refused save the window must be usable again, or the entry could not be corrected
    // below.
    QVERIFY(editor->tabMain()->isEnabled());

    // Corrected, the page may be left and the entry reaches the row upper-cased.
    typeInto(phone, QStringLiteral("9w,*1"));
    m_f->boxes().clear();
    QVERIFY(m_f->choose(QStringLiteral("PartitionAlarms")) != customer);
    QVERIFY(m_f->boxes().texts().isEmpty());
    QCOMPARE(editor->dataSource()->Customer()->value(QStringLiteral("PanelPhoneNumberLine1")).toString(),
        QStringLiteral("9W,*1"));
}

// Pages are made and bound when first shown. Showing them again has to reuse them, otherwise a
// field would be bound twice.
void tst_frmKorvelAccountEdit::secondShowBindsNothingNew()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    ProgrammingPage *customer = editor->currentPage();
    const int bound = editor->bindings(QStringLiteral("Customer"))->count();
    // Makes sure there is something to compare: two empty collections would agree as well.
    QVERIFY(bound >= 20);
    ProgrammingPage *alarms = m_f->choose(QStringLiteral("PartitionAlarms"));
    QVERIFY(alarms && alarms != customer);
    QVERIFY(!customer->isVisible());
    // Both counts are taken after the first visit to the alarms page, which may add a page and
    // bindings; the second visit may not.
    const int pages = editor->pageCount();
    const int partitionBound = editor->bindings(QStringLiteral("Partition"))->count();
    QCOMPARE(m_f->choose(QStringLiteral("customer")), customer);
    QCOMPARE(m_f->choose(QStringLiteral("PartitionAlarms")), alarms);
    QCOMPARE(editor->pageCount(), pages);
    QCOMPARE(editor->bindings(QStringLiteral("Customer"))->count(), bound);
    QCOMPARE(editor->bindings(QStringLiteral("Partition"))->count(), partitionBound);
}

// Six rows cross the two saving answers with the three ways a save can end; three more cover the
// answers that run no save.
void tst_frmKorvelAccountEdit::closingTable_data()
{
    QTest::addColumn<int>("disposition");
    QTest::addColumn<QString>("outcome"); // how a save ends: saved, locked, failed
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    using D = frmEditDisposition;
    for (const char *outcome : { "saved", "locked", "failed" }) {
        // For save and exit this is both whether the window closes and whether the edit is stored.
        // Save and continue uses it for the stored edit only, as its window stays open either way.
        const bool ok = QLatin1String(outcome) == QLatin1String("saved");
        const QByteArray name(outcome);
        QTest::newRow(("save and exit, " + name).constData())
            << int(D::SaveAndExit) << QString::fromLatin1(outcome) << ok << ok;
        // A failed save keeps the window: closing would lose the edits.
        QTest::newRow(("save and continue, " + name).constData())
            << int(D::SaveAndContinue) << QString::fromLatin1(outcome) << false << ok;
    }
    QTest::newRow("continue without saving")
        << int(D::ContinueWithoutSaving) << QStringLiteral("saved") << false << false;
    QTest::newRow("exit without saving")
        << int(D::ExitWithoutSaving) << QStringLiteral("saved") << true << false;
    // -1 stands for no answer at all, which must end like exit without saving.
    QTest::newRow("dialog closed") << -1 << QStringLiteral("saved") << true << false;
}

void tst_frmKorvelAccountEdit::closingTable()
{
    QFETCH(int, disposition);
    QFETCH(QString, outcome);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    // A guarded pointer, because a close that succeeds may destroy the page together with its
    // window.
    QPointer<ProgrammingPage> customer = editor->currentPage();
    typeInto(textOf(customer, QStringLiteral("BusinessName")), QStringLiteral("Smith Hardware"));
    QCOMPARE(editor->dataSource()->Customer()->value(QStringLiteral("BusinessName")).toString(),
        QStringLiteral("Smith Hardware"));
    // Has to live across the close below, since the save must meet the blocked database.
    std::unique_ptr<DatabaseBlocker> blocker;
    if (outcome == QLatin1String("locked"))
        blocker = std::make_unique<DatabaseBlocker>(m_f->database().openConnection());
    if (outcome == QLatin1String("failed")) {
        // Another account's number: the save breaks the number's uniqueness.
        editor->dataSource()->Customer()->setValue(
            QStringLiteral("DownloaderAccountNumber"), FactoryDefaults::accountNumber(13, 6));
    }
    m_f->boxes().clear();

    bool asked = false;
    QCOMPARE(m_f->close(disposition, &asked), closed);
    QVERIFY(asked);
    // Released before the columns are read back, so that the checks themselves do not meet the
    // block.
    blocker.reset();
    // The outcome only counts when the answer runs a save; otherwise no message may appear.
    const bool saveRan = disposition == frmEditDisposition::SaveAndExit
        || disposition == frmEditDisposition::SaveAndContinue;
    // A locked save shows exactly one known message. For a failed one only the style of the last
    // box is checked, not its text.
    if (saveRan && outcome == QLatin1String("locked"))
        QCOMPARE(m_f->boxes().texts(), QStringList { LockedText });
    else if (saveRan && outcome == QLatin1String("failed"))
        QCOMPARE(m_f->boxes().last().style,
            int(MessageBoxService::OkCancel) | int(MessageBoxService::Exclamation));
    else
        QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));

    // Compares whether the database holds the edit with whether it should, so a row that must not
    // save is checked as strictly as one that must.
    QCOMPARE(m_f->column(QStringLiteral("tblCustomer"), QStringLiteral("BusinessName")).toString()
            == QLatin1String("Smith Hardware"),
        saved);
    // The lock follows the window and not the save: save and continue leaves its row in place even
    // after a successful save.
    QCOMPARE(m_f->lockRows(), closed ? 0 : 1);
    if (!closed) {
        QVERIFY(m_f->editor());
        QVERIFY(editor->tabMain()->isEnabled());
        QVERIFY(customer && customer->isVisible());
        QCOMPARE(editor->currentPage(), customer.data());
        // The edit is still there, whatever became of the save.
        QCOMPARE(editor->dataSource()->Customer()->value(QStringLiteral("BusinessName")).toString(),
            QStringLiteral("Smith Hardware"));
    }
}

// The edits lie on two pages and in two tables, so a retry that kept only the current page's
// values would be noticed.
void tst_frmKorvelAccountEdit::lockedSaveKeepsEveryEditForTheNextAttempt()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    typeInto(textOf(editor->currentPage(), QStringLiteral("City")), QStringLiteral("Lund"));
    ProgrammingPage *alarms = m_f->choose(QStringLiteral("PartitionAlarms"));
    QVERIFY(alarms);
    alarms->setFieldValue(QStringLiteral("SirenTimeOut"), 17);
    {
        // The block ends with this scope, which leaves the database free for the second attempt.
        DatabaseBlocker blocker(m_f->database().openConnection());
        m_f->boxes().clear();
        QVERIFY(!m_f->close(frmEditDisposition::SaveAndExit));
        QCOMPARE(m_f->boxes().texts(), QStringList { LockedText });
    }
    m_f->boxes().clear();
    // Nothing is entered again between the attempts, so Lund and 17 can only come from the edits
    // that were kept.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    QCOMPARE(m_f->column(QStringLiteral("tblCustomer"), QStringLiteral("City")).toString(),
        QStringLiteral("Lund"));
    QCOMPARE(m_f->column(QStringLiteral("tblPartition"), QStringLiteral("SirenTimeOut"), 1).toInt(), 17);
}

void tst_frmKorvelAccountEdit::noCurrentPageClosesAfterError129()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    typeInto(textOf(editor->currentPage(), QStringLiteral("City")), QStringLiteral("Lund"));
    // A main tab whose page is not there shows nothing and leaves no current page.
    int empty = -1;
    // Looks for a tab of the main strip without a page; the last one found is used, and -1 means
    // there is none.
    for (const EditorPage &p : EditorPageTable::pages()) {
        if (p.strip == QLatin1String("tabMain") && !EditorPageTable::isAvailable(p))
            empty = p.tab;
    }
    if (empty < 0)
        QSKIP("every page of the main strip is there");
    editor->tabMain()->setTabVisible(empty, true);
    editor->tabMain()->setCurrentIndex(empty);
    QVERIFY(!editor->currentPage());
    m_f->boxes().clear();
    bool asked = true;
    // Without a current page the answer to save is never asked for: the message is shown and the
    // window closes.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit, &asked));
    QVERIFY(!asked);
    QCOMPARE(m_f->boxes().texts(),
        QStringList { QStringLiteral("Error # 129:  An internal error occurred.  Changes will be lost.") });
    // The typed city is lost, as the message says.
    QVERIFY(m_f->column(QStringLiteral("tblCustomer"), QStringLiteral("City")).toString()
        != QLatin1String("Lund"));
}

// The editor is built by hand here, since the table has to vanish between opening the customer and
// loading the window.
void tst_frmKorvelAccountEdit::failedLoadIsError127AndCloses()
{
    auto customer = std::make_unique<Customer>();
    customer->setConnection(m_f->connection());
    customer->OpenCustomer(EditorFixture::Number, false);
    // Dropped only after the customer has been opened, so that it is the editor's load that fails.
    m_f->connection().exec(QStringLiteral("DROP TABLE \"tblSystem\""));
    frmKorvelAccountEdit editor;
    // Has to come before the load, after which the customer can no longer be set.
    editor.setCustomer(std::move(customer));
    editor.setPanelRev(6);
    // Shown before loading, so that the window being hidden later proves that it closed.
    editor.show();
    m_f->boxes().clear();
    QVERIFY(!editor.load());
    QCOMPARE(m_f->boxes().texts().size(), 1);
    QVERIFY2(m_f->boxes().texts().first().startsWith(QStringLiteral("Error # 127:  ")),
        qPrintable(m_f->boxes().texts().first()));
    // It closes once the loading is over, asking nothing.
    QTRY_VERIFY(!editor.isVisible());
    // Counted again after the closing, which must not have added a second box.
    QCOMPARE(m_f->boxes().texts().size(), 1);
}

// The table is dropped after the window has loaded, so the failure comes when the alarms page
// first needs its rows.
void tst_frmKorvelAccountEdit::failedTabChangeCorruptsTheWindow()
{
    frmKorvelAccountEdit *editor = m_f->open();
    QVERIFY(editor);
    ProgrammingPage *customer = editor->currentPage();
    // The partition rows cannot be read any more.
    m_f->connection().exec(QStringLiteral("DROP TABLE \"tblPartition\""));
    m_f->boxes().clear();
    m_f->choose(QStringLiteral("PartitionAlarms"));
    QCOMPARE(m_f->boxes().texts(),
        QStringList { QStringLiteral(
            "Error # 128:  An error occurred while changing tabs.\rAccount data maybe corrupted.") });
    QCOMPARE(m_f->boxes().last().icon(), MessageBoxService::Exclamation);
    QVERIFY(editor->isCorrupted());
    // From now on tabs do nothing and closing asks nothing.
    m_f->boxes().clear();
    const int tab = editor->tabMain()->currentIndex();
    editor->tabMain()->setCurrentIndex(0);
    // Choosing the first tab must not take hold: the index stays where the failed change left it.
    QCOMPARE(editor->tabMain()->currentIndex(), tab);
    Q_UNUSED(customer);
    bool asked = true;
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit, &asked));
    QVERIFY(!asked);
    QVERIFY(m_f->boxes().texts().isEmpty());
    // Even a corrupted window gives its lock back, or the account would stay taken.
    QCOMPARE(m_f->lockRows(), 0);
}

void tst_frmKorvelAccountEdit::dispositionDialog()
{
    frmEditDisposition dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("What to do?"));
    // The value before any button is pressed saves nothing, although the default button is the one
    // that saves.
    QCOMPARE(dialog.editDisposition(), int(frmEditDisposition::ExitWithoutSaving));
    QCOMPARE(dialog.cmdSave()->text(), QStringLiteral("Save Changes and Exit"));
    QCOMPARE(dialog.cmdApply()->text(), QStringLiteral("Save Changes and Continue Editing"));
    QCOMPARE(dialog.cmdReturn()->text(), QStringLiteral("Continue Editing without Saving Changes"));
    QCOMPARE(dialog.cmdAbort()->text(), QStringLiteral("Exit without Saving Changes"));
    QVERIFY(dialog.cmdSave()->isDefault());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape answers nothing; Enter is the default answer.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // Sent to the button itself; the answer changes from the initial exit without saving to save
    // and exit.
    QTest::keyClick(dialog.cmdSave(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.editDisposition(), int(frmEditDisposition::SaveAndExit));
}

// Each editor opened shows the same pictures as the one before (its window's
// and its pages' buttons): they are made once per program, so opening and
// closing editors all day does not pile up pixmaps.
void tst_frmKorvelAccountEdit::editorsShareTheirPictures()
{
    QList<qint64> first;
    // The second round opens a new editor on the same fixture and compares its pictures with those
    // of the first.
    for (int round = 0; round < 2; ++round) {
        frmKorvelAccountEdit *editor = m_f->open();
        QVERIFY(editor);
        QList<qint64> pictures;
        auto *window = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
        QVERIFY(window);
        // The cache key is the same for copies of one icon and differs for icons made separately,
        // even from the same image, so it shows sharing and not mere likeness.
        pictures << window->windowIcon().cacheKey();
        ProgrammingPage *zones = m_f->choose(QStringLiteral("sensors"));
        QVERIFY(zones);
        auto *remove = zones->findChild<QPushButton *>(QStringLiteral("cmdDelete"));
        QVERIFY(remove);
        // Null icons all have the same key, so without this check two missing pictures would pass
        // for a shared one.
        QVERIFY(!remove->icon().isNull());
        pictures << remove->icon().cacheKey();
        if (round == 0)
            first = pictures;
        else
            QCOMPARE(pictures, first);
        // Closed before the next round, so that the account is free to be opened again.
        QVERIFY(m_f->close());
    }
}

QTEST_MAIN(tst_frmKorvelAccountEdit)
#include "tst_frmKorvelAccountEdit.moc"
