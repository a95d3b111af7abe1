/*
 * Drives the system settings page through the account editor and follows its non UL 864 switch
 * across the other pages that depend on it. One table lists the dependent options with their page,
 * field and column, and the switch test walks that table to open the pages, read the values and
 * check which controls are enabled. The other tests seed columns, call show(), edit or merely pass
 * through a field, and compare the row or a database snapshot. Seeding comes before the editor
 * opens, since the pages take their values from the account at that point.
 */
#include "PageLayoutCheck.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/system/KorvelSystemSettings.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace
{
// The options UL 864 forbids, by the page that edits them.
struct Ul864Option {
    // The key passed to choose(). A plain C string, so that QVERIFY2 can also print it as its
    // failure message.
    const char *page;
    // Name of the field on that page. It can differ from the column, as with PhoneTestInterval and
    // PhoneTestFrequency.
    const char *property;
    const char *column; // of the System row, or of partition 1
    // Selects the record set that column is read from: Partition when true, System when false.
    bool partition;
};
// Built on the first call and shared from then on. The entries follow the order of the lines
// expected in warningTexts(), which makes the two easy to compare when an option is added. Values
// read by walking this list are compared by position, so both sides must come from the same list.
const QList<Ul864Option> &ul864Options()
{
    static const QList<Ul864Option> list {
        { "PartitionAlarms", "DisableFireTimeout", "FireSirenTimeoutDisabled", true },
        { "PartitionAlarms", "LTimeEnabled", "LTimeAnnunciationEnabled", true },
        { "PartitionSensors", "InstantRFLowBatteryAnnounce", "InstantAnnunciationRFLowBattery", true },
        { "PartitionAlarms", "AgentRelease1", "AgentReleaseZone1", true },
        { "PartitionAlarms", "AgentRelease2", "AgentReleaseZone2", true },
        { "PartitionAlarms", "AutomaticAgentReleaseDelay", "AgentAutoReleaseDelayTime", true },
        { "PartitionAlarms", "ManualAgentReleaseDelay", "AgentManReleaseDelayTime", true },
        { "phone", "PhoneTestInterval", "PhoneTestFrequency", false },
        { "SystemSettings", "BatteryTestInterval", "BatteryTestInterval4Hour", false },
        { "SystemSettings", "Installiation", "ResidentialOption", false },
        { "Alarms", "SoundFireInAllPartitions", "GlobalFire", false },
        { "Alarms", "EarliestFireAlarmFirst", "EarliestFireAlarmFirst", false },
    };
    return list;
}
} // namespace

// The system settings page in the account editor, and the UL 864 switch it
// owns across every page that follows it.
class tst_KorvelSystemSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitsAndTabReachesEveryField();

    void hostValueSetsTheBoxSilently_data();
    void hostValueSetsTheBoxSilently();
    void warningTexts();
    void ul864SwitchReachesEveryPage_data();
    void ul864SwitchReachesEveryPage();
    void revisionHidesNewOptions_data();
    void revisionHidesNewOptions();
    void premisesPagerIds_data();
    void premisesPagerIds();
    void batteryVoltagesShown_data();
    void batteryVoltagesShown();
    void editsAreSavedAndReadBack();
    void volumesFloor();
    void uneditedPageChangesNothing();

private:
    KorvelSystemSettings *show();
    // Gives the row of the open editor, so it shows edits before they are saved. The tests use it
    // only once the editor is open.
    RecordSet *system() const { return m_f->editor()->dataSource()->System(); }
    std::unique_ptr<EditorFixture> m_f;
};

// Runs before every test and every data row. Default limits are enough here, as the partition data
// used is that of partition 1.
void tst_KorvelSystemSettings::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->settleBoundColumns();
}

void tst_KorvelSystemSettings::cleanup()
{
    m_f.reset();
}

// Gives null when the editor does not open; callers check that before touching the page.
KorvelSystemSettings *tst_KorvelSystemSettings::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelSystemSettings>(QStringLiteral("SystemSettings"));
}

// The stored value is 0 for no and -1 for yes, which is why the checks ask for a value other than
// 0.
void tst_KorvelSystemSettings::hostValueSetsTheBoxSilently_data()
{
    QTest::addColumn<int>("nonUL864");
    QTest::newRow("UL 864") << 0;
    QTest::newRow("non UL 864") << -1;
}

