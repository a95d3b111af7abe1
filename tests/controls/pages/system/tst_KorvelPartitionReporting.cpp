/*
 * Checks that partition columns seeded in the test database appear correctly on the reporting
 * page, and that loading and editing bring the record set to the expected values. A test seeds
 * with setColumn(), calls show() to open the editor on the page, and then compares fields with
 * partitionOne(). Seeding comes before show(), so the page loads the prepared values. The fixture
 * in m_f is the shared state and is rebuilt for each data row.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/system/KorvelPartitionReporting.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/NullableTimeEdit.h"

#include <QTest>

// The partition reporting page in the account editor.
class tst_KorvelPartitionReporting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void verifyReportsLocal_data();
    void verifyReportsLocal();
    void latchKeyTime_data();
    void latchKeyTime();
    void delaysAreClamped_data();
    void delaysAreClamped();

private:
    ProgrammingPage *show();
    QVariant partitionOne(const QString &column);
    std::unique_ptr<EditorFixture> m_f;
};

void tst_KorvelPartitionReporting::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QString());
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
}

void tst_KorvelPartitionReporting::cleanup()
{
    // Qt Test calls cleanup() even after a failed check has returned early from the test, so the
    // fixture is torn down here and not at the end of the tests.
    m_f.reset();
}

ProgrammingPage *tst_KorvelPartitionReporting::show()
{
    // QVERIFY returns without a value and so cannot stand in a function returning a pointer. A
    // failed open is passed on as nullptr, which callers must check before using the page.
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPartitionReporting>(QStringLiteral("PartitionReporting"));
}

QVariant tst_KorvelPartitionReporting::partitionOne(const QString &column)
{
    // A clone is moved to its first record, so this helper does not itself reposition the record
    // set the editor works on. The result stands for partition 1 as long as that partition comes
    // first.
    const auto rows = m_f->editor()->dataSource()->Partition()->clone();
    rows->moveFirst();
    return rows->value(column);
}

void tst_KorvelPartitionReporting::verifyReportsLocal_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("-1") << -1 << true;
    QTest::newRow("0") << 0 << false;
}

void tst_KorvelPartitionReporting::verifyReportsLocal()
{
    QFETCH(int, stored);
    QFETCH(bool, ticked);
    m_f->setColumn(
        QStringLiteral("tblPartition"), QStringLiteral("LocalVerificationClosingReport"), stored, 1);
    ProgrammingPage *page = show();
    QVERIFY(page);
    // Nothing has been edited yet, so the next two checks cover loading alone. The row "1" seeds 1
    // yet expects -1 in the record set, which means the load itself brings a ticked value to -1.
    QCOMPARE(page->fieldValue(QStringLiteral("VerifyReportsLocal")).toBool(), ticked);
    // Read back as -1 when ticked, 0 when clear.
    QCOMPARE(partitionOne(QStringLiteral("LocalVerificationClosingReport")).toInt(), ticked ? -1 : 0);
    // The opposite state is picked so that a change takes place in each row: a stored 0 is ticked
    // and must become -1, and a stored -1 is cleared and must become 0.
    EditorFixture::pick(page->fieldControl(QStringLiteral("VerifyReportsLocal")), !ticked);
    QCOMPARE(partitionOne(QStringLiteral("LocalVerificationClosingReport")).toInt(), ticked ? 0 : -1);
}

void tst_KorvelPartitionReporting::latchKeyTime_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<QVariant>("expected");
    // A null variant that still carries the QDateTime type, so it serves both as a null to store
    // and as the expected null.
    const QVariant none(QMetaType(QMetaType::QDateTime));
    const QDateTime half(QDate(1899, 12, 30), QTime(7, 30));
    QTest::newRow("empty stays empty") << none << QString() << none;
    QTest::newRow("a time stays") << QVariant(half) << QString() << QVariant(half);
    QTest::newRow("typed evening") << none << QStringLiteral("7:45 PM")
                                   << QVariant(QDateTime(QDate(1899, 12, 30), QTime(19, 45)));
}

void tst_KorvelPartitionReporting::latchKeyTime()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("LatchKeyTime"), stored, 1);
    ProgrammingPage *page = show();
    QVERIFY(page);
    QWidget *time = page->fieldControl(QStringLiteral("LatchKeyTime"));
    // With nothing typed the control is left alone, so those rows show that merely loading the
    // page neither fills an empty time nor drops a stored one.
    if (!typed.isEmpty()) {
        EditorFixture::typeInto(time, typed);
        EditorFixture::leave(time);
    }
    const QVariant row = partitionOne(QStringLiteral("LatchKeyTime"));
    // Nullness is compared first and by itself, because a null has no valid time to compare. The
    // date part is left out of the later comparison: "7:45 PM" has to give 19:45, on whatever day.
    QCOMPARE(row.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(row.toDateTime().time(), expected.toDateTime().time());
    // After the save the column is read from the table and not from the editor, so an empty time
    // must also reach the database as null.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    const QVariant saved = m_f->column(QStringLiteral("tblPartition"), QStringLiteral("LatchKeyTime"), 1);
    QCOMPARE(saved.isNull(), expected.isNull());
}

void tst_KorvelPartitionReporting::delaysAreClamped_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // The lower limits differ: a fire delay of 0 stays 0, while a standard delay of 0 is raised to
    // 1. The other rows go one past an upper limit, 16 down to 15 and 121 down to 120.
    QTest::newRow("fire 0") << QStringLiteral("FireAlarmReportDelay") << QStringLiteral("FireAlarm2CommDelay")
                            << 0 << 0;
    QTest::newRow("fire 16") << QStringLiteral("FireAlarmReportDelay")
                             << QStringLiteral("FireAlarm2CommDelay") << 16 << 15;
    QTest::newRow("standard 0") << QStringLiteral("StandardAlarmReportDelay")
                                << QStringLiteral("StandardAlarm2CommDelay") << 0 << 1;
    QTest::newRow("panic 121") << QStringLiteral("PanicAlarmReportDelay")
                               << QStringLiteral("PanicAlarm2CommDelay") << 121 << 120;
}

void tst_KorvelPartitionReporting::delaysAreClamped()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(int, stored);
    QFETCH(int, shown);
    m_f->setColumn(QStringLiteral("tblPartition"), column, stored, 1);
    ProgrammingPage *page = show();
    QVERIFY(page);
    QCOMPARE(page->fieldValue(property).toInt(), shown);
    // No input was made, so the clamped value got into the record set through loading, not just
    // into the display.
    QCOMPARE(partitionOne(column).toInt(), shown);
}

QTEST_MAIN(tst_KorvelPartitionReporting)
#include "tst_KorvelPartitionReporting.moc"
