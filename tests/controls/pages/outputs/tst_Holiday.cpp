/*
 * Opens the holiday page on a test account and checks its texts, adding, deleting, sorting, date
 * warnings and calendar. Many tests call show(), replace the account's holidays and then set the
 * data source again, so that the page binds to the new rows. After that they act through the
 * page's buttons, grid or model and read the result from the holiday record set. A dialog or popup
 * blocks the call that opens it, so the code that answers it is queued beforehand, as are the
 * answers to message boxes.
 */
#include "Outputs2Fixture.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/outputs/Holiday.h"
#include "controls/pages/outputs/HolidayCalendar.h"
#include "controls/pages/outputs/SlotProposal.h"
#include "controls/pages/outputs/frmNewHoliday.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

using namespace Outputs2;

// The holiday page over a real account.
class tst_Holiday : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void limitsAreBoundLoadOnly();
    void listAndMonthTexts();
    void newHolidayIsTheFirstOfJanuary();
    void eightiethHolidayDisablesAdd();
    void dayAndMonthWarnings_data();
    void dayAndMonthWarnings();
    void dayOutsideOneToThirtyOneRefused_data();
    void dayOutsideOneToThirtyOneRefused();
    void nextOccurrence_data();
    void nextOccurrence();
    void calendarWritesMonthAndDay();
    void calendarClosedWithoutAChoice();
    void deleteQuestions();
    void monthSortsAscendingThenDescending();
    void isValidCommitsTheNotes();
    void savedHolidayReadsBack();
    void look();

private:
    Holiday *show(const AccountFixture::Limits &limits = AccountFixture::typical());
    // Holidays as partition, list, number, month, day.
    void setHolidays(const QList<QList<int>> &rows);

    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

// Runs after each test function and each data row, so no test sees the rows or queued answers of
// another.
void tst_Holiday::cleanup()
{
    m_boxes.reset();
    m_host.reset();
}

// The limits decide how many holidays the account starts with and how many the page allows. The
// message boxes are in place before the page is made.
Holiday *tst_Holiday::show(const AccountFixture::Limits &limits)
{
    m_host = std::make_unique<PageHost>(limits);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    auto *page = qobject_cast<Holiday *>(m_host->show(QStringLiteral("KorvelActiveX.Holiday")));
    m_host->tab.resize(900, 600);
    m_host->tab.show();
    return page;
}

// Each inner list needs five numbers, as they are read by position without a check. The rows the
// page was bound to are deleted, so callers set the data source again afterwards.
void tst_Holiday::setHolidays(const QList<QList<int>> &rows)
{
    QList<QVariantMap> maps;
    for (const QList<int> &r : rows)
        maps << QVariantMap { { "PartitionNumber", r[0] }, { "ListNumber", r[1] }, { "HolidayNumber", r[2] },
            { "Month", r[3] }, { "Day", r[4] } };
    replaceRows(m_host->source.Holiday(), m_host->source.accountId(), maps);
}

void tst_Holiday::limitsAreBoundLoadOnly()
{
    Holiday *page = show();
    QVERIFY(page);
    // The page gets these from the account through its bound properties; the test sets none of
    // them itself.
    QCOMPARE(page->partitionCountMax(), 2);
    QCOMPARE(page->listCountMax(), 2);
    QCOMPARE(page->holidayCountMax(), 2);
    // Load-only means the binding is marked as one that fills the property and does not write it
    // back.
    for (const char *limit : { "PartitionCountMax", "ListCountMax", "HolidayCountMax" })
        QVERIFY(m_host->system.isLoadOnly(page, QLatin1String(limit)));
}

