/*
 * Checks the phone access page against the system record: which frames are enabled, which notes
 * the operator gets, how tone sequences and numbers are validated, and what is finally saved. Most
 * tests seed tblSystem, open the page with show(), act on its controls and read the result through
 * system(). Message boxes are collected by the fixture, so a test can compare their texts and also
 * prove that none appeared. One test builds a bare page instead, to see its state before data is
 * loaded.
 */
#include "PageLayoutCheck.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/system/KorvelPhoneAccess.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

// The phone access page in the account editor.
class tst_KorvelPhoneAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitsAndTabReachesEveryField();

    void framesFollowTheLoadedBoxes_data();
    void framesFollowTheLoadedBoxes();
    void takingRemoteAccessAwayTellsTheOperator();
    void takingTheRingCountAwayTellsTheOperator();
    void toneSequences_data();
    void toneSequences();
    void badSequenceKeepsThePage();
    void numbersAreClamped_data();
    void numbersAreClamped();
    void editsAreSavedAndReadBack();
    void sequencesReadSoUntilLoaded();

private:
    KorvelPhoneAccess *show();
    QVariant system(const QString &column) const;
    std::unique_ptr<EditorFixture> m_f;
};

void tst_KorvelPhoneAccess::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->settleBoundColumns();
}

void tst_KorvelPhoneAccess::cleanup()
{
    m_f.reset();
}

KorvelPhoneAccess *tst_KorvelPhoneAccess::show()
{
    // A failed open gives nullptr, so each caller verifies the page before touching its frames or
    // fields.
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPhoneAccess>(QStringLiteral("PhoneAccess"));
}

QVariant tst_KorvelPhoneAccess::system(const QString &column) const
{
    // Reads the open editor's record set, so edits are visible here before they are saved. It
    // needs a successful show() first, and after close() the tests read through reread() instead.
    return m_f->editor()->dataSource()->System()->value(column);
}

void tst_KorvelPhoneAccess::framesFollowTheLoadedBoxes_data()
{
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("remote");
    // All four combinations are listed, so a frame that followed the wrong box would fail in one
    // of the mixed rows. The record stores a ticked box as -1.
    QTest::newRow("both off") << 0 << 0;
    QTest::newRow("local only") << -1 << 0;
    QTest::newRow("remote only") << 0 << -1;
    QTest::newRow("both on") << -1 << -1;
}

void tst_KorvelPhoneAccess::framesFollowTheLoadedBoxes()
{
    QFETCH(int, local);
    QFETCH(int, remote);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("LocalPhoneAccessEnabled"), local);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneAccessEnabled"), remote);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneRingCountEnabled"), 0);
    // The value 7 is checked below in all rows, including those where remote access is off, so
    // disabling a frame must not blank or change its fields.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("HangupTime"), 7);
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    QCOMPARE(page->localFrame()->isEnabled(), local != 0);
    QCOMPARE(page->remoteFrame()->isEnabled(), remote != 0);
    // A disabled frame shows its values.
    QCOMPARE(page->fieldValue(QStringLiteral("HangupTime")).toInt(), 7);
    // Loading a cleared box must not raise the notes that clearing it by hand does. The collected
    // texts are the failure message, so an unexpected box names itself.
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
}

void tst_KorvelPhoneAccess::takingRemoteAccessAwayTellsTheOperator()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneAccessEnabled"), -1);
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    QVERIFY(page->remoteFrame()->isEnabled());
    // No note may exist before the pick, otherwise the comparison below could not tie it to the
    // operator's action.
    QVERIFY(m_f->boxes().texts().isEmpty());
    EditorFixture::pick(page->fieldControl(QStringLiteral("RemotePhone")), 0);
    QVERIFY(!page->remoteFrame()->isEnabled());
    // The whole list is compared, so exactly one note is allowed, not merely one among several.
    QCOMPARE(m_f->boxes().texts(), QStringList { KorvelPhoneAccess::remoteAccessNote() });
    QCOMPARE(m_f->boxes().last().title, QStringLiteral("Note"));
    QCOMPARE(m_f->boxes().last().buttons(), MessageBoxService::OkOnly);
    // The check above takes its expected text from the page itself and would pass with any
    // wording. This literal is what fixes the text.
    QCOMPARE(KorvelPhoneAccess::remoteAccessNote(),
        QStringLiteral(
            "Disabling Remote Phone Access will prevent the panel from recieving future downloader calls."));
    QCOMPARE(system(QStringLiteral("RemotePhoneAccessEnabled")).toInt(), 0);
    // Emptied so that the check after ticking the box again sees new messages alone: the note
    // belongs to switching off, not to switching on.
    m_f->boxes().clear();
    EditorFixture::pick(page->fieldControl(QStringLiteral("RemotePhone")), 1);
    QVERIFY(page->remoteFrame()->isEnabled());
    QVERIFY(m_f->boxes().texts().isEmpty());
    QVERIFY(system(QStringLiteral("RemotePhoneAccessEnabled")).toBool());
}

