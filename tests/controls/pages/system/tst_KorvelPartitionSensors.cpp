/*
 * Checks how the keyfob, touchpad and zone options show seeded partition values, write picks back
 * and follow a change of partition. A test seeds its columns, calls show(), and then works through
 * m_page, which list() and selectPartition() dereference, so show() must have succeeded first.
 * partitionValue() looks up the editor's record set by partition number, which lets a test see
 * whether an edit for one partition touched another. Some tests also save and read the table
 * again.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/pages/system/KorvelPartitionSensors.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QComboBox>
#include <QTest>

// The keyfob, touchpad and zone options page in the account editor.
class tst_KorvelPartitionSensors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keyLists();
    void unofferedKeySurvivesPartitionSwitchAndTabbing();
    void auxMedAssignment_data();
    void auxMedAssignment();
    void rfLowBatteryFollowsUl864();
    void zoneTestTimeOutIsClamped_data();
    void zoneTestTimeOutIsClamped();

private:
    KorvelPartitionSensors *show();
    NumToTextCombo *list(const char *property);
    void selectPartition(int partition);
    QVariant partitionValue(int partition, const QString &column);
    std::unique_ptr<EditorFixture> m_f;
    // Set by show() and not owned here. cleanup() only nulls it, just before the fixture goes, so
    // that no stale pointer is carried into the next test.
    KorvelPartitionSensors *m_page = nullptr;
};

void tst_KorvelPartitionSensors::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QString());
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
}

void tst_KorvelPartitionSensors::cleanup()
{
    m_page = nullptr;
    m_f.reset();
}

KorvelPartitionSensors *tst_KorvelPartitionSensors::show()
{
    if (!m_f->open())
        return nullptr;
    m_page = m_f->choose<KorvelPartitionSensors>(QStringLiteral("PartitionSensors"));
    return m_page;
}

NumToTextCombo *tst_KorvelPartitionSensors::list(const char *property)
{
    // The cast gives null when the field's control is not a NumToTextCombo, so a wrongly typed
    // field shows up as a null list.
    return qobject_cast<NumToTextCombo *>(m_page->fieldControl(QString::fromLatin1(property)));
}

void tst_KorvelPartitionSensors::selectPartition(int partition)
{
    // Goes through the page's own partition box, as an operator would, so the page does the
    // switching. The page must contain a PartitionControl, since the result of findChild() is used
    // directly.
    m_page->findChild<PartitionControl *>()->editBox()->setText(QString::number(partition));
}

QVariant tst_KorvelPartitionSensors::partitionValue(int partition, const QString &column)
{
    const auto rows = m_f->editor()->dataSource()->Partition()->clone();
    // Searches by PartitionNumber and not by position, on a clone, so reading partition 1 while
    // the page shows partition 2 does not move the editor's own record.
    for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
        if (rows->value(QStringLiteral("PartitionNumber")).toInt() == partition)
            return rows->value(column);
    }
    // With no such partition the result is an invalid variant, and its toInt() is 0.
    return {};
}

void tst_KorvelPartitionSensors::keyLists()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("KeyfobLightStarAssign"), 3, 1);
    QVERIFY(show());
    for (const char *property : { "KeyfobDisarmKey", "KeyfobArmKey", "KeyfobLightsKey", "KeyfobStarKey",
             "KeyfobDisarm_LightsKey", "KeyfobArm_StarKey", "KeyfobArmLevel2Key", "KeyfobArmLevel3Key" }) {
        NumToTextCombo *keys = list(property);
        // The null test comes before count() is called, and the property name is passed as the
        // message because the loop would otherwise not tell which of the lists failed.
        QVERIFY2(keys && keys->count() == 13, property);
        QCOMPARE(keys->list(0), QStringLiteral("Arm to level 1"));
        // Item data is the stored number, not the position: index 0 holds 4 and index 12 holds 16.
        QCOMPARE(keys->itemData(0), 4);
        QCOMPARE(keys->list(12), QStringLiteral("Do nothing"));
        QCOMPARE(keys->itemData(12), 16);
    }
    // This list has one entry more than the others, placed first. The 3 seeded above selects it,
    // so its text is also the current one.
    NumToTextCombo *panic = list("KeyfobLights_StarKey");
    QCOMPARE(panic->count(), 14);
    QCOMPARE(panic->list(0), QStringLiteral("Auxiliary panic"));
    QCOMPARE(panic->comboBox()->currentText(), QStringLiteral("Auxiliary panic"));
    // The 16 is the item data of "Do nothing", as the list has just 13 positions. The record set
    // is checked straight after the pick, without leaving the control or saving.
    EditorFixture::pick(list("KeyfobStarKey"), 16);
    QCOMPARE(partitionValue(1, QStringLiteral("KeyfobStarKeyAssign")).toInt(), 16);
}

void tst_KorvelPartitionSensors::unofferedKeySurvivesPartitionSwitchAndTabbing()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("KeyfobArmKeyAssign"), 3, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("KeyfobArmKeyAssign"), 9, 2);
    QVERIFY(show());
    NumToTextCombo *arm = list("KeyfobArmKey");
    // The arm key list does not offer 3, so the combo has no current entry. The stored 3 must
    // still survive everything that follows.
    QCOMPARE(arm->comboBox()->currentIndex(), -1);
    selectPartition(2);
    QCOMPARE(arm->comboBox()->currentText(), QStringLiteral("Arm to closed level"));
    selectPartition(1);
    // Partition 2's entry is not shown for partition 1, nor written into it.
    QCOMPARE(arm->comboBox()->currentIndex(), -1);
    // Focus enters and leaves without a pick. Were the empty selection written back on leaving,
    // the 3 in partition 1 would be lost.
    arm->comboBox()->setFocus();
    EditorFixture::leave(arm->comboBox());
    QVERIFY(m_f->choose(QStringLiteral("PartitionAlarms")) != m_page);
    // The same page object comes back after the visit to the other page, so m_page and arm stay
    // usable and the values below have been through leaving and returning.
    QCOMPARE(m_f->choose(QStringLiteral("PartitionSensors")), m_page);
    QCOMPARE(partitionValue(1, QStringLiteral("KeyfobArmKeyAssign")).toInt(), 3);
    QCOMPARE(partitionValue(2, QStringLiteral("KeyfobArmKeyAssign")).toInt(), 9);
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(m_f->column(QStringLiteral("tblPartition"), QStringLiteral("KeyfobArmKeyAssign"), 1).toInt(), 3);
}

void tst_KorvelPartitionSensors::auxMedAssignment_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("medical") << 0 << 0;
    QTest::newRow("auxiliary, 1") << 1 << 1;
    // Both 1 and -1 select option 1, so the value of the frame is not always the stored number.
    QTest::newRow("auxiliary, true") << -1 << 1;
}

void tst_KorvelPartitionSensors::auxMedAssignment()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AuxMedPanicAssignIsAux"), stored, 1);
    QVERIFY(show());
    auto *options
        = qobject_cast<OptionFrame *>(m_page->fieldControl(QStringLiteral("TouchPadAux_MedicalAssignment")));
    QCOMPARE(options->value(), shown);
    // Option 0 is picked first so that picking 1 afterwards is a real change, even in the rows
    // that loaded with 1. That second pick is stored as -1.
    EditorFixture::pick(options, 0);
    QCOMPARE(partitionValue(1, QStringLiteral("AuxMedPanicAssignIsAux")).toInt(), 0);
    EditorFixture::pick(options, 1);
    QCOMPARE(partitionValue(1, QStringLiteral("AuxMedPanicAssignIsAux")).toInt(), -1);
}

void tst_KorvelPartitionSensors::rfLowBatteryFollowsUl864()
{
    // With this column at 0 the low battery box is locked. The two partitions get different
    // values, so the test can tell whether the locked box still follows the selected partition.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), 0);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("InstantAnnunciationRFLowBattery"), -1, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("InstantAnnunciationRFLowBattery"), 0, 2);
    QVERIFY(show());
    QWidget *box = m_page->fieldControl(QStringLiteral("InstantRFLowBatteryAnnounce"));
    QVERIFY(!box->isEnabled());
    QCOMPARE(m_page->fieldValue(QStringLiteral("InstantRFLowBatteryAnnounce")).toBool(), true);
    selectPartition(2);
    QCOMPARE(m_page->fieldValue(QStringLiteral("InstantRFLowBatteryAnnounce")).toBool(), false);
    QVERIFY(!box->isEnabled());
    // Another box on the same page stays enabled, which shows that the lock does not cover the
    // whole page.
    QVERIFY(m_page->fieldControl(QStringLiteral("ChimeOnSensorRestoral"))->isEnabled());
}

void tst_KorvelPartitionSensors::zoneTestTimeOutIsClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // A stored 0 is raised to 5 and 200 is cut to 120, while 60 lies within the limits and must
    // pass through unchanged.
    QTest::newRow("0") << 0 << 5;
    QTest::newRow("200") << 200 << 120;
    QTest::newRow("60") << 60 << 60;
}

void tst_KorvelPartitionSensors::zoneTestTimeOutIsClamped()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("SensorTestTimeOut"), stored, 1);
    QVERIFY(show());
    QCOMPARE(m_page->fieldValue(QStringLiteral("SensorTestTimeOut")).toInt(), shown);
    // The record set must agree with the field although nothing was typed, so the limit is applied
    // to the data on load as well.
    QCOMPARE(partitionValue(1, QStringLiteral("SensorTestTimeOut")).toInt(), shown);
}

QTEST_MAIN(tst_KorvelPartitionSensors)
#include "tst_KorvelPartitionSensors.moc"
