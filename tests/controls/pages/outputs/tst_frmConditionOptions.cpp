/*
 * Drives frmConditionOptions through its controls and checks how seven stored bytes become visible
 * fields and turn back into bytes on closing. dialogFor() hands most tests a loaded dialog; they
 * inspect or change its controls, call closeDialog() and compare bytes(). What a byte position
 * holds depends on the output type, so the same bytes can be a zone, a level mask or a floor.
 * Tests concerned with message boxes keep a ScriptedMessageBoxService alive to read what was
 * shown, and the last test takes its limits from a database account instead of fixed values.
 */
#include "ConditionLimits.h"
#include "OutputPageFixture.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/inputs/frmNewBusID.h"
#include "controls/pages/outputs/frmConditionOptions.h"
#include "support/WindowChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// Lets the stored and closed bytes travel as test columns.
Q_DECLARE_METATYPE(OutputCondition::Bytes)

namespace
{

using Bytes = OutputCondition::Bytes;
using Source = OutputCondition::Source;
// 255 marks a byte as unset. For zone conditions byte 0 is the partition, bytes 1 and 2 the zone,
// byte 3 the zone type and bytes 4 to 6 the bus device, low byte first: 3, 44, 1 is partition 3,
// zone 44 + 256 = 300.
constexpr quint8 X = 255;

using OutputTests::limits;

// A relay module, and a keypad (CapabilityByte3 with a bit of 224).
QList<OutputBusModule> modules()
{
    // The second ID is 1024 in decimal, stored low byte first as 0, 4, 0.
    return { OutputBusModule::make(0x000300, 8, 0, { 0, 0, 0, 0 }),
        OutputBusModule::make(0x000400, 0, 0, { 0, 0, 64, 0 }) };
}

// Sets everything first and calls load() last, after which the tests read the controls. The
// numbers 7 and 3, the note and the inverted state are what captionNoteAndInvert() expects, and
// only floorsByRevision() passes another revision. The dialog has no parent, so the returned
// pointer owns it.
std::unique_ptr<frmConditionOptions> dialogFor(int type, const Bytes &bytes, int revision = 6)
{
    auto dialog = std::make_unique<frmConditionOptions>();
    dialog->setStatementNumber(7);
    dialog->setConditionNumber(3);
    dialog->setBytes(bytes);
    dialog->setInverted(true);
    dialog->setNote(QStringLiteral("a note"));
    dialog->setOutputType(type);
    dialog->setLimits(limits(revision));
    dialog->setModules(modules());
    dialog->load();
    return dialog;
}

// Does nothing unless KORVEL_SCREENSHOTS names a folder. If it does, the window is shown and stays
// shown, so later checks in the caller must hold for a shown and an unshown dialog alike.
void keepScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        window->show();
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

QStringList texts(NumToTextCombo *list)
{
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->list(i);
    return shown;
}
} // namespace

// The condition dialog: what it shows of the stored bytes and what "Close"
// makes of them.
class tst_frmConditionOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closeWithoutEdits_data();
    void closeWithoutEdits();
    void captionNoteAndInvert();
    void groupsShowTheirControls();
    void windowsFitAndTabReachesEveryField_data();
    void windowsFitAndTabReachesEveryField();
    void zoneEntered();
    void zoneTypeNone();
    void busDeviceAddedOrCancelled();
    void keyPressListsKeypadsOnly();
    void armingLevels();
    void floorsByRevision();
    void limitsFromTheDataSource();
};

