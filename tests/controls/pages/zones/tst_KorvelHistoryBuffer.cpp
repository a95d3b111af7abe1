/*
 * Checks the read-only event history page: how stored numbers become the partition, type and
 * description texts, and which field a header click sorts by. Two tests are driven by data tables,
 * one record or one column per row. Tests that need exact texts replace the history with a single
 * event before the page is shown, while the others use the rows the host already has. Sort tests
 * first set an unrelated sort, so the expected one can come only from the click.
 */
#include "ZoneHost.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/zones/KorvelHistoryBuffer.h"

#include <QtTest>

namespace
{
using Row = ZoneHost::Row;
// The positions of the page's columns, 0 to 7. The order must match the page, since the values are
// used directly as model columns.
enum Column { Number, Date, Time, Valid, Partition, GeneralType, SpecificType, Text };
} // namespace

class tst_KorvelHistoryBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void columns_data();
    void columns();
    void readOnlyAndAlwaysValid();
    void textHeaderSortsByEventNumber();
    void headerSortsByItsField_data();
    void headerSortsByItsField();
};

void tst_KorvelHistoryBuffer::columns_data()
{
    QTest::addColumn<Row>("event");
    QTest::addColumn<QString>("partition");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("specific");
    QTest::addColumn<QString>("text");
    // Fills one record from the numbers that affect the texts. 65535 as the sensor or user leaves
    // that part out of the description: with both set so and nothing else to tell, the text is
    // empty, as in the row "nothing".
    const auto event
        = [](int partition, int general, int specific, int source, int user, int misc, int flags) {
              return Row { { "EventNumber", 1 }, { "PartitionNumber", partition }, { "GeneralType", general },
                  { "SpecificType", specific }, { "SensorOrUnitNumber", source }, { "UserId", user },
                  { "Misc", misc }, { "StatusFlags", flags }, { "IsValid", true } };
          };
    // Partitions and schedules are shown one higher than stored: partition 0 appears as "1" and
    // Misc 4 as "Schedule #5".
    QTest::newRow("partition 0, schedule") << event(0, 13, 0, 65535, 65535, 4, 0) << "1"
                                           << "Partition Event"
                                           << "Schedule On"
                                           << "Schedule #5";
    // 255 is shown as "System" rather than 256. Misc holds two levels in one number: 35 is 2 * 16
    // + 3, so the text reads "From 2 to 3", followed by the user.
    QTest::newRow("system, arming change") << event(255, 13, 6, 65535, 3, 35, 0) << "System"
                                           << "Partition Event"
                                           << "Arming Level Change"
                                           << "From 2 to 3 User 3";
    // With flags 128 the sensor number is called a zone, and Misc 200 is given as the signal
    // strength. The two blanks between them belong to the text.
    QTest::newRow("zone test trip") << event(1, 14, 14, 5, 65535, 200, 128) << "2"
                                    << "Partition Test"
                                    << "Installer Zone Test Trip"
                                    << "Zone #5  Signal Strength = 200";
    // With flags 64 the text is just "Phone " with its trailing blank; sensor number 2 is not
    // mentioned.
    QTest::newRow("phone") << event(1, 15, 11, 2, 65535, 0, 64) << "2"
                           << "System Trouble"
                           << "Phone Line #1 Failure"
                           << "Phone ";
    QTest::newRow("nothing") << event(1, 1, 1, 65535, 65535, 0, 0) << "2"
                             << "Alarm"
                             << "Fire"
                             << "";
    // General type 0 has its own text and leaves the specific type empty. With flags 0 the sensor
    // number is called a unit.
    QTest::newRow("illegal type") << event(1, 0, 3, 7, 2, 0, 0) << "2"
                                  << "Illegal"
                                  << ""
                                  << "Unit #7 User 2";
    // Here the general type is known and only the pair is not, so the error text stands in the
    // specific column alone.
    QTest::newRow("unknown pair") << event(1, 18, 7, 65535, 65535, 0, 0) << "2"
                                  << "System Event"
                                  << "Error - general/specific type not recognized by downloader."
                                  << "";
}

