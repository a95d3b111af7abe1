/*
 * Tests a page that shows one partition at a time while the editor holds the rows of all of them.
 * Columns are set for a given partition through the last argument of setColumn(), and
 * partitionValue() later reads any partition's row in the editor, whichever one is on display.
 * Typing a number into the partition control switches the page, and several tests depend on edits
 * and odd values staying with their own partition across that switch. The rest cover codes, Yes/No
 * values and the UL 864 rule.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/pages/system/KorvelPartitionAlarms.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

// The partition alarms page in the account editor.
class tst_KorvelPartitionAlarms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void agentReleaseListsFollowSensorMax();
    void zoneBeyondSensorMaxStaysUntilChanged();
    void exteriorSirenDelay();
    void exteriorSirenKeepsTheStoredTrue();
    void ul864DisablesItsOptions_data();
    void ul864DisablesItsOptions();
    void partitionChangeMovesEveryPartitionPage();

private:
    KorvelPartitionAlarms *show();
    QVariant partitionValue(int partition, const QString &column);
    std::unique_ptr<EditorFixture> m_f;
};

void tst_KorvelPartitionAlarms::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QString());
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
}

void tst_KorvelPartitionAlarms::cleanup()
{
    m_f.reset();
}

// Opens the editor on the columns set so far and brings up the page. Null means that the editor
// did not open.
KorvelPartitionAlarms *tst_KorvelPartitionAlarms::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPartitionAlarms>(QStringLiteral("PartitionAlarms"));
}

// Finds the row by its number and sees edits that are not yet saved. A partition that is not there
// gives an invalid QVariant, which toInt() turns into 0, so a comparison with 0 does not prove
// that the row exists.
QVariant tst_KorvelPartitionAlarms::partitionValue(int partition, const QString &column)
{
    // Walks a clone, because moving through the data source's own record set would change its
    // current row while the page is using it.
    const auto rows = m_f->editor()->dataSource()->Partition()->clone();
    for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
        if (rows->value(QStringLiteral("PartitionNumber")).toInt() == partition)
            return rows->value(column);
    }
    return {};
}

// The list is "OFF" followed by one entry for each zone up to the sensor maximum: with 3 that
// makes four entries. Here code and position are equal, as "OFF" has code 0.
void tst_KorvelPartitionAlarms::agentReleaseListsFollowSensorMax()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AgentReleaseZone1"), 0, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AgentReleaseZone2"), 2, 1);
    KorvelPartitionAlarms *page = show();
    QVERIFY(page);
    QCOMPARE(page->sensorMax(), 3);
    for (const char *property : { "AgentRelease1", "AgentRelease2" }) {
        auto *list = qobject_cast<NumToTextCombo *>(page->fieldControl(QString::fromLatin1(property)));
        QVERIFY(list);
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->list(0), QStringLiteral("OFF"));
        QCOMPARE(list->list(3), QStringLiteral("3"));
        QCOMPARE(list->itemData(3), 3);
    }
    auto *first = qobject_cast<NumToTextCombo *>(page->fieldControl(QStringLiteral("AgentRelease1")));
    auto *second = qobject_cast<NumToTextCombo *>(page->fieldControl(QStringLiteral("AgentRelease2")));
    QCOMPARE(first->comboBox()->currentText(), QStringLiteral("OFF"));
    QCOMPARE(second->comboBox()->currentText(), QStringLiteral("2"));
    // Read back without a save, so choosing an entry must write to the partition's row at once.
    EditorFixture::pick(first, 3);
    QCOMPARE(partitionValue(1, QStringLiteral("AgentReleaseZone1")).toInt(), 3);
}

// Zone 17 is above the maximum of 3, so no entry fits it. The page must show an empty selection
// and leave the number alone, since a silent reset would lose it when the account is saved.
void tst_KorvelPartitionAlarms::zoneBeyondSensorMaxStaysUntilChanged()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AgentReleaseZone1"), 17, 1);
    // Partition 2 gets a zone that is in the list, so the switch below takes the control from no
    // selection to a real one and back.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("AgentReleaseZone1"), 1, 2);
    KorvelPartitionAlarms *page = show();
    QVERIFY(page);
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    auto *list = qobject_cast<NumToTextCombo *>(page->fieldControl(QStringLiteral("AgentRelease1")));
    QCOMPARE(list->comboBox()->currentIndex(), -1);
    // Through the list and away, to partition 2 and back: the zone stays.
    list->comboBox()->setFocus();
    EditorFixture::leave(list->comboBox());
    // Setting the text is enough to switch partitions. This is the risky moment, as the page must
    // not store the empty selection in partition 1 on its way out.
    page->findChild<PartitionControl *>()->editBox()->setText(QStringLiteral("2"));
    QCOMPARE(list->comboBox()->currentText(), QStringLiteral("1"));
    page->findChild<PartitionControl *>()->editBox()->setText(QStringLiteral("1"));
    QCOMPARE(list->comboBox()->currentIndex(), -1);
    QCOMPARE(partitionValue(1, QStringLiteral("AgentReleaseZone1")).toInt(), 17);
    QCOMPARE(partitionValue(2, QStringLiteral("AgentReleaseZone1")).toInt(), 1);
    // Only a choice made by the operator replaces the 17.
    EditorFixture::pick(list, 0);
    QCOMPARE(partitionValue(1, QStringLiteral("AgentReleaseZone1")).toInt(), 0);
}

void tst_KorvelPartitionAlarms::exteriorSirenDelay()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("InstantExteriorSiren"), -1, 1);
    KorvelPartitionAlarms *page = show();
    QVERIFY(page);
    auto *options = qobject_cast<OptionFrame *>(page->fieldControl(QStringLiteral("ExteriorSirenDelay")));
    QVERIFY(options);
    // The frame's own value is the position of the checked option, so a stored -1 appears here as
    // 1.
    QCOMPARE(options->value(), 1);
    QVERIFY(options->options().at(1)->isChecked());
    // The ampersand marks the shortcut key in a Qt button text and is removed, so the test does
    // not depend on which letter has it.
    QCOMPARE(options->options().at(1)->text().remove(u'&'), QStringLiteral("None"));
    EditorFixture::pick(options, 0);
    QCOMPARE(partitionValue(1, QStringLiteral("InstantExteriorSiren")).toInt(), 0);
}

void tst_KorvelPartitionAlarms::exteriorSirenKeepsTheStoredTrue()
{
    // A Yes/No column holds -1 for true: showing the page writes nothing,
    // and choosing "None" writes -1, not the option's index.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("InstantExteriorSiren"), -1, 1);
    KorvelPartitionAlarms *page = show();
    QVERIFY(page);
    QCOMPARE(partitionValue(1, QStringLiteral("InstantExteriorSiren")).toInt(), -1);
    auto *options = qobject_cast<OptionFrame *>(page->fieldControl(QStringLiteral("ExteriorSirenDelay")));
    QVERIFY(options);
    // Goes to 0 first, so that the -1 checked after the next choice has been written by the page
    // and is not left over from the setup.
    EditorFixture::pick(options, 0);
    QCOMPARE(partitionValue(1, QStringLiteral("InstantExteriorSiren")).toInt(), 0);
    EditorFixture::pick(options, 1);
    QCOMPARE(partitionValue(1, QStringLiteral("InstantExteriorSiren")).toInt(), -1);
    // The page's field value follows the column and is -1, although the frame itself counts the
    // option as 1. Code that reads this field should test for nonzero, not for 1.
    QCOMPARE(page->fieldValue(QStringLiteral("ExteriorSirenDelay")).toInt(), -1);
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(
        m_f->column(QStringLiteral("tblPartition"), QStringLiteral("InstantExteriorSiren"), 1).toInt(), -1);
}

void tst_KorvelPartitionAlarms::ul864DisablesItsOptions_data()
{
    QTest::addColumn<int>("nonUL864");
    QTest::newRow("UL 864") << 0;
    QTest::newRow("not UL 864") << -1;
}

// The listed fields are enabled exactly when the system is not UL 864. The property is passed as
// the message, so a failure in the loop tells which field was wrong.
void tst_KorvelPartitionAlarms::ul864DisablesItsOptions()
{
    QFETCH(int, nonUL864);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), nonUL864);
    KorvelPartitionAlarms *page = show();
    QVERIFY(page);
    for (const char *property : { "DisableFireTimeout", "LTimeEnabled", "AgentRelease1", "AgentRelease2",
             "ManualAgentReleaseDelay", "AutomaticAgentReleaseDelay" })
        QVERIFY2(page->fieldControl(QString::fromLatin1(property))->isEnabled() == (nonUL864 != 0), property);
    // The frame around the delays follows the same rule as the fields.
    QCOMPARE(page->releaseDelaysFrame()->isEnabled(), nonUL864 != 0);
    // These two do not depend on UL 864 and stay enabled in both rows, which shows that the page
    // is not disabled as a whole.
    QVERIFY(page->fieldControl(QStringLiteral("LReportTime"))->isEnabled());
    QVERIFY(page->fieldControl(QStringLiteral("SirenTimeOut"))->isEnabled());
}

// Each partition gets numbers of its own, 5 and 9 for the siren and 30 and 40 for the delay, so
// every value read below tells which row it came from.
void tst_KorvelPartitionAlarms::partitionChangeMovesEveryPartitionPage()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("SirenTimeOut"), 5, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("SirenTimeOut"), 9, 2);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("StandardAlarm2CommDelay"), 30, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("StandardAlarm2CommDelay"), 40, 2);
    KorvelPartitionAlarms *page = show();
    QVERIFY(page);
    QCOMPARE(page->fieldValue(QStringLiteral("SirenTimeOut")).toInt(), 5);
    page->setFieldValue(QStringLiteral("SirenTimeOut"), 6);
    // Created after the edit and just before the switch, so it counts the switch alone. One new
    // number must give one signal that carries it.
    QSignalSpy changes(page, &ProgrammingPage::partitionChange);
    page->findChild<PartitionControl *>()->editBox()->setText(QStringLiteral("2"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toInt(), 2);
    QCOMPARE(page->partitionNumber(), 2);
    QCOMPARE(page->fieldValue(QStringLiteral("SirenTimeOut")).toInt(), 9);
    // The edit stays with partition 1; a page created later shows partition 2.
    QCOMPARE(partitionValue(1, QStringLiteral("SirenTimeOut")).toInt(), 6);
    // This page is chosen for the first time after the switch, so it did not receive the signal.
    // It must take the current partition from the editor and show 40, not the 30 of partition 1.
    ProgrammingPage *reporting = m_f->choose(QStringLiteral("PartitionReporting"));
    QVERIFY(reporting && reporting != page);
    QCOMPARE(reporting->partitionNumber(), 2);
    QCOMPARE(reporting->fieldValue(QStringLiteral("StandardAlarmReportDelay")).toInt(), 40);
}

QTEST_MAIN(tst_KorvelPartitionAlarms)
#include "tst_KorvelPartitionAlarms.moc"