void tst_Holiday::listAndMonthTexts()
{
    Holiday *page = show();
    // Lists 1 and 2 are shown as the letters A and B, and list 3 as its number.
    setHolidays({ { 1, 1, 1, 1, 5 }, { 1, 2, 1, 9, 5 }, { 1, 3, 1, 12, 5 } });
    page->setDataSource(&m_host->source);
    PageRowModel *model = page->model();
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("A"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("B"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("3"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("JAN"));
    // The text for month 9 is SPT, not SEP.
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("SPT"));
    QCOMPARE(model->index(2, 3).data().toString(), QStringLiteral("DEC"));
    // The columns before the month say which holiday the row is, so they cannot be typed over.
    for (int column = 0; column < 3; ++column)
        QVERIFY(!(model->flags(model->index(0, column)) & Qt::ItemIsEditable));
}

// Adds a holiday by accepting the dialog's proposal unchanged, then checks that cancelling adds
// nothing.
void tst_Holiday::newHolidayIsTheFirstOfJanuary()
{
    Holiday *page = show();
    setHolidays({ { 1, 1, 1, 5, 5 } });
    page->setDataSource(&m_host->source);
    // Queued before the click, because click() returns only when the dialog has closed.
    whenModal<frmNewHoliday>([](frmNewHoliday *dialog) { dialog->add(); });
    page->addButton()->click();
    RecordSet *rows = m_host->source.Holiday();
    QCOMPARE(rows->recordCount(), 2);
    QCOMPARE(rows->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    // With partition 1, list 1, holiday 1 taken, the proposal is holiday 1 of list 2: the list
    // moves on before the holiday number does.
    QCOMPARE(rows->value(QStringLiteral("ListNumber")).toInt(), 2);
    QCOMPARE(rows->value(QStringLiteral("HolidayNumber")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("Month")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("Day")).toInt(), 1);
    // The record set stands on the new row after the add; its bookmark leads to the row in the
    // grid.
    const int row = page->model()->rowOf(rows->bookmark());
    QCOMPARE(page->model()->index(row, 3).data().toString(), QStringLiteral("JAN"));

    whenModal<frmNewHoliday>([](frmNewHoliday *dialog) { dialog->cancel(); });
    page->addButton()->click();
    QCOMPARE(rows->recordCount(), 2);
}

// The Add button goes by the number of rows: off at 80, on again at 79, off again after the next
// add.
void tst_Holiday::eightiethHolidayDisablesAdd()
{
    AccountFixture::Limits limits;
    limits.holidayLists = 2;
    limits.holidaysPerList = 20;
    Holiday *page = show(limits);
    // Two lists of 20 holidays are 40 for a partition, so two partitions give 80.
    QCOMPARE(m_host->source.Holiday()->recordCount(), 80);
    QVERIFY(!page->addButton()->isEnabled());
    selectRows(page->grid(), { 10 });
    // The answer is queued before the button asks its question.
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteButton()->click();
    QCOMPARE(m_host->source.Holiday()->recordCount(), 79);
    QVERIFY(page->addButton()->isEnabled());
    whenModal<frmNewHoliday>([](frmNewHoliday *dialog) { dialog->add(); });
    page->addButton()->click();
    QCOMPARE(m_host->source.Holiday()->recordCount(), 80);
    QVERIFY(!page->addButton()->isEnabled());
}

// Each row gives the date after the edit and the cell edited last. A warning is due only when that
// date's day is past the end of its month.
void tst_Holiday::dayAndMonthWarnings_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("edited"); // the cell the operator changes
    QTest::addColumn<int>("warnedDay"); // 0: no warning
    QTest::newRow("31 April") << 4 << 31 << "Day" << 31;
    QTest::newRow("30 February") << 2 << 30 << "Day" << 30;
    // February is given 29 days, so 29 passes without a warning and 30 does not.
    QTest::newRow("29 February") << 2 << 29 << "Day" << 0;
    QTest::newRow("31 January") << 1 << 31 << "Day" << 0;
    QTest::newRow("30 June") << 6 << 30 << "Day" << 0;
    // The same check has to run when the month changes under a day that was fine before.
    QTest::newRow("31 then November") << 11 << 31 << "Month" << 31;
    QTest::newRow("30 then February") << 2 << 30 << "Month" << 30;
    QTest::newRow("29 then February") << 2 << 29 << "Month" << 0;
    QTest::newRow("31 then December") << 12 << 31 << "Month" << 0;
}

void tst_Holiday::dayAndMonthWarnings()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, edited);
    QFETCH(int, warnedDay);
    Holiday *page = show();
    // The cell not yet edited holds its final value and the edited one starts at 1. "31 April"
    // starts as 1 April and gets day 31; "31 then November" starts as 31 January and gets month
    // 11.
    setHolidays({ { 1, 1, 1, edited == QLatin1String("Day") ? month : 1,
        edited == QLatin1String("Day") ? 1 : day } });
    page->setDataSource(&m_host->source);
    PageRowModel *model = page->model();
    const int column = model->columnIndex(edited);
    // The day goes in as typed text would, through the edit role. The month goes in as its stored
    // number, because the cell shows a text such as JAN.
    QVERIFY(model->setData(model->index(0, column), edited == QLatin1String("Day") ? day : month,
        edited == QLatin1String("Day") ? Qt::EditRole : int(RecordSetModel::StoredValueRole)));
    // The note comes once the edit has been taken, never from inside it.
    QVERIFY(m_boxes->texts().isEmpty());
    // Delivers the queued calls now, for any receiver. The warning is posted as such a call, so
    // without this line it would not have appeared yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (warnedDay == 0) {
        QVERIFY(m_boxes->texts().isEmpty());
    } else {
        QCOMPARE(m_boxes->texts(),
            QStringList { QStringLiteral("The programmed month does not have %1 days.").arg(warnedDay) });
        QCOMPARE(m_boxes->last().title, QStringLiteral("Note"));
        QCOMPARE(MessageBoxService::iconOf(m_boxes->last().style), MessageBoxService::Exclamation);
    }
    // The values stay as entered.
    page->grid()->commitPendingEdit();
    // The warning is only a note: even 31 April is stored once the edit is committed.
    RecordSet *rows = m_host->source.Holiday();
    rows->moveFirst();
    QCOMPARE(rows->value(QStringLiteral("Month")).toInt(), month);
    QCOMPARE(rows->value(QStringLiteral("Day")).toInt(), day);
}