// Each row gives an output type, the bytes loaded and the bytes expected after closing with
// nothing touched. Arming without any level is left to armingLevels(), because it raises a message
// and closeWithoutEdits() accepts none.
void tst_frmConditionOptions::closeWithoutEdits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Bytes>("stored");
    QTest::addColumn<Bytes>("closed");
    const Bytes none { X, X, X, X, X, X, X };
    QTest::newRow("alarm, all 255") << 2 << none << none;
    QTest::newRow("fire alarm, all 255") << 3 << none << none;
    QTest::newRow("zone trip, all 255") << 10 << none << none;
    // Closing writes what the controls show, and this type does not keep its zone unset: 255
    // becomes zone 0. Schedule and agent release likewise turn an unset byte into 1 further down.
    QTest::newRow("fire trouble writes zone 0") << 13 << none << Bytes { X, 0, 0, X, X, X, X };
    QTest::newRow("key press, all 255") << 14 << none << none;
    QTest::newRow("alarm cancel, all 255") << 8 << none << none;
    QTest::newRow("exit delay, all 255") << 17 << none << none;
    QTest::newRow("entry delay, all 255") << 18 << none << none;
    QTest::newRow("schedule writes 1") << 19 << none << Bytes { X, 1, X, X, X, X, X };
    QTest::newRow("output state, all 255") << 22 << none << none;
    QTest::newRow("agent release writes partition 1") << 27 << none << Bytes { 1, X, X, X, X, X, X };
    QTest::newRow("fire on floor, all 255") << 28 << none << none;
    QTest::newRow("not programmed clears") << 127 << Bytes { 1, 2, 3, 4, 5, 6, 7 } << none;
    QTest::newRow("condition true clears") << 1 << Bytes { 1, 2, 3, 4, 5, 6, 7 } << none;
    QTest::newRow("unknown type clears") << 60 << Bytes { 1, 2, 3, 4, 5, 6, 7 } << none;
    QTest::newRow("zone 300") << 2 << Bytes { 3, 44, 1, X, X, X, X } << Bytes { 3, 44, 1, X, X, X, X };
    QTest::newRow("zone 0 chosen") << 10 << Bytes { X, 0, 0, X, X, X, X } << Bytes { X, 0, 0, X, X, X, X };
    // 5 + 200 x 256 = 51205 lies beyond the 1000 zones. It comes back as zone 0, not as the
    // highest zone, and partition 2 is kept.
    QTest::newRow("high byte 200 reads zone 0")
        << 2 << Bytes { 2, 5, 200, X, X, X, X } << Bytes { 2, 0, 0, X, X, X, X };
    // 254 is the entry "None" chosen on purpose and has to stay distinct from 255, where no zone
    // type is stored.
    QTest::newRow("zone type none") << 10 << Bytes { X, X, X, 254, X, X, X }
                                    << Bytes { X, X, X, 254, X, X, X };
    QTest::newRow("zone type 64") << 2 << Bytes { 1, X, X, 64, X, X, X } << Bytes { 1, X, X, 64, X, X, X };
    // A value the list does not know must survive opening and closing, or merely looking at a
    // condition would change it. The same is checked for devices, key codes and exit delays.
    QTest::newRow("unknown zone type kept")
        << 2 << Bytes { 1, X, X, 40, X, X, X } << Bytes { 1, X, X, 40, X, X, X };
    QTest::newRow("device 256") << 3 << Bytes { X, X, X, X, 0, 1, 0 } << Bytes { X, X, X, X, 0, 1, 0 };
    QTest::newRow("device not listed kept")
        << 3 << Bytes { X, X, X, X, 1, 2, 3 } << Bytes { X, X, X, X, 1, 2, 3 };
    // Zone trip offers no bus device, so the device bytes are cleared and nothing else is left.
    QTest::newRow("zone event drops a device") << 10 << Bytes { X, X, X, X, 0, 1, 0 } << none;
    QTest::newRow("key press code and keypad")
        << 14 << Bytes { 2, X, X, 12, 0, 4, 0 } << Bytes { 2, X, X, 12, 0, 4, 0 };
    QTest::newRow("unknown key code kept")
        << 14 << Bytes { X, X, X, 24, X, X, X } << Bytes { X, X, X, 24, X, X, X };
    // 192 is 128 + 64, bits 6 and 7, whose boxes are hidden. They are carried through and count as
    // a selection, since no message appears.
    QTest::newRow("arming mask 192 kept")
        << 16 << Bytes { 1, 192, X, X, X, X, X } << Bytes { 1, 192, X, X, X, X, X };
    // 10 is 2 + 8, so bits 1 and 3 are set. Arming uses only the partition and the mask, so the 9
    // in byte 2 is cleared.
    QTest::newRow("arming levels 1 and 3")
        << 16 << Bytes { 1, 10, 9, X, X, X, X } << Bytes { 1, 10, X, X, X, X, X };
    // An output number starts in byte 0, where other types have the partition: 4 + 1 x 256 = 260.
    // In the next row 4 + 200 x 256 = 51204 exceeds the 300 outputs, and both bytes are cleared.
    QTest::newRow("output 260") << 22 << Bytes { 4, 1, X, X, X, X, X } << Bytes { 4, 1, X, X, X, X, X };
    QTest::newRow("output high byte 200 reads none") << 22 << Bytes { 4, 200, X, X, X, X, X } << none;
    QTest::newRow("unknown exit delay kept")
        << 17 << Bytes { 2, 7, X, X, X, X, X } << Bytes { 2, 7, X, X, X, X, X };
    QTest::newRow("floor 0 is none") << 28 << Bytes { 1, 0, X, X, X, X, X } << Bytes { 1, X, X, X, X, X, X };
    // With 8 partitions, 12 is pulled down to 8, unlike the zone with high byte 200, which falls
    // to 0.
    QTest::newRow("partition beyond the account")
        << 9 << Bytes { 12, X, X, X, X, X, X } << Bytes { 8, X, X, X, X, X, X };
    QTest::newRow("smoke reset has no data") << 29 << Bytes { 1, 2, 3, 4, 5, 6, 7 } << none;
    QTest::newRow("fire alarm not silent")
        << 30 << Bytes { 1, 5, 0, X, X, X, X } << Bytes { 1, 5, 0, X, X, X, X };
}

