/*
 * Checks what the account editor stores by comparing a snapshot of the database taken before the
 * editor opens with one taken after SaveAndExit. In between, the tests visit pages through
 * choose(), with or without editing them. The complete list of changed keys is compared, so an
 * unexpected write fails a test just as a missing one does. Each test gets a fixture of its own
 * from init().
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/ProgrammingPage.h"
#include "controls/pages/system/KorvelPartitionGeneral.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/EditorPageTable.h"
#include "platform/db/RecordSet.h"

#include <QTest>

// What a save of the account editor writes: exactly the operator's edits,
// and on unedited pages nothing but the corrections the pages make.
class tst_EditorRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void editsOnEveryPageAndTwoPartitions();
    void uneditedPagesChangeOnlyTheirCorrections();

private:
    void selectPartition(ProgrammingPage *page, int partition);
    std::unique_ptr<EditorFixture> m_f;
};

void tst_EditorRoundTrip::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    // Runs before a test takes its first snapshot, so the settled values do not show up as
    // differences.
    m_f->settleBoundColumns();
}

void tst_EditorRoundTrip::cleanup()
{
    m_f.reset();
}

void tst_EditorRoundTrip::selectPartition(ProgrammingPage *page, int partition)
{
    // Switches partition through the edit box, as an operator would. The page must contain a
    // PartitionControl, since the result of the search is used at once.
    page->findChild<PartitionControl *>()->editBox()->setText(QString::number(partition));
}

void tst_EditorRoundTrip::editsOnEveryPageAndTwoPartitions()
{
    // Taken before the editor opens, so a write made while opening would count as a change too.
    const EditorFixture::Snapshot before = m_f->snapshot();
    QVERIFY(m_f->open());
    ProgrammingPage *customer = m_f->choose(QStringLiteral("customer"));
    EditorFixture::typeInto(
        customer->fieldControl(QStringLiteral("BusinessName")), QStringLiteral("Round Trip Co"));

    auto *general = m_f->choose(QStringLiteral("PartGeneralInfo"));
    QVERIFY(general);
    auto *model = qobject_cast<KorvelPartitionGeneral *>(general)->model();
    // Rows count from 0 and partitions from 1: row 1 is partition 2, which is why the note is
    // expected under "tblPartition 2 Notes".
    QVERIFY(model->setData(
        model->index(1, KorvelPartitionGeneral::NotesColumn), QStringLiteral("back door"), Qt::EditRole));

    ProgrammingPage *alarms = m_f->choose(QStringLiteral("PartitionAlarms"));
    QVERIFY(alarms && alarms != general);
    // Partition 1 is still selected here. Its 12 has to survive the switch to partition 2, where
    // the same field gets 22.
    alarms->setFieldValue(QStringLiteral("SirenTimeOut"), 12);
    selectPartition(alarms, 2);
    alarms->setFieldValue(QStringLiteral("SirenTimeOut"), 22);

    ProgrammingPage *reporting = m_f->choose(QStringLiteral("PartitionReporting"));
    // The partition chosen on the alarms page carries over to the next pages, so 33, 44 and 16
    // below all go to partition 2. Moving the selection would change the expected keys.
    QCOMPARE(reporting->partitionNumber(), 2);
    reporting->setFieldValue(QStringLiteral("PanicAlarmReportDelay"), 33);
    ProgrammingPage *arming = m_f->choose(QStringLiteral("PartitionArming"));
    arming->setFieldValue(QStringLiteral("StandardEntryDelay"), 44);
    ProgrammingPage *sensors = m_f->choose(QStringLiteral("PartitionSensors"));
    EditorFixture::pick(sensors->fieldControl(QStringLiteral("KeyfobStarKey")), 16);
    // Back to partition 1 on the same page, so that one page holds edits for two partitions at the
    // time of saving.
    selectPartition(sensors, 1);
    EditorFixture::pick(sensors->fieldControl(QStringLiteral("KeyfobArmKey")), 9);
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));

    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    // A key is made of table, number and column. The order counts in this comparison, so the
    // entries stay sorted. Column names can differ from the field names used above:
    // PanicAlarmReportDelay is stored in PanicAlarm2CommDelay.
    QCOMPARE(changed.keys(),
        (QStringList {
            QStringLiteral("tblCustomer 0 BusinessName"),
            QStringLiteral("tblPartition 1 KeyfobArmKeyAssign"),
            QStringLiteral("tblPartition 1 SirenTimeOut"),
            QStringLiteral("tblPartition 2 KeyfobStarKeyAssign"),
            QStringLiteral("tblPartition 2 Notes"),
            QStringLiteral("tblPartition 2 PanicAlarm2CommDelay"),
            QStringLiteral("tblPartition 2 SirenTimeOut"),
            QStringLiteral("tblPartition 2 StandardEntryDelay"),
        }));
    // The second value of each pair is the one after the save.
    QCOMPARE(changed.value(QStringLiteral("tblCustomer 0 BusinessName")).second.toString(),
        QStringLiteral("Round Trip Co"));
    QCOMPARE(changed.value(QStringLiteral("tblPartition 1 SirenTimeOut")).second.toInt(), 12);
    QCOMPARE(changed.value(QStringLiteral("tblPartition 2 SirenTimeOut")).second.toInt(), 22);
    QCOMPARE(changed.value(QStringLiteral("tblPartition 2 PanicAlarm2CommDelay")).second.toInt(), 33);
    QCOMPARE(changed.value(QStringLiteral("tblPartition 2 StandardEntryDelay")).second.toInt(), 44);
    QCOMPARE(changed.value(QStringLiteral("tblPartition 2 KeyfobStarKeyAssign")).second.toInt(), 16);
    QCOMPARE(changed.value(QStringLiteral("tblPartition 1 KeyfobArmKeyAssign")).second.toInt(), 9);
    QCOMPARE(
        changed.value(QStringLiteral("tblPartition 2 Notes")).second.toString(), QStringLiteral("back door"));

    // A data source of its own reads the same.
    auto again = m_f->reread();
    QCOMPARE(
        again->Customer()->value(QStringLiteral("BusinessName")).toString(), QStringLiteral("Round Trip Co"));
    again->Partition();
    again->SelectPartition(2);
    // Partition 1 holds 12 in this column, so 22 also shows that the new data source moved to
    // partition 2.
    QCOMPARE(again->Partition()->value(QStringLiteral("SirenTimeOut")).toInt(), 22);
}

void tst_EditorRoundTrip::uneditedPagesChangeOnlyTheirCorrections()
{
    // Three values that the pages correct by themselves: an old installation date, a disabled
    // partition 1 and a threshold of 0. They are stored before the snapshot, so that each
    // correction appears as a difference.
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("InstallationDate"),
        QDateTime(QDate(1997, 12, 31), QTime(0, 0)));
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("PartitionEnabled"), 0, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("SamThreshold1"), 0, 1);
    const EditorFixture::Snapshot before = m_f->snapshot();
    QVERIFY(m_f->open());
    int shown = 0;
    for (const EditorPage &entry : EditorPageTable::pages()) {
        // Leaves out pages that have no visible tab or are not available.
        if (entry.tabHidden || !EditorPageTable::isAvailable(entry))
            continue;
        ProgrammingPage *page = m_f->choose(entry.key);
        QVERIFY2(page && page->objectName() == entry.key, qPrintable(entry.key));
        ++shown;
    }
    // Guards against a page table so short that the test would visit next to nothing.
    QVERIFY(shown >= 7);
    // The corrections must be made without any message to the operator.
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));

    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    QCOMPARE(changed.keys(),
        (QStringList { QStringLiteral("tblCustomer 0 InstallationDate"),
            QStringLiteral("tblPartition 1 PartitionEnabled"),
            QStringLiteral("tblPartition 1 SamThreshold1") }));
    // Only the day is compared; the time of day stored with it does not matter.
    QCOMPARE(changed.value(QStringLiteral("tblCustomer 0 InstallationDate")).second.toDateTime().date(),
        QDate::currentDate());
    QVERIFY(changed.value(QStringLiteral("tblPartition 1 PartitionEnabled")).second.toBool());
    // The stored 0 has to come back as 2.
    QCOMPARE(changed.value(QStringLiteral("tblPartition 1 SamThreshold1")).second.toInt(), 2);
}

QTEST_MAIN(tst_EditorRoundTrip)
#include "tst_EditorRoundTrip.moc"