void tst_Holiday::dayOutsideOneToThirtyOneRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("32") << "32";
    QTest::newRow("0") << "0";
    QTest::newRow("letters") << "x";
}

// Unlike a day too high for its month, a day outside 1 to 31 is turned down inside setData(), with
// its message given at once.
void tst_Holiday::dayOutsideOneToThirtyOneRefused()
{
    QFETCH(QString, typed);
    Holiday *page = show();
    setHolidays({ { 1, 1, 1, 3, 7 } });
    page->setDataSource(&m_host->source);
    PageRowModel *model = page->model();
    QVERIFY(!model->setData(model->index(0, model->columnIndex(QStringLiteral("Day"))), typed));
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("The day must be a number from 1 to 31.") });
    // There must be nothing left to commit: the stored day is still 7.
    page->grid()->commitPendingEdit();
    RecordSet *rows = m_host->source.Holiday();
    rows->moveFirst();
    QCOMPARE(rows->value(QStringLiteral("Day")).toInt(), 7);
}

// Covers both sides of the current month, a holiday that falls on today, and days the month does
// not have.
void tst_Holiday::nextOccurrence_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("March seen in June: next year") << QDate(2026, 6, 10) << 3 << 17 << QDate(2027, 3, 17);
    QTest::newRow("August seen in June: this year") << QDate(2026, 6, 10) << 8 << 1 << QDate(2026, 8, 1);
    // A holiday on today's own date counts as past and is shown a year later.
    QTest::newRow("this month: next year") << QDate(2026, 6, 30) << 6 << 30 << QDate(2027, 6, 30);
    // A day past the end of the month becomes its last day: 2026 is no leap year, so 29 February
    // gives the 28th.
    QTest::newRow("29 February of a common year") << QDate(2026, 1, 5) << 2 << 29 << QDate(2026, 2, 28);
    QTest::newRow("31 April") << QDate(2026, 1, 5) << 4 << 31 << QDate(2026, 4, 30);
}

// Today is passed in, so the results do not depend on the date of the test run.
void tst_Holiday::nextOccurrence()
{
    QFETCH(QDate, today);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QDate, shown);
    QCOMPARE(HolidayCalendar::nextOccurrence(month, day, today), shown);
}

