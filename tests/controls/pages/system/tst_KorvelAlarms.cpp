/*
 * Exercises the alarms page, in most tests inside an editor opened on prepared columns and once as
 * a bare page without data. show() opens the editor and brings the page up, so stored values have
 * to be set before it is called. Edits are followed from the control to the System row in the
 * editor, and in the save tests on to the database, where snapshots taken before and after reveal
 * every column that changed. Rules that depend on the panel revision or on UL 864 are checked
 * through the enabled state of the controls.
 */
#include "PageLayoutCheck.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/KorvelProgCadence.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/pages/system/KorvelAlarms.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

// The alarms and cadences page in the account editor.
class tst_KorvelAlarms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitsAndTabReachesEveryField();

    void listsFilledAtCreation();
    void ul864AndRevision_data();
    void ul864AndRevision();
    void revisionReadAtEveryShowing();
    void cadenceLists();
    void programmableCadenceStep();
    void cadenceStepEditNamesItsByte_data();
    void cadenceStepEditNamesItsByte();
    void editsAreSavedAndReadBack();
    void uneditedPageChangesNothing();

private:
    KorvelAlarms *show();
    std::unique_ptr<EditorFixture> m_f;
};

// settleBoundColumns() runs before the test body, so the columns a test sets for itself come later
// and are the ones the editor loads.
void tst_KorvelAlarms::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->settleBoundColumns();
}

void tst_KorvelAlarms::cleanup()
{
    m_f.reset();
}

// Returns null when the editor does not open. QVERIFY cannot be used here because it returns
// without a value, so callers check the pointer before they use it.
KorvelAlarms *tst_KorvelAlarms::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelAlarms>(QStringLiteral("Alarms"));
}

void tst_KorvelAlarms::listsFilledAtCreation()
{
    // Built without an editor or a data source, so the lists have to come from the page itself.
    KorvelAlarms page;
    for (const char *property : { "MedicalCadence", "PoliceCadence", "AuxilaryCadence" }) {
        auto *list = qobject_cast<NumToTextCombo *>(page.fieldControl(QString::fromLatin1(property)));
        QVERIFY(list);
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->list(i);
            // The codes start at 1 while list positions start at 0: "Temporal 3" at position 0 has
            // code 1, and "Programmable" at position 5 has code 6. The code is what goes into the
            // column.
            QCOMPARE(list->itemData(i), i + 1);
        }
        QCOMPARE(texts,
            (QStringList { "Temporal 3", "Modulated", "Alternate Modulated", "Fast Modulated", "Steady",
                "Programmable" }));
    }
    auto *strobe = qobject_cast<NumToTextCombo *>(page.fieldControl(QStringLiteral("StrobeType")));
    QCOMPARE(strobe->count(), 4);
    QCOMPARE(strobe->list(2), QStringLiteral("System Sensor"));
    QCOMPARE(strobe->itemData(2), 3);
}

// The rows keep two conditions apart. Sounding fire in all partitions needs only a non UL 864
// system, while the earliest alarm option also needs revision 3 or later. Revision 2 on a non UL
// 864 system thus gives true and false, and revision 6 shows that 3 is a lower limit and not the
// one revision allowed.
void tst_KorvelAlarms::ul864AndRevision_data()
{
    QTest::addColumn<int>("nonUL864");
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("allPartitions");
    QTest::addColumn<bool>("earliest");
    QTest::newRow("UL 864, revision 2") << 0 << 2 << false << false;
    QTest::newRow("UL 864, revision 3") << 0 << 3 << false << false;
    QTest::newRow("non UL 864, revision 2") << -1 << 2 << true << false;
    QTest::newRow("non UL 864, revision 3") << -1 << 3 << true << true;
    QTest::newRow("non UL 864, revision 6") << -1 << 6 << true << true;
}

void tst_KorvelAlarms::ul864AndRevision()
{
    QFETCH(int, nonUL864);
    QFETCH(int, revision);
    QFETCH(bool, allPartitions);
    QFETCH(bool, earliest);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), nonUL864);
    // Both options are stored as true, so the checks below can tell a disabled box that keeps its
    // tick from one that was cleared.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalFire"), -1);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("EarliestFireAlarmFirst"), -1);
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelRevision"), revision);
    KorvelAlarms *page = show();
    QVERIFY(page);
    QCOMPARE(page->panelRevision(), revision);
    QCOMPARE(page->fieldControl(QStringLiteral("SoundFireInAllPartitions"))->isEnabled(), allPartitions);
    QCOMPARE(page->fieldControl(QStringLiteral("EarliestFireAlarmFirst"))->isEnabled(), earliest);
    // The stored values stay shown.
    QVERIFY(page->fieldValue(QStringLiteral("SoundFireInAllPartitions")).toBool());
    QVERIFY(page->fieldValue(QStringLiteral("EarliestFireAlarmFirst")).toBool());
    // Neither condition touches this field. It guards against the page disabling more than the two
    // options.
    QVERIFY(page->fieldControl(QStringLiteral("Unsilence"))->isEnabled());
    // And again at the next showing.
    QVERIFY(m_f->choose(QStringLiteral("InOut")) != page);
    // The editor hands back the same page object, so the enabled state has to be right on a page
    // that is shown again, not just on a new one.
    QCOMPARE(m_f->choose(QStringLiteral("Alarms")), page);
    QCOMPARE(page->fieldControl(QStringLiteral("EarliestFireAlarmFirst"))->isEnabled(), earliest);
}