void tst_frmConditionOptions::closeWithoutEdits()
{
    QFETCH(int, type);
    QFETCH(Bytes, stored);
    QFETCH(Bytes, closed);
    ScriptedMessageBoxService boxes;
    auto dialog = dialogFor(type, stored);
    // The spy has to exist before closeDialog(), or the signal would be missed.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->closeDialog();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog->bytes(), closed);
    QVERIFY(boxes.texts().isEmpty());
}

void tst_frmConditionOptions::captionNoteAndInvert()
{
    ScriptedMessageBoxService boxes;
    auto dialog = dialogFor(10, { X, X, X, X, X, X, X });
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Output 7 Condition 3"));
    QCOMPARE(dialog->noteBox()->text(), QStringLiteral("a note"));
    QCOMPARE(dialog->noteBox()->maxLength(), 100);
    QVERIFY(dialog->invertBox()->value());
    dialog->invertBox()->setValue(false);
    dialog->noteBox()->setText(QStringLiteral("zone 12 trips"));
    // No cancel: Escape and the window's close leave it open.
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    // QDialog passes Escape, and the closing of a visible window, through reject(), so one call
    // stands for both.
    dialog->reject();
    QCOMPARE(rejected.count(), 0);
    dialog->closeDialog();
    QVERIFY(!dialog->isInverted());
    QCOMPARE(dialog->note(), QStringLiteral("zone 12 trips"));
}