void tst_Holiday::calendarWritesMonthAndDay()
{
    Holiday *page = show();
    setHolidays({ { 1, 1, 1, 3, 17 } });
    page->setDataSource(&m_host->source);
    // Fixes today for the page. Seen from 10 June 2026, 17 March is over, so the calendar has to
    // open on 17 March 2027.
    page->setToday(QDate(2026, 6, 10));
    QDate opened;
    // Runs inside the event loop of the open popup, which openCalendar() waits for.
    QTimer::singleShot(0, [&opened] {
        auto *calendar = qobject_cast<HolidayCalendar *>(QApplication::activePopupWidget());
        // A failing QVERIFY leaves only this function, not the test; opened then stays an invalid
        // date and fails the comparison below.
        QVERIFY(calendar);
        opened = calendar->date();
        Q_EMIT calendar->calendar()->clicked(QDate(2027, 4, 30));
    });
    // Returns the chosen month as the new value for the cell. Only month and day count; the year
    // of the clicked date is dropped.
    const std::optional<int> month = page->openCalendar(0);
    QCOMPARE(opened, QDate(2027, 3, 17));
    QCOMPARE(month, std::optional<int>(4));
    // Through the cell's editor, as the operator's click does.
    QTimer::singleShot(0, [] {
        auto *calendar = qobject_cast<HolidayCalendar *>(QApplication::activePopupWidget());
        QVERIFY(calendar);
        Q_EMIT calendar->calendar()->clicked(QDate(2026, 11, 30));
    });
    const QModelIndex cell = page->model()->index(0, page->model()->columnIndex(QStringLiteral("Month")));
    page->grid()->setCurrentIndex(cell);
    page->grid()->edit(cell);
    // The choice is held as a pending edit until this writes month and day to the record set.
    page->grid()->commitPendingEdit();
    RecordSet *rows = m_host->source.Holiday();
    rows->moveFirst();
    QCOMPARE(rows->value(QStringLiteral("Month")).toInt(), 11);
    // 30 November exists, so no warning may come. Had only the month been written, the day would
    // still be 17.
    QCOMPARE(rows->value(QStringLiteral("Day")).toInt(), 30);
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_Holiday::calendarClosedWithoutAChoice()
{
    Holiday *page = show();
    setHolidays({ { 1, 1, 1, 3, 17 } });
    page->setDataSource(&m_host->source);
    QTimer::singleShot(0, [] {
        if (auto *calendar = qobject_cast<HolidayCalendar *>(QApplication::activePopupWidget()))
            calendar->reject();
    });
    // Closing the calendar gives no value, which is different from choosing the same month again,
    // and leaves no edit behind.
    QCOMPARE(page->openCalendar(0), std::nullopt);
    QVERIFY(!page->model()->hasPendingEdit());
}

// Goes from no selected row to one and then several; the question names the holiday only when one
// is selected.
void tst_Holiday::deleteQuestions()
{
    Holiday *page = show();
    setHolidays({ { 1, 1, 1, 1, 1 }, { 1, 27, 2, 1, 1 }, { 2, 2, 1, 1, 1 } });
    page->setDataSource(&m_host->source);
    page->grid()->clearSelection();
    page->deleteButton()->click();
    QVERIFY(m_boxes->texts().isEmpty());
    selectRows(page->grid(), { 1 });
    m_boxes->queueAnswer(MessageBoxService::No);
    page->deleteButton()->click();
    // List 27 is past the 26 letters, so the question shows a question mark in its place.
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete Partition 1, List ?, Holiday 2?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Delete holiday"));
    QCOMPARE(m_host->source.Holiday()->recordCount(), 3);
    selectRows(page->grid(), { 2 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete Partition 2, List B, Holiday 1?"));
    QCOMPARE(m_host->source.Holiday()->recordCount(), 2);
    // Two rows are left after the last delete, so these are both of them, selected in reverse
    // order.
    selectRows(page->grid(), { 1, 0 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete all of the selected holidays?"));
    QCOMPARE(m_host->source.Holiday()->recordCount(), 0);
    // With no row left there is nothing to delete, while adding stays possible.
    QVERIFY(!page->deleteButton()->isEnabled());
    QVERIFY(page->addButton()->isEnabled());
}

// Months 5, 2 and 9 come out as 2, 5, 9 and then 9, 5, 2, so the first row shows FEB and then SPT.
void tst_Holiday::monthSortsAscendingThenDescending()
{
    Holiday *page = show();
    setHolidays({ { 1, 1, 1, 5, 1 }, { 1, 1, 2, 2, 1 }, { 1, 2, 1, 9, 1 } });
    page->setDataSource(&m_host->source);
    const int month = page->model()->columnIndex(QStringLiteral("Month"));
    Q_EMIT page->grid()->horizontalHeader()->sectionClicked(month);
    QCOMPARE(m_host->source.Holiday()->sort(), QStringLiteral("Month ASC"));
    QCOMPARE(page->model()->index(0, month).data().toString(), QStringLiteral("FEB"));
    Q_EMIT page->grid()->horizontalHeader()->sectionClicked(month);
    QCOMPARE(m_host->source.Holiday()->sort(), QStringLiteral("Month DESC"));
    QCOMPARE(page->model()->index(0, month).data().toString(), QStringLiteral("SPT"));
}

void tst_Holiday::isValidCommitsTheNotes()
{
    Holiday *page = show();
    page->model()->setCurrentRow(0);
    const int notes = page->model()->columnIndex(QStringLiteral("Notes"));
    // A value set in the model stays pending. No row change follows, so isValid() alone has to
    // commit it.
    QVERIFY(page->model()->setData(page->model()->index(0, notes), QStringLiteral("Founders' day")));
    QVERIFY(page->isValid());
    RecordSet *rows = m_host->source.Holiday();
    rows->moveFirst();
    QCOMPARE(rows->value(QStringLiteral("Notes")).toString(), QStringLiteral("Founders' day"));
}

void tst_Holiday::look()
{
    Holiday *page = show();
    m_host->tab.resize(980, 560);
    const QList<QWidget *> chain = tabChain(page->grid());
    // Both buttons must be reachable from the grid with Tab.
    QVERIFY(chain.contains(page->addButton()));
    QVERIFY(chain.contains(page->deleteButton()));
    saveLook(&m_host->tab, QStringLiteral("Holiday"));
    frmNewHoliday dialog;
    dialog.setMaxPartition(2);
    dialog.setMaxList(2);
    // The dialog is used here without the page, so the test hands it the limits and the holidays
    // before load().
    dialog.setMaxHoliday(5);
    dialog.setHolidayRecordSet(m_host->source.Holiday());
    dialog.load();
    dialog.show();
    saveLook(&dialog, QStringLiteral("frmNewHoliday"));
    HolidayCalendar calendar;
    calendar.setDate(QDate(2027, 3, 17));
    calendar.show();
    saveLook(&calendar, QStringLiteral("HolidayCalendar"));
    calendar.hide();
}

void tst_Holiday::savedHolidayReadsBack()
{
    Holiday *page = show();
    // An empty list deletes the account's holidays and adds none, so the dialog proposes partition
    // 1, list 1, holiday 1.
    replaceRows(m_host->source.Holiday(), m_host->source.accountId(), {});
    page->setDataSource(&m_host->source);
    whenModal<frmNewHoliday>([](frmNewHoliday *dialog) { dialog->add(); });
    page->addButton()->click();
    QVERIFY(page->model()->setData(
        page->model()->index(0, page->model()->columnIndex(QStringLiteral("Day"))), QStringLiteral("25")));
    // Commits the typed day. It has to come before Update(), or the day would still be pending
    // when the rows are saved.
    QVERIFY(page->isValid());
    m_host->source.Update();
    // A separate data source reads the account afresh, so a value kept only in memory would be
    // missed here.
    KorvelDataSource reread;
    reread.setConnection(m_host->db.connection());
    reread.setAccountNumber(PageHost::Number);
    RecordSet *rows = reread.Holiday();
    QCOMPARE(rows->recordCount(), 1);
    rows->moveFirst();
    QCOMPARE(rows->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("ListNumber")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("HolidayNumber")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("Month")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("Day")).toInt(), 25);
}

QTEST_MAIN(tst_Holiday)
#include "tst_Holiday.moc"