// Loading a stored value into the switch must enable or disable the options that depend on it, but
// must not raise the warning meant for an operator's click. The AC frequency does not depend on
// the switch and stays enabled in both rows.
void tst_KorvelSystemSettings::hostValueSetsTheBoxSilently()
{
    QFETCH(int, nonUL864);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), nonUL864);
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    QCOMPARE(page->fieldValue(QStringLiteral("NonUL864")).toBool(), nonUL864 != 0);
    QCOMPARE(page->fieldControl(QStringLiteral("Installiation"))->isEnabled(), nonUL864 != 0);
    QCOMPARE(page->fieldControl(QStringLiteral("BatteryTestInterval"))->isEnabled(), nonUL864 != 0);
    QVERIFY(page->fieldControl(QStringLiteral("ACFrequency"))->isEnabled());
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
}

// Compares both warnings word for word. The function is static, so no page is opened. The list is
// shared by the two texts, and only the sentences before and after it differ.
void tst_KorvelSystemSettings::warningTexts()
{
    const QString cr(QChar(13));
    // The lines are parted by a carriage return alone. The list has none at its start or end, so
    // the text before it and the text after it have to bring their own.
    const QString list = QStringLiteral("  Disable siren time out for Fire alarms (xx081)\r"
                                        "  Enable daily reporting of partition trouble (xx108)\r"
                                        "  Announce RF low battery instantly (xx114)\r"
                                        "  Agent release zone #1 (xx122)\r"
                                        "  Agent release zone #2 (xx123)\r"
                                        "  Automatic agent release delay (xx124)\r"
                                        "  Manual agent release delay (xx125)\r"
                                        "  Phone test interval (17034)\r"
                                        "  Battery test interval (17073)\r"
                                        "  Installation type (17076)\r"
                                        "  Fire alarm in one partition sounds in all partitions (17077)\r"
                                        "  Annunciate earliest fire alarm not the most recent (17128)");
    QCOMPARE(KorvelSystemSettings::ul864Warning(true),
        QStringLiteral("Enabling 'Non UL864 system' allows access to:\r") + list
            + QStringLiteral(
                "\rSimply disabling 'Non UL864 system' will not return the panel to a UL864 "
                "compliant state.\rThe listed options must also be reset to factory default values."));
    QCOMPARE(KorvelSystemSettings::ul864Warning(false),
        QStringLiteral("Disabling 'Non UL864 system' does not make the panel UL864 compliant.  The following "
                       "options:\r")
            + list + QStringLiteral("\r must also be reset to factory default values."));
    // A line feed anywhere in the text would be a change of format, even if the message looked the
    // same on screen.
    QVERIFY(!KorvelSystemSettings::ul864Warning(true).contains(QChar(10)));
    QCOMPARE(cr, QStringLiteral("\r"));
}

// The value given is the one before the click, so 0 is the row in which the click ticks the box
// and -1 the row in which it clears it.
void tst_KorvelSystemSettings::ul864SwitchReachesEveryPage_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("ticked by the operator") << 0;
    QTest::newRow("cleared by the operator") << -1;
}