// The checks use isHidden(), which reports a widget's own hidden state; isVisible() would be false
// for every control while the dialog itself is not shown. Control indexes are shared between
// types: numberBox(0) is a partition or an output, and list(0) holds bus devices, floors or the
// agent release choices.
void tst_frmConditionOptions::groupsShowTheirControls()
{
    // Alarm: all four options, partition 0 to 8 with its tip.
    auto alarm = dialogFor(2, { X, X, X, X, X, X, X });
    keepScreenshot(alarm.get(), QStringLiteral("frmConditionOptions-alarm"));
    for (Source source : { Source::Zone, Source::BusDevice, Source::ZoneType, Source::Any })
        QVERIFY(!alarm->option(source)->isHidden());
    // With every byte at 255 no source is stored, which selects "Any".
    QVERIFY(alarm->option(Source::Any)->isChecked());
    QCOMPARE(alarm->numberBox(0)->min(), 0);
    QCOMPARE(alarm->numberBox(0)->max(), 8);
    QCOMPARE(alarm->numberBox(0)->toolTips(), QStringLiteral("0 = any Partition"));
    QVERIFY(alarm->list(0)->isHidden());
    // Checking an option swaps the field at once: bus device shows the list and hides the zone
    // number, and zone does the reverse.
    alarm->option(Source::BusDevice)->setChecked(true);
    QVERIFY(!alarm->list(0)->isHidden());
    QVERIFY(alarm->numberBox(1)->isHidden());
    alarm->option(Source::Zone)->setChecked(true);
    QVERIFY(!alarm->numberBox(1)->isHidden());
    QCOMPARE(alarm->numberBox(1)->max(), 1000);
    QVERIFY(alarm->list(0)->isHidden());

    // Fire alarm: no "Zone Type"; zone trip: no "Bus Device".
    auto fire = dialogFor(3, { X, X, X, X, X, X, X });
    QVERIFY(fire->option(Source::ZoneType)->isHidden());
    auto zoneTrip = dialogFor(10, { X, X, X, X, X, X, X });
    keepScreenshot(zoneTrip.get(), QStringLiteral("frmConditionOptions-zonetrip"));
    QVERIFY(zoneTrip->option(Source::BusDevice)->isHidden());
    QVERIFY(!zoneTrip->option(Source::ZoneType)->isHidden());

    // Agent release: partition 1 up, no tip; output state: 0 to the statement count.
    auto agent = dialogFor(27, { X, X, X, X, X, X, X });
    QCOMPARE(agent->numberBox(0)->min(), 1);
    QVERIFY(agent->numberBox(0)->toolTips().isEmpty());
    QCOMPARE(
        texts(agent->list(0)), (QStringList { "Not set", "During agent release delay", "Release occurs" }));
    auto output = dialogFor(22, { X, X, X, X, X, X, X });
    // An ampersand in a label marks its shortcut key and is removed before the comparison.
    QCOMPARE(output->label(0)->text().remove('&'), QStringLiteral("Output"));
    QCOMPARE(output->numberBox(0)->max(), 300);
    QCOMPARE(output->numberBox(0)->toolTips(), QStringLiteral("0 = None selected"));

    // No data: only the invert box, the note and Close.
    auto nothing = dialogFor(127, { X, X, X, X, X, X, X });
    QVERIFY(nothing->numberBox(0)->isHidden());
    QVERIFY(nothing->numberBox(1)->isHidden());
    QVERIFY(nothing->list(0)->isHidden());
    QVERIFY(nothing->levelFrame()->isHidden());
    QVERIFY(!nothing->invertBox()->isHidden());
}

void tst_frmConditionOptions::windowsFitAndTabReachesEveryField_data()
{
    QTest::addColumn<int>("type");
    // addRow() puts the type into the row name, so a failure tells which type it belongs to.
    for (int type : { 2, 3, 10, 13, 14, 8, 16, 17, 18, 19, 22, 27, 28, 127 })
        QTest::addRow("type %d", type) << type;
}

