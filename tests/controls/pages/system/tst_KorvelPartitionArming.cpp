/*
 * Runs Qt Test cases against the partition arming page inside a real account editor. A case first
 * writes the stored values through the EditorFixture, then calls show() to open the editor and
 * choose the tab, then works the fields and reads the outcome from the message boxes, the field
 * values and partitionValue(). The seeding has to come before show(), because what loading does to
 * stored values is part of what is tested. Qt Test calls init() and cleanup() around each test
 * function and each data row, so a row starts with a new fixture.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/system/KorvelPartitionArming.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QTest>

// The partition arming page in the account editor.
class tst_KorvelPartitionArming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaultLevelQuestion_data();
    void defaultLevelQuestion();
    void exitDelayWarning();
    void valuesAreClamped_data();
    void valuesAreClamped();
    void bypassLimitIsTheZoneCount();
    void chimeKeepsItsStoredFormUntilClicked_data();
    void chimeKeepsItsStoredFormUntilClicked();

private:
    KorvelPartitionArming *show();
    QVariant partitionValue(int partition, const QString &column);
    std::unique_ptr<EditorFixture> m_f;
    // Borrowed from the editor that the fixture opened. It is set by show() and stays null until
    // then.
    KorvelPartitionArming *m_page = nullptr;
};

void tst_KorvelPartitionArming::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QString());
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
}

void tst_KorvelPartitionArming::cleanup()
{
    // The page pointer is dropped before the fixture goes, so that no test can start with a
    // pointer into the previous editor.
    m_page = nullptr;
    m_f.reset();
}

KorvelPartitionArming *tst_KorvelPartitionArming::show()
{
    // Null means that the editor did not open. Callers wrap the call in QVERIFY, which ends the
    // test before m_page is used.
    if (!m_f->open())
        return nullptr;
    m_page = m_f->choose<KorvelPartitionArming>(QStringLiteral("PartitionArming"));
    return m_page;
}

QVariant tst_KorvelPartitionArming::partitionValue(int partition, const QString &column)
{
    // The search walks a clone, so that it moves the clone's cursor and leaves the row that the
    // page is bound to where it is.
    const auto rows = m_f->editor()->dataSource()->Partition()->clone();
    for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
        if (rows->value(QStringLiteral("PartitionNumber")).toInt() == partition)
            return rows->value(column);
    }
    // A partition that is not found gives an invalid QVariant, which converts to 0, false or an
    // empty string.
    return {};
}

void tst_KorvelPartitionArming::defaultLevelQuestion_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    // The expected questions are taken from the page's own constants, so rewording them there
    // needs no change here.
    const QString keyswitch = QString::fromLatin1(KorvelPartitionArming::KeyswitchQuestion);
    const QString keyfob = QString::fromLatin1(KorvelPartitionArming::KeyfobQuestion);
    QTest::newRow("keyswitch, yes") << QStringLiteral("KeyArmLevel") << QStringLiteral("KeyswitchCloseLevel")
                                    << keyswitch << int(MessageBoxService::Yes);
    QTest::newRow("keyswitch, no") << QStringLiteral("KeyArmLevel") << QStringLiteral("KeyswitchCloseLevel")
                                   << keyswitch << int(MessageBoxService::No);
    QTest::newRow("keyfob, yes") << QStringLiteral("KeyFOBAutoArmLevel") << QStringLiteral("KeyfobCloseLevel")
                                 << keyfob << int(MessageBoxService::Yes);
    QTest::newRow("keyfob, no") << QStringLiteral("KeyFOBAutoArmLevel") << QStringLiteral("KeyfobCloseLevel")
                                << keyfob << int(MessageBoxService::No);
}

void tst_KorvelPartitionArming::defaultLevelQuestion()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, question);
    QFETCH(int, answer);
    // Both default levels at 2 and level 2 enabled; then this one at disabled level 4.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("KeyfobCloseLevel"), 2, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("KeyswitchCloseLevel"), 2, 1);
    // Flags are written as -1 for ticked and 0 for cleared, and the assertions below expect the
    // same form back.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("ArmingLevel2Enabled"), -1, 1);
    // Has to follow the two writes of 2. It overwrites the column named by the data row, so only
    // the level under test points at 4 while the other stays at the enabled level 2.
    m_f->setColumn(QStringLiteral("tblPartition"), column, 4, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("ArmingLevel4Enabled"), 0, 1);
    QVERIFY(show());
    // Loading a disabled default level asks nothing.
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    QWidget *field = EditorFixture::lineEditOf(m_page->fieldControl(property));
    // The answer is queued before focus leaves the field, because the question comes up during
    // leave(). Nothing is typed: losing focus alone is enough to raise it.
    m_f->boxes().queueAnswer(answer);
    field->setFocus();
    EditorFixture::leave(field);
    // Comparing the whole list checks the wording and also that exactly one box came up.
    QCOMPARE(m_f->boxes().texts(), QStringList { question });
    QCOMPARE(m_f->boxes().last().style, int(MessageBoxService::YesNo));
    const bool enabled = answer == MessageBoxService::Yes;
    QCOMPARE(m_page->fieldValue(QStringLiteral("EnableArmingLevel4")).toBool(), enabled);
    // Yes enables level 4 and the row takes -1 at once. No leaves the row at 0. The chosen default
    // level stays 4 either way, so declining does not undo the selection.
    QCOMPARE(partitionValue(1, QStringLiteral("ArmingLevel4Enabled")).toInt(), enabled ? -1 : 0);
    QCOMPARE(partitionValue(1, column).toInt(), 4);
    // Asked again at the next loss of focus while the level stays disabled.
    m_f->boxes().clear();
    // Only used in the "no" rows. After Yes, level 4 is enabled, no box comes up and the expected
    // count is 0.
    m_f->boxes().queueAnswer(MessageBoxService::No);
    field->setFocus();
    EditorFixture::leave(field);
    QCOMPARE(m_f->boxes().texts().size(), enabled ? 0 : 1);
}

void tst_KorvelPartitionArming::exitDelayWarning()
{
    // Partition 1 gets only the reset option (0 and -1), partition 2 gets both (-1 and -1). The
    // page opens on the harmless combination and meets the other one only when the partition is
    // switched.
    for (int partition : { 1, 2 }) {
        m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("EarlyTermStdExitDelayEnabled"),
            partition == 2 ? -1 : 0, partition);
        m_f->setColumn(
            QStringLiteral("tblPartition"), QStringLiteral("ResetStdExitDelayEnabled"), -1, partition);
    }
    QVERIFY(show());
    QVERIFY(m_f->boxes().texts().isEmpty());
    // A partition with both options set: no warning on loading it.
    m_page->findChild<PartitionControl *>()->editBox()->setText(QStringLiteral("2"));
    // Setting the text of the edit box is enough to switch the page. No Enter or loss of focus is
    // needed.
    QCOMPARE(m_page->partitionNumber(), 2);
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    // Clearing one never warns; ticking the second by hand does, and both stay.
    EditorFixture::pick(m_page->fieldControl(QStringLiteral("OneTimeReset")), 0);
    QVERIFY(m_f->boxes().texts().isEmpty());
    EditorFixture::pick(m_page->fieldControl(QStringLiteral("OneTimeReset")), 1);
    // The boxes were not cleared since the page opened, so a list with one entry also shows that
    // loading, switching and clearing added none.
    QCOMPARE(
        m_f->boxes().texts(), QStringList { QString::fromLatin1(KorvelPartitionArming::ExitDelayWarning) });
    QCOMPARE(m_f->boxes().last().title, QStringLiteral("WARNING"));
    QCOMPARE(m_f->boxes().last().icon(), MessageBoxService::Exclamation);
    QCOMPARE(partitionValue(2, QStringLiteral("ResetStdExitDelayEnabled")).toInt(), -1);
    QCOMPARE(partitionValue(2, QStringLiteral("EarlyTermStdExitDelayEnabled")).toInt(), -1);
}

void tst_KorvelPartitionArming::valuesAreClamped_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // The lowest threshold is 2, so a stored 0 and a stored 1 are both raised to 2.
    QTest::newRow("threshold 0") << QStringLiteral("LevelChangesThres1") << QStringLiteral("SamThreshold1")
                                 << 0 << 2;
    QTest::newRow("threshold 1") << QStringLiteral("LevelChangesThres1") << QStringLiteral("SamThreshold1")
                                 << 1 << 2;
    // The extended delay runs from 1 to 10: 0 is raised to 1 and 11 is lowered to 10.
    QTest::newRow("extended 0") << QStringLiteral("ExtendedDelay") << QStringLiteral("ExtendedDelay") << 0
                                << 1;
    QTest::newRow("extended 11") << QStringLiteral("ExtendedDelay") << QStringLiteral("ExtendedDelay") << 11
                                 << 10;
    // An allowed value has to come through unchanged, which shows that clamping does not touch
    // values within the limits.
    QTest::newRow("entry in range") << QStringLiteral("StandardEntryDelay")
                                    << QStringLiteral("StandardEntryDelay") << 60 << 60;
}

void tst_KorvelPartitionArming::valuesAreClamped()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_f->setColumn(QStringLiteral("tblPartition"), column, stored, 1);
    QVERIFY(show());
    QCOMPARE(m_page->fieldValue(property).toInt(), shown);
    // The correction is not just for display. With nothing typed, loading a stored 11 leaves 10 in
    // the partition row as well.
    QCOMPARE(partitionValue(1, column).toInt(), shown);
}

void tst_KorvelPartitionArming::bypassLimitIsTheZoneCount()
{
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("SensorBypassLimit"), 7, 1);
    QVERIFY(show());
    auto *bypass = qobject_cast<NumberTranslator *>(m_page->fieldControl(QStringLiteral("MaxSensorBypass")));
    // The stored 7 lies above the control's maximum of 3, so the field shows 3. The limits are
    // also read from the control itself, which shows that 0 stays allowed.
    QCOMPARE(bypass->max(), 3);
    QCOMPARE(bypass->min(), 0);
    QCOMPARE(m_page->fieldValue(QStringLiteral("MaxSensorBypass")).toInt(), 3);
    // The host binds the keyfob level under another spelling.
    QVERIFY(m_page->field(QStringLiteral("KeyfobAutoArmLevel")));
}

void tst_KorvelPartitionArming::chimeKeepsItsStoredFormUntilClicked_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("clicked");
    // A null of type int, as distinct from a stored 0. Both show an unticked box, but they must
    // stay different in the row until the user clicks.
    QTest::newRow("unset") << QVariant(QMetaType(QMetaType::Int)) << false << -1;
    // A stored 1 counts as ticked although the page itself writes -1 when a box is ticked.
    // Clicking it therefore gives 0.
    QTest::newRow("1 from the panel") << QVariant(1) << true << 0;
    QTest::newRow("off") << QVariant(0) << false << -1;
}

void tst_KorvelPartitionArming::chimeKeepsItsStoredFormUntilClicked()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, ticked);
    QFETCH(int, clicked);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("Chime"), stored, 1);
    QVERIFY(show());
    QCOMPARE(m_page->chimeBox()->value(), ticked);
    // Read before the click: opening the page must not rewrite 1 as -1 or null as 0.
    const QVariant row = partitionValue(1, QStringLiteral("Chime"));
    QCOMPARE(row.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(row.toInt(), stored.toInt());
    // Picks the opposite of the state shown, so the click is a real change for each data row.
    EditorFixture::pick(m_page->chimeBox(), !ticked);
    QCOMPARE(partitionValue(1, QStringLiteral("Chime")).toInt(), clicked);
    // A null also converts to 0, so the comparison above could not tell it from the 0 expected in
    // the row that starts from 1.
    QVERIFY(!partitionValue(1, QStringLiteral("Chime")).isNull());
}

// The Q_OBJECT class is declared in this .cpp file, so its moc output has to be included after the
// class.
QTEST_MAIN(tst_KorvelPartitionArming)
#include "tst_KorvelPartitionArming.moc"
