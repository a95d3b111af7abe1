/*
 * Checks the slot, made of partition, list and number, that the new-holiday dialog proposes, the
 * letters it offers for lists, and its refusal of a taken slot. init() empties the account's
 * holidays, so a test that needs taken slots stores them itself. open() hands over limits and
 * record set, then loads and shows the dialog; after add() a hidden dialog means the slot was
 * accepted, a visible one that it was refused.
 */
#include "Outputs2Fixture.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/pages/outputs/frmNewHoliday.h"

#include <QtTest>

using namespace Outputs2;

// The new-holiday dialog over a real account's holidays.
class tst_frmNewHoliday : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void proposalsInTurn();
    void listsAreLettersUpToZ_data();
    void listsAreLettersUpToZ();
    void takenSlotKeepsTheDialogOpen();
    void cancel();

private:
    void open(frmNewHoliday &dialog, int partitions, int lists, int holidays);

    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_frmNewHoliday::init()
{
    m_host = std::make_unique<PageHost>();
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Without this, holidays already in the account would shift the first proposal away from 1A1.
    replaceRows(m_host->source.Holiday(), m_host->source.accountId(), {});
}

void tst_frmNewHoliday::cleanup()
{
    m_boxes.reset();
    m_host.reset();
}

void tst_frmNewHoliday::open(frmNewHoliday &dialog, int partitions, int lists, int holidays)
{
    dialog.setMaxPartition(partitions);
    dialog.setMaxList(lists);
    dialog.setMaxHoliday(holidays);
    dialog.setHolidayRecordSet(m_host->source.Holiday());
    dialog.load();
    dialog.show();
}

void tst_frmNewHoliday::proposalsInTurn()
{
    // Two lists of three holidays: A1, B1, A2, B2, A3, B3, then partition 2.
    const QStringList expected { "1A1", "1B1", "1A2", "1B2", "1A3", "1B3", "2A1", "2B1" };
    QStringList proposed;
    RecordSet *rows = m_host->source.Holiday();
    // Every round uses a new dialog, so each proposal comes from a fresh load() over the rows
    // stored so far.
    for (int i = 0; i < expected.size(); ++i) {
        frmNewHoliday dialog;
        open(dialog, 2, 2, 3);
        // Packs the three values into one string: partition 1, list 2, holiday 3 becomes "1B3".
        proposed << QString::number(dialog.partitionEntry()->value())
                + frmNewHoliday::letter(dialog.listEntry()->value())
                + QString::number(dialog.holidayEntry()->value());
        dialog.add();
        QVERIFY(!dialog.isVisible());
        // Stores the accepted slot so that the next round finds it taken. Two lists of three
        // holidays give partition 1 six slots, so the seventh round has to move on to 2A1.
        rows->addNew();
        rows->setValue(QStringLiteral("AccountId"), m_host->source.accountId());
        rows->setValue(QStringLiteral("PartitionNumber"), dialog.partition());
        rows->setValue(QStringLiteral("ListNumber"), dialog.list());
        rows->setValue(QStringLiteral("HolidayNumber"), dialog.holiday());
        rows->setValue(QStringLiteral("Month"), 1);
        rows->setValue(QStringLiteral("Day"), 1);
    }
    QCOMPARE(proposed, expected);
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_frmNewHoliday::listsAreLettersUpToZ_data()
{
    QTest::addColumn<int>("lists");
    QTest::addColumn<int>("offered");
    QTest::newRow("two") << 2 << 2;
    // Thirty lists are allowed, but only the 26 that have a letter are offered.
    QTest::newRow("thirty") << 30 << 26;
    QTest::newRow("one") << 1 << 1;
}

void tst_frmNewHoliday::listsAreLettersUpToZ()
{
    QFETCH(int, lists);
    QFETCH(int, offered);
    frmNewHoliday dialog;
    open(dialog, 2, lists, 3);
    QCOMPARE(dialog.listEntry()->count(), offered);
    QCOMPARE(dialog.listEntry()->list(0), QStringLiteral("A"));
    // Rows count from 0 while list numbers count from 1: with 26 offered, row 25 shows 'A' + 25,
    // which is Z, and carries the number 26.
    QCOMPARE(dialog.listEntry()->list(offered - 1), QString(QChar(u'A' + offered - 1)));
    QCOMPARE(dialog.listEntry()->itemData(offered - 1), offered);
    // A list number past Z has no letter and yields a question mark.
    QCOMPARE(frmNewHoliday::letter(27), QStringLiteral("?"));
}

void tst_frmNewHoliday::takenSlotKeepsTheDialogOpen()
{
    // Takes holiday 3 of list 2 in partition 2; the message must name that list by its letter, B.
    replaceRows(m_host->source.Holiday(), m_host->source.accountId(),
        { { { "PartitionNumber", 2 }, { "ListNumber", 2 }, { "HolidayNumber", 3 }, { "Month", 1 },
            { "Day", 1 } } });
    frmNewHoliday dialog;
    open(dialog, 2, 2, 5);
    dialog.partitionEntry()->setValue(2);
    dialog.listEntry()->setValue(2);
    dialog.holidayEntry()->setValue(3);
    dialog.add();
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Holiday 3 is already programmed for list B, partition 2.") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Error"));
    QVERIFY(dialog.isVisible());
    // The refused dialog stays usable: changing just the number to 4 is enough for the next add()
    // to succeed.
    dialog.holidayEntry()->setValue(4);
    dialog.add();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.partition(), 2);
    QCOMPARE(dialog.list(), 2);
    QCOMPARE(dialog.holiday(), 4);
}

void tst_frmNewHoliday::cancel()
{
    frmNewHoliday dialog;
    open(dialog, 2, 2, 5);
    dialog.reject();
    QVERIFY(dialog.isCancelled());
}

QTEST_MAIN(tst_frmNewHoliday)
#include "tst_frmNewHoliday.moc"