void tst_KorvelAlarms::revisionReadAtEveryShowing()
{
    // The revision is left as the fixture has it. It must be 3 or later, since the option is
    // expected to be enabled at first.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), -1);
    KorvelAlarms *page = show();
    QVERIFY(page);
    QVERIFY(page->fieldControl(QStringLiteral("EarliestFireAlarmFirst"))->isEnabled());
    QVERIFY(m_f->choose(QStringLiteral("InOut")) != page);
    // The customer row says 1.1 now (as the customer page would write it).
    m_f->editor()->dataSource()->Customer()->setValue(QStringLiteral("PanelRevision"), 2);
    // Revision 2 exists only in the editor's Customer row, as nothing has been saved. The page
    // must therefore read that row at each showing and not rely on what it found the first time.
    QCOMPARE(m_f->choose(QStringLiteral("Alarms")), page);
    QCOMPARE(page->panelRevision(), 2);
    QVERIFY(!page->fieldControl(QStringLiteral("EarliestFireAlarmFirst"))->isEnabled());
}

void tst_KorvelAlarms::cadenceLists()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("MedicalAlarmCadence"), 6);
    // The list has codes 1 to 6, so 9 matches no entry.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("PoliceAlarmCadence"), 9);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("StrobeSyncType"), 3);
    KorvelAlarms *page = show();
    QVERIFY(page);
    auto *medical = qobject_cast<NumToTextCombo *>(page->fieldControl(QStringLiteral("MedicalCadence")));
    QCOMPARE(medical->comboBox()->currentText(), QStringLiteral("Programmable"));
    auto *strobe = qobject_cast<NumToTextCombo *>(page->fieldControl(QStringLiteral("StrobeType")));
    QCOMPARE(strobe->comboBox()->currentText(), QStringLiteral("System Sensor"));
    // A code the list lacks shows no entry and stays in the row.
    auto *police = qobject_cast<NumToTextCombo *>(page->fieldControl(QStringLiteral("PoliceCadence")));
    QCOMPARE(police->comboBox()->currentIndex(), -1);
    RecordSet *system = m_f->editor()->dataSource()->System();
    QCOMPARE(system->value(QStringLiteral("PoliceAlarmCadence")).toInt(), 9);
    // pick() takes the code, not the position: 5 selects "Steady" at position 4 and arrives in the
    // row as 5. Position 5 would have been "Programmable", code 6.
    EditorFixture::pick(medical, 5);
    QCOMPARE(system->value(QStringLiteral("MedicalAlarmCadence")).toInt(), 5);
    // Changing one list must not write back its neighbour, whose empty selection would otherwise
    // replace the 9.
    QCOMPARE(system->value(QStringLiteral("PoliceAlarmCadence")).toInt(), 9);
}

// Each byte holds eight steps, lowest bit first. Box 9 gives 9 / 8 = 1, the second byte, and 9 % 8
// = 1, the bit worth 2, so that byte goes from 0 to 2. The other bytes start with values of their
// own, which would show a write to the wrong column.
void tst_KorvelAlarms::programmableCadenceStep()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ProgCadenceByte1"), 3);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ProgCadenceByte2"), 0);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ProgCadenceByte3"), 128);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ProgCadenceByte4"), 255);
    KorvelAlarms *page = show();
    QVERIFY(page);
    // The spies are set up before the click, because a QSignalSpy records just the signals sent
    // after it was made.
    QSignalSpy second(page->cadence(), &KorvelProgCadence::byte2Changed);
    QSignalSpy others(page->cadence(), &KorvelProgCadence::byte1Changed);
    // Step box 9 is the second box of the second byte.
    page->cadence()->box(9)->click();
    QCOMPARE(second.size(), 1);
    QCOMPARE(others.size(), 0);
    RecordSet *system = m_f->editor()->dataSource()->System();
    QCOMPARE(system->value(QStringLiteral("ProgCadenceByte1")).toInt(), 3);
    QCOMPARE(system->value(QStringLiteral("ProgCadenceByte2")).toInt(), 2);
    QCOMPARE(system->value(QStringLiteral("ProgCadenceByte3")).toInt(), 128);
    QCOMPARE(system->value(QStringLiteral("ProgCadenceByte4")).toInt(), 255);
}

