/*
 * Opens the dialog the way a user does and follows the numbers through it. A test puts values into
 * tblSystem, show() opens the editor on its phones page, and runDialog() clicks the advanced
 * button and works on the modal dialog from a timer. Results are read from the editor's record set
 * straight after the dialog, or from the database once the editor has closed with a save. Columns
 * have to be set before show(), and snapshots taken after setting them, so that a difference is
 * the editor's doing. One test builds the dialog alone to check its window behaviour.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/system/KorvelPhones.h"
#include "controls/pages/system/frmAdvancedPhoneOptions.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FixedDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

// The advanced phone options, opened from the phones page in the account editor.
class tst_frmAdvancedPhoneOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row too, so no row sees the columns of
    // the one before.
    void init();
    void cleanup();

    void storedShownWritten_data();
    void storedShownWritten();
    void noLeavesTheRowUntouched();
    void completedWithoutEditsKeepsTheRow();
    void onlyCompletedCloses();
    void savedWithTheAccount();

private:
    // Null when the editor does not open; callers check it, as QVERIFY needs a void function.
    KorvelPhones *show();
    // Clicks the advanced button; while the dialog is up, act runs on it,
    // then "Completed" is pressed. False when no dialog came up.
    bool runDialog(KorvelPhones *page, const std::function<void(frmAdvancedPhoneOptions *)> &act);
    // The record set held by the open editor: it has the dialog's changes before they are saved.
    RecordSet *system() const { return m_f->editor()->dataSource()->System(); }
    std::unique_ptr<EditorFixture> m_f;
};

void tst_frmAdvancedPhoneOptions::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->settleBoundColumns();
    // In range unless a test says otherwise.
    const QList<QPair<const char *, int>> values { { "MaximumDingTime", 100 }, { "MinRingletTime", 20 },
        { "MaxRingletTime", 200 }, { "MinRingletPause", 10 }, { "MaxRingletPause", 250 },
        { "MinRingPause", 150 }, { "MaxRingPause", 600 }, { "DtmfOnTime", 7 }, { "DtmfOffTime", 8 },
        { "MinDingsInARing", 2 }, { "RingletCount", 3 }, { "RingValidBeginningOfCycle", 0 } };
    // Stored units, not shown ones: DtmfOnTime 7 is 70 in the dialog. Out of range values would be
    // written back as the limit, which would spoil the tests that expect an unchanged row.
    for (const auto &v : values)
        m_f->setColumn(QStringLiteral("tblSystem"), QString::fromLatin1(v.first), v.second);
}

void tst_frmAdvancedPhoneOptions::cleanup()
{
    // Also runs after a failed row, which may have left the editor open.
    m_f.reset();
}

KorvelPhones *tst_frmAdvancedPhoneOptions::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPhones>(QStringLiteral("phone"));
}

bool tst_frmAdvancedPhoneOptions::runDialog(
    KorvelPhones *page, const std::function<void(frmAdvancedPhoneOptions *)> &act)
{
    // Stays false when the warning is answered with No, as no dialog follows.
    bool seen = false;
    // Queued before the click, because the click does not return while the modal dialog runs; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<frmAdvancedPhoneOptions *>(QApplication::activeModalWidget());
        // Must come before seen and act are touched: without a dialog the timer can fire after
        // this function has returned and both references are gone.
        if (!dialog)
            return;
        seen = true;
        act(dialog);
        // Ends the modal loop; without it the click below would never return.
        dialog->completedButton()->click();
    });
    page->advancedButton()->click();
    return seen;
}

void tst_frmAdvancedPhoneOptions::storedShownWritten_data()
{
    // The dialog's field name, which can differ from the column: MaxRingCycleTime is stored in
    // MaximumDingTime.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    // A variant, so that an invalid QVariant() can stand for an empty column.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<QString>("shown"); // empty: not compared
    QTest::addColumn<int>("written");
    // Shown is ten times stored: 50 would be 500, below the lowest 1000. The field shows 1000 and
    // 1000 / 10 = 100 is written, although nothing was typed.
    QTest::newRow("ring pause 50 is below the range") << "MinRingPause"
                                                      << "MinRingPause" << QVariant(50) << ""
                                                      << "1000" << 100;
    // Counts are not scaled, so 0 is raised to 1 in both places.
    QTest::newRow("ringlet count 0") << "RingletCount"
                                     << "RingletCount" << QVariant(0) << ""
                                     << "1" << 1;
    QTest::newRow("dtmf on 5") << "DTMFOn"
                               << "DtmfOnTime" << QVariant(5) << ""
                               << "50" << 5;
    QTest::newRow("dtmf on typed 50") << "DTMFOn"
                                      << "DtmfOnTime" << QVariant(7) << "50"
                                      << "50" << 5;
    // 1005 is over the limit of 1000, so 1000 / 10 = 100 is written.
    QTest::newRow("dtmf on typed 1005") << "DTMFOn"
                                        << "DtmfOnTime" << QVariant(7) << "1005"
                                        << "1000" << 100;
    // 14 / 10 = 1.4 is written as 1.
    QTest::newRow("dtmf off typed 14 rounds") << "DTMFOff"
                                              << "DtmfOffTime" << QVariant(8) << "14"
                                              << "" << 1;
    // A time without the factor ten: 200 stays 200.
    QTest::newRow("ring cycle shown as stored") << "MaxRingCycleTime"
                                                << "MaximumDingTime" << QVariant(200) << ""
                                                << "200" << 200;
    QTest::newRow("ringlet burst 3") << "MinRingletDuration"
                                     << "MinRingletTime" << QVariant(3) << ""
                                     << "30" << 3;
    // 1200 * 10 = 12000 is cut to 9990, which is written as 999.
    QTest::newRow("ring pause above the range") << "MaxRingPause"
                                                << "MaxRingPause" << QVariant(1200) << ""
                                                << "9990" << 999;
    QTest::newRow("empty ringlet pause shows its lowest") << "MinRingletPause"
                                                          << "MinRingletPause" << QVariant() << ""
                                                          << "0" << 0;
    // The lowest shown value is 10, so an empty column becomes 10 / 10 = 1.
    QTest::newRow("empty dtmf off shows its lowest") << "DTMFOff"
                                                     << "DtmfOffTime" << QVariant() << ""
                                                     << "10" << 1;
    QTest::newRow("empty ringlet count shows its lowest") << "RingletCount"
                                                          << "RingletCount" << QVariant() << ""
                                                          << "1" << 1;
    QTest::newRow("cycles typed") << "MinCycleCount"
                                  << "MinDingsInARing" << QVariant(2) << "9"
                                  << "9" << 9;
}

void tst_frmAdvancedPhoneOptions::storedShownWritten()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, written);
    // Replaces one value from init(); the other columns stay in range.
    m_f->setColumn(QStringLiteral("tblSystem"), column, stored);
    KorvelPhones *page = show();
    QVERIFY(page);
    QString seenText;
    const bool ran = runDialog(page, [&](frmAdvancedPhoneOptions *dialog) {
        NumberTranslator *field = dialog->field(property);
        if (!typed.isEmpty()) {
            field->textBox()->setFocus();
            // Typing then replaces the old text: 50 typed over 70 gives 50, not 7050.
            field->textBox()->selectAll();
            QTest::keyClicks(field->textBox(), typed);
            // Takes the focus off the text box, as a user's move to the button would.
            dialog->completedButton()->setFocus();
            // Read as "Completed" reads it: an entry beyond the range shows the limit.
            field->value();
        }
        // Read inside the callback, before "Completed" is pressed and while the dialog surely
        // exists.
        seenText = field->textBox()->text();
    });
    QVERIFY(ran);
    if (!shown.isEmpty())
        QCOMPARE(seenText, shown);
    // The opening warning is the sole message: limiting a value is done without telling the user.
    QCOMPARE(m_f->boxes().texts(), QStringList { frmAdvancedPhoneOptions::warningText() });
    QCOMPARE(system()->value(column).toInt(), written);
    // toInt() gives 0 for null as well, so the row that expects 0 needs this check.
    QVERIFY(!system()->value(column).isNull());
}

void tst_frmAdvancedPhoneOptions::noLeavesTheRowUntouched()
{
    // Below the range on purpose: "Completed" would turn it into 100, so an unchanged 50 proves
    // that the dialog did not write.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("MinRingPause"), 50);
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelPhones *page = show();
    QVERIFY(page);
    // Has to be queued before the click that raises the question.
    m_f->boxes().queueAnswer(MessageBoxService::No);
    QVERIFY(!runDialog(page, [](frmAdvancedPhoneOptions *) {}));
    const auto box = m_f->boxes().last();
    QCOMPARE(box.text,
        QStringLiteral("Only qualified persons should make changes to the Advanced Phone Options.\r"
                       "Do you wish to continue?"));
    QCOMPARE(box.title, QStringLiteral("Advance Phone Options"));
    QCOMPARE(box.buttons(), MessageBoxService::YesNo);
    QCOMPARE(box.icon(), MessageBoxService::Question);
    QCOMPARE(system()->status(), RecordSet::RowStatus::Unmodified);
    // Even a closing with save must find nothing to write.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(EditorFixture::difference(before, m_f->snapshot()).keys(), QStringList());
}

void tst_frmAdvancedPhoneOptions::completedWithoutEditsKeepsTheRow()
{
    // -1 counts as ticked and has to survive the save in the form it was stored.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("RingValidBeginningOfCycle"), -1);
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelPhones *page = show();
    QVERIFY(page);
    bool ticked = false;
    QVERIFY(
        runDialog(page, [&](frmAdvancedPhoneOptions *dialog) { ticked = dialog->validRingBox()->value(); }));
    QVERIFY(ticked);
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(EditorFixture::difference(before, m_f->snapshot()).keys(), QStringList());
}

void tst_frmAdvancedPhoneOptions::onlyCompletedCloses()
{
    frmAdvancedPhoneOptions dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced Phone Options"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    // Shown without exec(), so the test keeps control and can send events itself.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // It fits the screen; KORVEL_SCREENSHOT_DIR=<folder> saves it for a person to look at.
    QVERIFY(dialog.width() <= 1024 && dialog.height() <= 768);
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    // With the variable unset the folder is empty and no picture is written.
    if (!folder.isEmpty())
        QVERIFY(dialog.grab().save(folder + QStringLiteral("/frmAdvancedPhoneOptions.png")));
    // A plain QDialog would be rejected by Escape.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // The title bar neither closes it, nor minimises it for good, nor resizes it.
    QCOMPARE(dialog.windowFlags(), FixedDialog::windowFlags());
    // Equal limits leave no room for resizing.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCloseEvent fromTitleBar;
    // Marks the event as coming from the window system, unlike one that close() sends.
    QSpontaneKeyEvent::setSpontaneous(&fromTitleBar);
    // Goes through notify() because sendEvent() would clear the spontaneous mark.
    qApp->notify(&dialog, &fromTitleBar);
    // A close event starts out accepted, so this shows that the dialog refused it.
    QVERIFY(!fromTitleBar.isAccepted());
    QVERIFY(dialog.isVisible());
    dialog.showMinimized();
    // The window state can change later than the call, hence the retrying check.
    QTRY_VERIFY(!(dialog.windowState() & Qt::WindowMinimized));
    QVERIFY(dialog.isVisible());
    // The setter takes stored units: 3 is shown as 30, and dtmfOn() gives 3 again below.
    dialog.setDtmfOn(3);
    QCOMPARE(dialog.field(QStringLiteral("DTMFOn"))->textBox()->text(), QStringLiteral("30"));
    dialog.completedButton()->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.dtmfOn(), 3);
    // Every button of the dialog: "Completed" alone.
    QCOMPARE(dialog.findChildren<QPushButton *>().size(), 1);
}

void tst_frmAdvancedPhoneOptions::savedWithTheAccount()
{
    KorvelPhones *page = show();
    QVERIFY(page);
    QVERIFY(runDialog(page, [](frmAdvancedPhoneOptions *dialog) {
        dialog->setRingletCount(5);
        // init() stored 0, so one click ticks the box.
        dialog->validRingBox()->checkBox()->click();
    }));
    QCOMPARE(system()->value(QStringLiteral("RingletCount")).toInt(), 5);
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    // Reads the account again, so the values below come from the database and not from the closed
    // editor.
    auto again = m_f->reread();
    QCOMPARE(again->System()->value(QStringLiteral("RingletCount")).toInt(), 5);
    QVERIFY(again->System()->value(QStringLiteral("RingValidBeginningOfCycle")).toBool());
}

QTEST_MAIN(tst_frmAdvancedPhoneOptions)
#include "tst_frmAdvancedPhoneOptions.moc"