void tst_KorvelPhoneAccess::takingTheRingCountAwayTellsTheOperator()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneAccessEnabled"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneRingCountEnabled"), -1);
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    // The box was loaded ticked, so this pick is a change from on to off, which is what brings up
    // the note.
    EditorFixture::pick(page->fieldControl(QStringLiteral("RemotePhoneRingCount")), 0);
    QCOMPARE(m_f->boxes().texts(), QStringList { KorvelPhoneAccess::ringCountNote() });
    QCOMPARE(m_f->boxes().last().title, QStringLiteral("Note"));
    QCOMPARE(KorvelPhoneAccess::ringCountNote(),
        QStringLiteral("Disabling Remote Phone Ring Count will prevent the panel from recieving future "
                       "downloader calls."));
    // Nothing is disabled by it.
    QVERIFY(page->fieldControl(QStringLiteral("RemotePhoneRingCountAnswer"))->isEnabled());
    QCOMPARE(system(QStringLiteral("RemotePhoneRingCountEnabled")).toInt(), 0);
}

void tst_KorvelPhoneAccess::toneSequences_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused with error 160
    const QString connect = QStringLiteral("LocalPhoneConnectSequence");
    const QString seize = QStringLiteral("LocalPhoneLineSeizeSeq");
    // The word override is special to C++ only in certain places, such as after a member
    // function's declarator, so it is a legal variable name here.
    const QString override = QStringLiteral("LocalPhoneOverrideSequence");
    // The column is not named after the property, which is why the rows carry both: one finds the
    // control, the other the stored value.
    const QString overrideColumn = QStringLiteral("PhoneDeviceOverRideSeq");
    QTest::newRow("digits, star and hash") << connect << seize << "*#9"
                                           << "*#9";
    QTest::newRow("a letter") << connect << seize << "#*a"
                              << "";
    QTest::newRow("a capital is refused as well") << override << overrideColumn << "#*A"
                                                  << "";
    // Excess input is cut and not refused: "12345" ends up as "1234" with no message, unlike a
    // wrong character, which leaves the old value in place.
    QTest::newRow("at most four characters") << override << overrideColumn << "12345"
                                             << "1234";
    QTest::newRow("a comma") << override << overrideColumn << "1,2"
                             << "";
}

void tst_KorvelPhoneAccess::toneSequences()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("LocalPhoneAccessEnabled"), -1);
    // A known valid value is stored first. After a refusal it must still be there, which an empty
    // column could not show as clearly.
    m_f->setColumn(QStringLiteral("tblSystem"), column, QStringLiteral("##"));
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    QWidget *box = page->fieldControl(property);
    EditorFixture::typeInto(box, typed);
    // Leaving the box completes the entry, so the message, the focus and the stored value are
    // checked after this step.
    EditorFixture::leave(box);
    if (stored.isEmpty()) {
        QCOMPARE(m_f->boxes().texts(),
            QStringList {
                QStringLiteral("Error # 160:  Only characters in the range of 0-9*# are allowed.") });
        // A refusal has three effects that belong together: the focus is back in the box, the
        // record keeps "##", and the page reports itself invalid.
        QVERIFY(box->hasFocus());
        QCOMPARE(system(column).toString(), QStringLiteral("##"));
        QVERIFY(!page->isValid());
    } else {
        QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
        QCOMPARE(system(column).toString(), stored);
        QVERIFY(page->isValid());
    }
}

void tst_KorvelPhoneAccess::badSequenceKeepsThePage()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("LocalPhoneAccessEnabled"), -1);
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    QWidget *box = page->fieldControl(QStringLiteral("LocalPhoneConnectSequence"));
    // The box is deliberately not left, so the entry has to be judged by the page change itself.
    EditorFixture::typeInto(box, QStringLiteral("9x"));
    // Still typing when the operator picks another tab.
    QCOMPARE(m_f->choose(QStringLiteral("InOut")), page);
    // One message and no more, although the attempt to switch involves both the unfinished entry
    // and the page's own validity.
    QCOMPARE(m_f->boxes().texts().size(), 1);
    // Typing a good sequence is enough to make the page valid and to update the record. No leave()
    // is needed before the two checks that follow.
    EditorFixture::typeInto(box, QStringLiteral("9#"));
    QVERIFY(page->isValid());
    QCOMPARE(system(QStringLiteral("LocalPhoneLineSeizeSeq")).toString(), QStringLiteral("9#"));
}