void tst_KorvelHistoryBuffer::columns()
{
    QFETCH(Row, event);
    QFETCH(QString, partition);
    QFETCH(QString, general);
    QFETCH(QString, specific);
    QFETCH(QString, text);
    ZoneHost host;
    // Done before show(), so row 0 of the page is this event.
    host.replaceRows(host.source.HistoryBuffer(), { event });
    auto *page
        = qobject_cast<KorvelHistoryBuffer *>(host.show(QStringLiteral("KorvelActiveX.KorvelHistoryBuffer")));
    PageRowModel *m = page->model();
    QCOMPARE(m->index(0, Partition).data().toString(), partition);
    QCOMPARE(m->index(0, GeneralType).data().toString(), general);
    QCOMPARE(m->index(0, SpecificType).data().toString(), specific);
    QCOMPARE(m->index(0, Text).data().toString(), text);
    QCOMPARE(m->index(0, Valid).data().toString(), QStringLiteral("Yes"));
}

void tst_KorvelHistoryBuffer::readOnlyAndAlwaysValid()
{
    ZoneHost host;
    auto *page
        = qobject_cast<KorvelHistoryBuffer *>(host.show(QStringLiteral("KorvelActiveX.KorvelHistoryBuffer")));
    host.tab.show();
    PageRowModel *m = page->model();
    // Without a row the indexes below would be invalid, and the loop would pass without testing
    // anything.
    QVERIFY(m->rowCount() > 0);
    for (int column = 0; column < m->columnCount(); ++column) {
        QVERIFY(!(m->index(0, column).flags() & Qt::ItemIsEditable));
        // Missing edit flags only stop the view; the model itself has to refuse a value set from
        // code.
        QVERIFY(!m->setData(m->index(0, column), 1));
    }
    QVERIFY(page->isValid());
    // Showing the page and asking isValid() must not mark the history as changed, or a later save
    // would write it.
    QVERIFY(host.rowsUnmodified());
}

void tst_KorvelHistoryBuffer::textHeaderSortsByEventNumber()
{
    ZoneHost host;
    auto *page
        = qobject_cast<KorvelHistoryBuffer *>(host.show(QStringLiteral("KorvelActiveX.KorvelHistoryBuffer")));
    RecordSet *rows = page->model()->recordSet();
    rows->setSort(QStringLiteral("Misc ASC"));
    // The description is put together from several fields and has none to sort by, so the event
    // number takes its place.
    page->grid()->sortByHeader(Text);
    QCOMPARE(rows->sort(), QStringLiteral("EventNumber ASC"));
    page->grid()->sortByHeader(Text);
    QCOMPARE(rows->sort(), QStringLiteral("EventNumber DESC"));
}

void tst_KorvelHistoryBuffer::headerSortsByItsField_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");
    // The casts give the data the type int declared for the column; Qt Test checks that the two
    // agree.
    QTest::newRow("Number") << int(Number) << "EventNumber";
    QTest::newRow("Date") << int(Date) << "Date";
    QTest::newRow("Valid") << int(Valid) << "IsValid";
    QTest::newRow("General type") << int(GeneralType) << "GeneralType";
    // The records do hold a PartitionNumber, yet this header sorts by the event number. A change
    // that gives the column a field would show up here.
    QTest::newRow("Partition (no field of its own)") << int(Partition) << "EventNumber";
}

// A header click sorts by the field the column shows, its own text shown
// as it may be ("Yes"/"No" for IsValid); a column without a field by the
// event number.
void tst_KorvelHistoryBuffer::headerSortsByItsField()
{
    QFETCH(int, column);
    QFETCH(QString, field);
    ZoneHost host;
    auto *page
        = qobject_cast<KorvelHistoryBuffer *>(host.show(QStringLiteral("KorvelActiveX.KorvelHistoryBuffer")));
    RecordSet *rows = page->model()->recordSet();
    rows->setSort(QStringLiteral("Misc ASC"));
    page->grid()->sortByHeader(column);
    QCOMPARE(rows->sort(), field + QStringLiteral(" ASC"));
    // The second click on the same header keeps the field and reverses the direction.
    page->grid()->sortByHeader(column);
    QCOMPARE(rows->sort(), field + QStringLiteral(" DESC"));
}

QTEST_MAIN(tst_KorvelHistoryBuffer)
#include "tst_KorvelHistoryBuffer.moc"