// A click on the switch has to reach three kinds of page: those opened before it, one opened only
// after it, and those built again after saving and reopening. Throughout, only the enabled state
// may change, while the option values stay as they were seeded.
void tst_KorvelSystemSettings::ul864SwitchReachesEveryPage()
{
    QFETCH(int, stored);
    // The state expected after the click, the opposite of the stored one.
    const bool ticked = stored == 0;
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), stored);
    // Values that differ from what the pages would correct them to.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalFire"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("EarliestFireAlarmFirst"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("PhoneTestFrequency"), 30);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("BatteryTestInterval4Hour"), -1);
    // The last argument selects partition 1, the partition the option table refers to.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AgentManReleaseDelayTime"), 12, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AgentReleaseZone2"), 2, 1);
    QVERIFY(m_f->open());
    // Every page but the partition sensors page is there before the click.
    QStringList before;
    // Opens every other page that has a dependent option, so that it already exists when the
    // switch changes and has to be told of it. A page with several options, such as
    // PartitionAlarms, is opened once.
    for (const Ul864Option &option : ul864Options()) {
        const QString key = QString::fromLatin1(option.page);
        // PartitionSensors is held back to be opened after the click, and SystemSettings is chosen
        // last because the click happens there.
        if (key != QLatin1String("PartitionSensors") && key != QLatin1String("SystemSettings")
            && !before.contains(key)) {
            QVERIFY2(m_f->choose(key), option.page);
            before << key;
        }
    }
    auto *page = m_f->choose<KorvelSystemSettings>(QStringLiteral("SystemSettings"));
    QVERIFY(page);
    // Collects the current value of each option in table order. It asks the editor for its record
    // sets on every call, which matters because the editor is closed and opened again before the
    // last comparison.
    const auto snapshotOf = [this] {
        QVariantList values;
        for (const Ul864Option &option : ul864Options()) {
            RecordSet *rows = option.partition ? m_f->editor()->dataSource()->Partition()
                                               : m_f->editor()->dataSource()->System();
            values << rows->value(QString::fromLatin1(option.column));
        }
        return values;
    };
    const QVariantList values = snapshotOf();
    // Drops anything reported while the pages were opening, so that the check below sees only what
    // the click causes.
    m_f->boxes().clear();

    // Clicks the inner check box as an operator would. Loading a value from the account sets the
    // same box without a message, as hostValueSetsTheBoxSilently() shows.
    qobject_cast<TFCheckbox *>(page->fieldControl(QStringLiteral("NonUL864")))->checkBox()->click();

    // Exactly one message, with the text for the new state: ticking shows the enabling text and
    // clearing shows the disabling one.
    QCOMPARE(m_f->boxes().texts(), QStringList { KorvelSystemSettings::ul864Warning(ticked) });
    QCOMPARE(m_f->boxes().last().title, QStringLiteral("Warning"));
    QCOMPARE(m_f->boxes().last().icon(), MessageBoxService::Information);
    // With OK as the only button the message informs and offers no way to cancel the click.
    QCOMPARE(m_f->boxes().last().buttons(), MessageBoxService::OkOnly);
    // The row has the new value at once, before the page is left or the account saved.
    QCOMPARE(system()->value(QStringLiteral("NonUL864System")).toBool(), ticked);
    // One page created after the click.
    QVERIFY(m_f->choose(QStringLiteral("PartitionSensors")));
    for (const Ul864Option &option : ul864Options()) {
        ProgrammingPage *shown = m_f->choose(QString::fromLatin1(option.page));
        QVERIFY2(shown, option.page);
        QWidget *control = shown->fieldControl(QString::fromLatin1(option.property));
        QVERIFY2(control, option.property);
        // Compares for equality, so it fails both when an option stays locked after ticking and
        // when it stays open after clearing.
        QVERIFY2(control->isEnabled() == ticked, option.property);
        // Not every field needs to have a label of its own. Where there is one, it has to be
        // greyed together with its control.
        if (const PageField *f = shown->field(QString::fromLatin1(option.property)); f && f->labelWidget)
            QVERIFY2(f->labelWidget->isEnabled() == ticked, option.property);
    }
    // Clearing the switch disables the options but does not reset them, which is just what the
    // warning tells the operator.
    QCOMPARE(snapshotOf(), values);
    // Saved and opened again: the same.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    // The pages are now built from the saved account, so their state comes from the stored column
    // and no longer from the click.
    QVERIFY(m_f->open());
    for (const Ul864Option &option : ul864Options()) {
        ProgrammingPage *shown = m_f->choose(QString::fromLatin1(option.page));
        QVERIFY2(shown, option.page);
        QVERIFY2(shown->fieldControl(QString::fromLatin1(option.property))->isEnabled() == ticked,
            option.property);
    }
    QCOMPARE(snapshotOf(), values);
}

// The two rows stand on either side of the border: these options are hidden for revision 5 and
// shown from revision 6 on.
void tst_KorvelSystemSettings::revisionHidesNewOptions_data()
{
    QTest::addColumn<int>("revision");
    QTest::newRow("1.5") << 5;
    QTest::newRow("1.6") << 6;
}

// Hiding concerns only the control and its label. The values are seeded in both rows so that the
// last checks can show that the hidden fields still carry them.
void tst_KorvelSystemSettings::revisionHidesNewOptions()
{
    QFETCH(int, revision);
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelRevision"), revision);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("JTechPID1"), QStringLiteral("1234567"));
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("Latitude"), 40);
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    QCOMPARE(page->panelRev(), revision);
    for (const char *property : { "JTechPID1", "JTechPID2", "PanelLatitude", "Display24HourTime" }) {
        const PageField *f = page->field(QString::fromLatin1(property));
        QVERIFY2(f->control->isVisible() == (revision >= 6), property);
        // Some of these fields may have no separate label, so the pointer is tested first.
        if (f->labelWidget)
            QVERIFY2(f->labelWidget->isVisible() == (revision >= 6), property);
    }
    // Hidden, they stay bound.
    QCOMPARE(page->fieldValue(QStringLiteral("JTechPID1")).toString(), QStringLiteral("1234567"));
    QCOMPARE(page->fieldValue(QStringLiteral("PanelLatitude")).toInt(), 40);
}