// Steps are counted from 1 and boxes from 0, so step 10 is box 9. Dividing the box by eight gives
// the byte: 0, 9, 16 and 31 lead to bytes 1, 2, 3 and 4. Boxes 16 and 31 are the first and last of
// their bytes, where an error of one would show.
void tst_KorvelAlarms::cadenceStepEditNamesItsByte_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("field");
    QTest::newRow("step 1") << 0 << "CadenceByte1";
    QTest::newRow("step 10") << 9 << "CadenceByte2";
    QTest::newRow("step 17") << 16 << "CadenceByte3";
    QTest::newRow("step 32") << 31 << "CadenceByte4";
}

// The page tells its listeners which byte the operator changed, not merely
// that the cadence control changed.
void tst_KorvelAlarms::cadenceStepEditNamesItsByte()
{
    QFETCH(int, box);
    QFETCH(QString, field);
    KorvelAlarms *page = show();
    QVERIFY(page);
    QSignalSpy edited(page, &ProgrammingPage::fieldEdited);
    QSignalSpy changed(page, &ProgrammingPage::fieldChanged);
    page->cadence()->box(box)->click();
    // One click sends each signal once, with the property name as its first argument. A second
    // signal for the control as a whole would fail the count.
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), field);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), field);
}

void tst_KorvelAlarms::editsAreSavedAndReadBack()
{
    // Starts from false, so that choosing 1 below is a real change and turns up in the comparison.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("FireUnsilence"), 0);
    // Taken after the test's own column is set and before the editor opens, so the difference
    // holds only what the page and the save did.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelAlarms *page = show();
    QVERIFY(page);
    // 1200 is above the limit. Leaving the field brings it down to 999, which is the value
    // expected in the database, and the page stays valid with no message.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("FireAlarmDelay")), QStringLiteral("1200"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("FireAlarmDelay")));
    EditorFixture::pick(page->fieldControl(QStringLiteral("AuxilaryCadence")), 4);
    EditorFixture::pick(page->fieldControl(QStringLiteral("Unsilence")), 1);
    // The last box is the top bit of the fourth byte. The saved result of 128 also means that no
    // other step in that byte was set.
    page->cadence()->box(31)->click();
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    // Each key names table, row and column. The comparison depends on order, so a new entry
    // belongs in its alphabetical place. A fifth column written by the save would fail here, even
    // if its value looked harmless.
    QCOMPARE(changed.keys(),
        (QStringList { QStringLiteral("tblSystem 0 AuxAlarmCadence"),
            QStringLiteral("tblSystem 0 FireAlarmSirenSilenceTime"),
            QStringLiteral("tblSystem 0 FireUnsilence"), QStringLiteral("tblSystem 0 ProgCadenceByte4") }));
    // Reads the values anew after the editor has closed, so they come from what was saved and not
    // from the edited row.
    auto again = m_f->reread();
    RecordSet *row = again->System();
    QCOMPARE(row->value(QStringLiteral("FireAlarmSirenSilenceTime")).toInt(), 999);
    QCOMPARE(row->value(QStringLiteral("AuxAlarmCadence")).toInt(), 4);
    QVERIFY(row->value(QStringLiteral("FireUnsilence")).toBool());
    QCOMPARE(row->value(QStringLiteral("ProgCadenceByte4")).toInt(), 128);
}

// Opening and saving without an edit must leave all columns as they were. 0xA5 mixes set and clear
// steps within one byte, 600 lies below the limit of 999, and 4 is the last strobe code, so a
// default or a shifted code written back would show up as a difference.
void tst_KorvelAlarms::uneditedPageChangesNothing()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ProgCadenceByte2"), 0xA5);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("FireAlarmSirenSilenceTime"), 600);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("StrobeSyncType"), 4);
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelAlarms *page = show();
    QVERIFY(page);
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(EditorFixture::difference(before, m_f->snapshot()).keys(), QStringList());
}

void tst_KorvelAlarms::fitsAndTabReachesEveryField()
{
    KorvelAlarms *page = show();
    QVERIFY(page);
    // The check needs the page inside the editor, because it compares the page's smallest size
    // with that of its parent widget. The name appears in the failure message and becomes the file
    // name of a screenshot.
    PageLayoutCheck::check(*m_f, page, QStringLiteral("KorvelAlarms"));
}

QTEST_MAIN(tst_KorvelAlarms)
#include "tst_KorvelAlarms.moc"