void tst_KorvelPhoneAccess::numbersAreClamped_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // Each row goes just past one limit or further: 1 is raised to 2, 13 is cut to 12, 9 to 5 and
    // 61 to 60, and a minimum of 5 is raised to 6.
    QTest::newRow("hang-up time below") << "HangupTime"
                                        << "HangupTime"
                                        << "1" << 2;
    QTest::newRow("answer ring count above") << "RemotePhoneRingCountAnswer"
                                             << "RingCountPickUp"
                                             << "13" << 12;
    QTest::newRow("panic delay above") << "MaxLocalPhonePanicDelay"
                                       << "LocalPhonePanicTime"
                                       << "9" << 5;
    QTest::newRow("ring-pause-ring minimum") << "RingHangRingTimeMin"
                                             << "MinRingPauseRingSilentTime"
                                             << "5" << 6;
    QTest::newRow("ring-pause-ring maximum") << "RingHangRingTimeMax"
                                             << "MaxRingPauseRingSilentTime"
                                             << "61" << 60;
}

void tst_KorvelPhoneAccess::numbersAreClamped()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // Both accesses are switched on so that neither frame is disabled while its fields are typed
    // into.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("LocalPhoneAccessEnabled"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneAccessEnabled"), -1);
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    EditorFixture::typeInto(page->fieldControl(property), typed);
    // Switching tabs at once completes the entry.
    QVERIFY(m_f->choose(QStringLiteral("InOut")) != page);
    QCOMPARE(system(column).toInt(), stored);
}

void tst_KorvelPhoneAccess::editsAreSavedAndReadBack()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("LocalPhoneAccessEnabled"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RemotePhoneAccessEnabled"), -1);
    // Taken after the seeding and before the editor opens. The seeded values therefore do not
    // count as changes, but anything that opening, loading or saving alters does.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    EditorFixture::typeInto(
        page->fieldControl(QStringLiteral("LocalPhoneOverrideSequence")), QStringLiteral("*9#"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("LocalPhoneOverrideSequence")));
    // There is no leave() for this field, so the 45 has to be completed by the steps that follow.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("LocalPhoneAnswerTime")), QStringLiteral("45"));
    EditorFixture::pick(page->fieldControl(QStringLiteral("RemotePhoneTollSaver")), 1);
    // Done last, because it disables the local frame. The values entered before must be saved all
    // the same.
    EditorFixture::pick(page->fieldControl(QStringLiteral("LocalPhone")), 0);
    QVERIFY(!page->localFrame()->isEnabled());
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    // Switching local access off raises no note, unlike switching remote access off.
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    // Four edits must give exactly these four keys. One more would mean that opening or saving the
    // account touched a column nobody edited, and one fewer that an edit was lost. The order
    // counts too, and the expected list is alphabetical.
    QCOMPARE(changed.keys(),
        (QStringList { QStringLiteral("tblSystem 0 LocalPhoneAccessEnabled"),
            QStringLiteral("tblSystem 0 LocalPhoneAnswerTime"),
            QStringLiteral("tblSystem 0 PhoneDeviceOverRideSeq"),
            QStringLiteral("tblSystem 0 TollSaverEnabled") }));
    // The editor is closed by now, so the values come from a new read and show what was really
    // saved.
    auto again = m_f->reread();
    RecordSet *row = again->System();
    QCOMPARE(row->value(QStringLiteral("PhoneDeviceOverRideSeq")).toString(), QStringLiteral("*9#"));
    QCOMPARE(row->value(QStringLiteral("LocalPhoneAnswerTime")).toInt(), 45);
    QVERIFY(row->value(QStringLiteral("TollSaverEnabled")).toBool());
    QCOMPARE(row->value(QStringLiteral("LocalPhoneAccessEnabled")).toInt(), 0);
}

void tst_KorvelPhoneAccess::sequencesReadSoUntilLoaded()
{
    // Built directly, without the editor, so no record has been loaded. The fields show the page's
    // own starting values, "#*" and "**##", and both frames are enabled until data decides
    // otherwise. init() still runs first, as it does for the other tests.
    KorvelPhoneAccess page;
    QCOMPARE(page.fieldValue(QStringLiteral("LocalPhoneConnectSequence")).toString(), QStringLiteral("#*"));
    QCOMPARE(
        page.fieldValue(QStringLiteral("LocalPhoneOverrideSequence")).toString(), QStringLiteral("**##"));
    QVERIFY(page.localFrame()->isEnabled());
    QVERIFY(page.remoteFrame()->isEnabled());
    QCOMPARE(page.validation().title, QStringLiteral("Phone Access"));
    QVERIFY(!page.validation().runEventsAgain);
}

void tst_KorvelPhoneAccess::fitsAndTabReachesEveryField()
{
    KorvelPhoneAccess *page = show();
    QVERIFY(page);
    // Qt Test macros return only from the function they stand in, so a failure inside a helper
    // does not stop its caller. Being the last step, this call has nothing after it that could run
    // on regardless.
    PageLayoutCheck::check(*m_f, page, QStringLiteral("KorvelPhoneAccess"));
}

// Supplies main(), so this source builds into its own test program. The moc include below is
// needed because a class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_KorvelPhoneAccess)
#include "tst_KorvelPhoneAccess.moc"