// A pager ID here has seven digits. Shorter entries are filled with zeros on the left, so 42
// becomes 0000042 and an empty entry becomes seven zeros. A letter or a blank is refused.
void tst_KorvelSystemSettings::premisesPagerIds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: error 160
    QTest::newRow("42") << "42"
                        << "0000042";
    QTest::newRow("empty") << ""
                           << "0000000";
    QTest::newRow("seven digits") << "7654321"
                                  << "7654321";
    QTest::newRow("a letter") << "12A"
                              << "";
    QTest::newRow("a blank") << "1 2"
                             << "";
}

// The text is checked and written when the box is left, not while it is typed. After a refusal the
// box keeps both the wrong text and the focus, the row keeps its old ID, and the page counts as
// invalid.
void tst_KorvelSystemSettings::premisesPagerIds()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // None of the accepted entries gives seven ones, so this value shows whether the row has been
    // written.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("JTechPID2"), QStringLiteral("1111111"));
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    QWidget *box = page->fieldControl(QStringLiteral("JTechPID2"));
    EditorFixture::typeInto(box, typed);
    // Not in the row while typed.
    QCOMPARE(system()->value(QStringLiteral("JTechPID2")).toString(), QStringLiteral("1111111"));
    EditorFixture::leave(box);
    if (stored.isEmpty()) {
        QCOMPARE(m_f->boxes().texts(),
            QStringList { QStringLiteral("Error # 160:  Only characters in the range of 0-9 are allowed.") });
        QVERIFY(box->hasFocus());
        // The text stays exactly as typed, so the operator can correct it instead of starting
        // again.
        QCOMPARE(EditorFixture::lineEditOf(box)->text(), typed);
        QCOMPARE(system()->value(QStringLiteral("JTechPID2")).toString(), QStringLiteral("1111111"));
        QVERIFY(!page->isValid());
    } else {
        QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
        QCOMPARE(EditorFixture::lineEditOf(box)->text(), stored);
        QCOMPARE(system()->value(QStringLiteral("JTechPID2")).toString(), stored);
        QVERIFY(page->isValid());
    }
}

// The column holds a whole step and the box shows volts with one decimal. From 172 to 188 the
// shown value goes from 10.1 to 11.1, which is about 0.06 volts a step. That is finer than one
// decimal, so neighbouring steps can look alike and the shown text does not always lead back to
// the same step.
void tst_KorvelSystemSettings::batteryVoltagesShown_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("low 172") << "BatteryLowVoltage"
                             << "BatteryThresholdLow" << 172 << "10.1";
    QTest::newRow("low 188") << "BatteryLowVoltage"
                             << "BatteryThresholdLow" << 188 << "11.1";
    QTest::newRow("restored 204") << "BatteryOKVoltage"
                                  << "BatteryThresholdOk" << 204 << "12.0";
    QTest::newRow("shutdown 151") << "BatteryShutdownVoltage"
                                  << "BatteryThresholdShutDown" << 151 << "8.9";
    QTest::newRow("cancel 184") << "BatteryShutdownCancleVoltage"
                                << "BatteryThresholdShutDownCancel" << 184 << "10.9";
}

// Checks the shown volts, then enters and leaves the box without typing. The stored step must
// survive, which it might not if leaving converted the rounded text back.
void tst_KorvelSystemSettings::batteryVoltagesShown()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    m_f->setColumn(QStringLiteral("tblSystem"), column, stored);
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    QCOMPARE(EditorFixture::lineEditOf(page->fieldControl(property))->text(), shown);
    // Passing through the field keeps the stored step, not the shown volts.
    page->fieldControl(property)->setFocus();
    EditorFixture::leave(page->fieldControl(property));
    QVERIFY(page->isValid());
    QCOMPARE(system()->value(column).toInt(), stored);
}