void tst_frmConditionOptions::windowsFitAndTabReachesEveryField()
{
    QFETCH(int, type);
    auto dialog = dialogFor(type, { 1, 5, 0, X, X, X, X });
    dialog->show();
    // The window must be on screen before its size and tab order are checked.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(WindowChecks::fitsScreen(dialog.get()));
    const QStringList faults = outputWindowFaults(dialog.get());
    // The faults are joined into the failure message, so the log says what was found and not just
    // that the list was not empty.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void tst_frmConditionOptions::zoneEntered()
{
    auto dialog = dialogFor(2, { X, X, X, X, X, X, X });
    // The zone option is checked first because the dialog starts on "Any", where no zone would be
    // stored.
    dialog->option(Source::Zone)->setChecked(true);
    dialog->numberBox(1)->setValue(300);
    dialog->numberBox(0)->setValue(3);
    dialog->closeDialog();
    QCOMPARE(dialog->bytes(), (Bytes { 3, 44, 1, X, X, X, X }));

    // Beyond the account's zones: the box keeps the number in range.
    auto beyond = dialogFor(13, { X, X, X, X, X, X, X });
    // 5000 is held at the 1000 zones of the account, and 1000 = 3 x 256 + 232 gives the bytes 0xE8
    // and 3.
    beyond->numberBox(1)->setValue(5000);
    beyond->closeDialog();
    QCOMPARE(beyond->bytes(), (Bytes { X, 0xE8, 3, X, X, X, X }));
}

void tst_frmConditionOptions::zoneTypeNone()
{
    auto dialog = dialogFor(10, { X, X, X, X, X, X, X });
    dialog->option(Source::ZoneType)->setChecked(true);
    QCOMPARE(dialog->list(2)->comboBox()->currentText(), QStringLiteral("None"));
    QCOMPARE(dialog->list(2)->count(), 80);
    // Nothing is picked from the list: with the option checked, the "None" it already shows is
    // enough to write 254 instead of 255.
    dialog->closeDialog();
    QCOMPARE(dialog->bytes(), (Bytes { X, X, X, 254, X, X, X }));
    // The closed bytes go into a new dialog, where 254 has to bring back both the option and its
    // entry.
    auto again = dialogFor(10, dialog->bytes());
    QVERIFY(again->option(Source::ZoneType)->isChecked());
    QCOMPARE(again->list(2)->comboBox()->currentText(), QStringLiteral("None"));
}

void tst_frmConditionOptions::busDeviceAddedOrCancelled()
{
    auto dialog = dialogFor(2, { X, X, X, X, X, X, X });
    dialog->option(Source::BusDevice)->setChecked(true);
    NumToTextCombo *devices = dialog->list(0);
    QCOMPARE(devices->comboBox()->currentText(), QStringLiteral("Not programmed"));
    const int addId = devices->comboBox()->findText(QStringLiteral("Add ID"));
    // findText() gives -1 when nothing matches, and position 0 is "Not programmed", so a usable
    // position is above 0.
    QVERIFY(addId > 0);

    // The handler has to be in place before the index changes: choosing "Add ID" opens a modal
    // window, which holds up the call until it is closed.
    whenModal<frmNewBusID>([](frmNewBusID *ask) { ask->cancel(); });
    devices->comboBox()->setCurrentIndex(addId);
    // Cancelling returns the list to the entry it had, so "Add ID" does not stay selected as if it
    // were a device.
    QCOMPARE(devices->comboBox()->currentText(), QStringLiteral("Not programmed"));
    dialog->closeDialog();
    QCOMPARE(dialog->bytes(), (Bytes { X, X, X, X, X, X, X }));

    auto added = dialogFor(2, { X, X, X, X, X, X, X });
    added->option(Source::BusDevice)->setChecked(true);
    whenModal<frmNewBusID>([](frmNewBusID *ask) {
        ask->textBox()->setText(QStringLiteral("256"));
        ask->add();
    });
    // addId was found in the first dialog and holds here because both are built from the same type
    // and modules.
    added->list(0)->comboBox()->setCurrentIndex(addId);
    QCOMPARE(added->list(0)->comboBox()->currentText(), QStringLiteral("00000256 - Added Device"));
    added->closeDialog();
    QCOMPARE(added->bytes(), (Bytes { X, X, X, X, 0, 1, 0 }));
}

void tst_frmConditionOptions::keyPressListsKeypadsOnly()
{
    // 0, 4, 0 is 4 x 256 = 1024, the ID of the keypad in modules().
    auto keys = dialogFor(14, { X, X, X, X, 0, 4, 0 });
    keepScreenshot(keys.get(), QStringLiteral("frmConditionOptions-keypress"));
    QVERIFY(keys->option(Source::BusDevice)->isChecked());
    QVERIFY(keys->option(Source::ZoneType)->isHidden());
    QCOMPARE(texts(keys->list(0)).size(), 3); // "Not programmed", the keypad, "Add ID"
    QVERIFY(texts(keys->list(0)).at(1).startsWith(QStringLiteral("00001024 - ")));
    QCOMPARE(keys->list(1)->count(), 38);
    QCOMPARE(keys->list(1)->comboBox()->currentText(), QStringLiteral("Any key press"));
    QVERIFY(!keys->list(1)->isHidden());

    // The same modules give one entry more for an alarm, so the shorter list above comes from the
    // output type.
    auto alarm = dialogFor(2, { X, X, X, X, X, X, X });
    QCOMPARE(texts(alarm->list(0)).size(), 4); // both modules
}

void tst_frmConditionOptions::armingLevels()
{
    ScriptedMessageBoxService boxes;
    // A mask byte of 255 means unset here, not eight selected levels, so no box is checked.
    auto none = dialogFor(16, { X, X, X, X, X, X, X });
    keepScreenshot(none.get(), QStringLiteral("frmConditionOptions-arming"));
    for (int i = 0; i < 8; ++i)
        QVERIFY(!none->levelBox(i)->isChecked());
    QVERIFY(none->levelBox(6)->isHidden());
    QVERIFY(none->levelBox(7)->isHidden());
    none->closeDialog();
    // The dialog still closes without a level: the user gets a note, and the mask is written as 0,
    // no longer 255.
    QCOMPARE(boxes.texts(), QStringList { "No Arming Levels were selected." });
    QCOMPARE(boxes.last().title, QStringLiteral("NOTE"));
    QCOMPARE(boxes.last().icon(), MessageBoxService::Information);
    QCOMPARE(none->bytes(), (Bytes { X, 0, X, X, X, X, X }));

    // Emptied so that the final check sees only what the second dialog raises.
    boxes.clear();
    auto carried = dialogFor(16, { 1, 192, X, X, X, X, X });
    for (int i = 0; i < 6; ++i)
        QVERIFY(!carried->levelBox(i)->isChecked());
    // Box 2 stands for bit 2, worth 4, so the mask becomes 192 + 4 = 196 and the hidden bits 6 and
    // 7 stay set.
    carried->levelBox(2)->setChecked(true);
    carried->closeDialog();
    QCOMPARE(carried->bytes(), (Bytes { 1, 196, X, X, X, X, X }));
    QVERIFY(boxes.texts().isEmpty());
}

void tst_frmConditionOptions::floorsByRevision()
{
    // Revision 3 lists floors only up to 29, so a stored 50 gets an extra entry and is still
    // written back unchanged. From the same bytes, revision 4 shows 50 as an ordinary floor.
    auto three = dialogFor(28, { 1, 50, X, X, X, X, X }, 3);
    QCOMPARE(three->list(0)->count(), 31); // 1 to 29, "Not Programmed", the "Unknown" 50
    QCOMPARE(three->list(0)->comboBox()->currentText(), QStringLiteral("Unknown"));
    three->closeDialog();
    QCOMPARE(three->bytes(), (Bytes { 1, 50, X, X, X, X, X }));
    auto four = dialogFor(28, { 1, 50, X, X, X, X, X }, 4);
    QCOMPARE(four->list(0)->count(), 100);
    QCOMPARE(four->list(0)->comboBox()->currentText(), QStringLiteral("50"));
    // 90 is a position in the list, where the texts have changed from plain numbers to "Sub"
    // floors.
    QCOMPARE(four->list(0)->list(90), QStringLiteral("Sub 1"));
}

void tst_frmConditionOptions::limitsFromTheDataSource()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    // The limits all differ from one another, so one read into the wrong field would be noticed.
    AccountFixture::Limits accountLimits;
    accountLimits.partitions = 3;
    accountLimits.sensors = 40;
    accountLimits.schedules = 5;
    accountLimits.outputStatements = 9;
    // Declared before the dialog so that it is destroyed after it: the dialog gets only a plain
    // pointer to the source held here.
    OutputPageFixture fixture(accountLimits);
    frmConditionOptions dialog;
    dialog.setOutputType(19);
    dialog.setDataSource(fixture.source.get());
    // The limits are read before load(), so setDataSource() alone has to supply them.
    QCOMPARE(dialog.limits().partitionCount, 3);
    QCOMPARE(dialog.limits().zoneCount, 40);
    QCOMPARE(dialog.limits().scheduleCount, 5);
    QCOMPARE(dialog.limits().outputCount, 9);
    QCOMPARE(dialog.limits().panelRevision, 6);
    dialog.load();
    // Type 19 uses numberBox(1) for the schedule, so its maximum is the account's 5 schedules.
    QCOMPARE(dialog.numberBox(1)->max(), 5);
}

// Widgets need a full application object, which this main function creates.
QTEST_MAIN(tst_frmConditionOptions)
#include "tst_frmConditionOptions.moc"