// Edits fields of several kinds, saves, and compares whole snapshots, so a change in any other
// column would fail the test as well.
void tst_KorvelSystemSettings::editsAreSavedAndReadBack()
{
    // The battery test interval can be chosen only while the non UL 864 option is on, so the
    // option is switched on first. The floor attribute is set to 0 so that the choice made below
    // is a real change.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("AllowSensorFloorAttributes"), 0);
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    // Above the highest volume: 9 is stored as 8, as the check after the save shows, and no
    // message appears.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("PhoneVolume")), QStringLiteral("9"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("PhoneVolume")));
    // A minus cannot be typed: the offset goes below zero by its spin buttons.
    page->setFieldValue(QStringLiteral("TimeOffset"), -5);
    // Here the volts are really edited, so they are converted to a step: 10.6 is stored as 180.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("BatteryLowVoltage")), QStringLiteral("10.6"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("BatteryLowVoltage")));
    EditorFixture::pick(page->fieldControl(QStringLiteral("BatteryTestInterval")), 1);
    EditorFixture::pick(page->fieldControl(QStringLiteral("HighRise")), 1);
    // The box is not left explicitly, so the text still being edited must be picked up by the
    // check and the save that follow. It arrives as 0000005.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("JTechPID1")), QStringLiteral("5"));
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    // The expected keys are in text order. HighRise does not appear under its own name, since its
    // column is AllowSensorFloorAttributes.
    QCOMPARE(changed.keys(),
        (QStringList { QStringLiteral("tblSystem 0 AllowSensorFloorAttributes"),
            QStringLiteral("tblSystem 0 BatteryTestInterval4Hour"),
            QStringLiteral("tblSystem 0 BatteryThresholdLow"), QStringLiteral("tblSystem 0 JTechPID1"),
            QStringLiteral("tblSystem 0 PhoneVoiceVolume"), QStringLiteral("tblSystem 0 TimeOffset") }));
    auto again = m_f->reread();
    RecordSet *row = again->System();
    QCOMPARE(row->value(QStringLiteral("PhoneVoiceVolume")).toInt(), 8);
    QCOMPARE(row->value(QStringLiteral("TimeOffset")).toInt(), -5);
    QCOMPARE(row->value(QStringLiteral("BatteryThresholdLow")).toInt(), 180);
    // The second choice of the group is stored as -1, the yes value of the column, and not as the
    // 1 of its position.
    QCOMPARE(row->value(QStringLiteral("BatteryTestInterval4Hour")).toInt(), -1);
    QVERIFY(row->value(QStringLiteral("AllowSensorFloorAttributes")).toBool());
    QCOMPARE(row->value(QStringLiteral("JTechPID1")).toString(), QStringLiteral("0000005"));
}

// Covers the upper limits as well as the lower ones. A phone volume of 0 is raised to 1, while the
// status and microphone volumes may be 0. A latitude of 70 is lowered to 65 and a time offset of
// 13 to 12. The values are read from the open row, without a save.
void tst_KorvelSystemSettings::volumesFloor()
{
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    for (const char *property : { "PhoneVolume", "StatusVolume", "MicrophoneVolume" }) {
        EditorFixture::typeInto(page->fieldControl(QString::fromLatin1(property)), QStringLiteral("0"));
        EditorFixture::leave(page->fieldControl(QString::fromLatin1(property)));
    }
    QCOMPARE(system()->value(QStringLiteral("PhoneVoiceVolume")).toInt(), 1);
    QCOMPARE(system()->value(QStringLiteral("StatusVoiceVolume")).toInt(), 0);
    QCOMPARE(system()->value(QStringLiteral("MicVolume")).toInt(), 0);
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("PanelLatitude")), QStringLiteral("70"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("PanelLatitude")));
    QCOMPARE(system()->value(QStringLiteral("Latitude")).toInt(), 65);
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("TimeOffset")), QStringLiteral("13"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("TimeOffset")));
    QCOMPARE(system()->value(QStringLiteral("TimeOffset")).toInt(), 12);
}

// Loading and saving without an edit must not alter a column. The seeds are values a careless
// round trip would change: battery steps that are shown as rounded volts, a negative offset, and
// an ID with leading zeros.
void tst_KorvelSystemSettings::uneditedPageChangesNothing()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("BatteryThresholdLow"), 181);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("BatteryThresholdOk"), 199);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("BatteryThresholdShutDown"), 160);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("BatteryThresholdShutDownCancel"), 171);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("TimeOffset"), -3);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("JTechPID1"), QStringLiteral("0012345"));
    // Yes/No columns behind option groups: True is -1 and stays so.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ResidentialOption"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ACFreq"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("BatteryTestInterval4Hour"), -1);
    // Has to follow the last seed, so that the seeds are part of the starting point and not of the
    // difference.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    QVERIFY(page->isValid());
    // Saves instead of cancelling, because only a save would write a value that the page had
    // converted by mistake.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(EditorFixture::difference(before, m_f->snapshot()).keys(), QStringList());
}

// Hands the page to the layout check that the phones page also uses; the only condition tested
// here is that the page opens.
void tst_KorvelSystemSettings::fitsAndTabReachesEveryField()
{
    KorvelSystemSettings *page = show();
    QVERIFY(page);
    PageLayoutCheck::check(*m_f, page, QStringLiteral("KorvelSystemSettings"));
}

// Makes this file a test program of its own, with a main() separate from that of the phones page
// tests.
QTEST_MAIN(tst_KorvelSystemSettings)
#include "tst_KorvelSystemSettings.moc"
