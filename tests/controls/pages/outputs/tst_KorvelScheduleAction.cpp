/*
 * Runs the schedule and action page against a real account and checks what reaches the record
 * sets, the grids and the message boxes. Each test builds a new page through show(), and many then
 * replace the rows of a record set and bind the page again with setDataSource(). The tests act
 * through buttons, grid models, header signals and cell editors, and read the result back from the
 * record sets. Answers to questions and callbacks for modal dialogs must be set up before the
 * click that opens them, because the click waits for them. The saving tests commit with isValid(),
 * call Update() and then read the data again.
 */
#include "Outputs2Fixture.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/outputs/KorvelScheduleAction.h"
#include "controls/pages/outputs/SlotProposal.h"
#include "controls/pages/outputs/frmNewAction.h"
#include "controls/pages/outputs/frmNewSchedule.h"
#include "platform/ui/NullableTimeEdit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QtTest>

using namespace Outputs2;

// The schedule and action page over a real account.
class tst_KorvelScheduleAction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void limitsAreBoundLoadOnly();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs
    // that test once per row. The two names must stay in step, and the columns fetched must match
    // those added.
    void daylightColumnByRevision_data();
    void daylightColumnByRevision();
    void newScheduleDefaults();
    void eightiethScheduleDisablesAdd();
    void deletingAScheduleKeepsTheActionsFlags();
    void deleteQuestions();
    void deleteWithoutASelectedRowDoesNothing_data();
    void deleteWithoutASelectedRowDoesNothing();
    void weekdayNoteOnAOneTimeSchedule();
    void openCloseIsATick_data();
    void openCloseIsATick();
    void computedActionColumns();
    void accessCodeActionWithoutCode();
    void largeAccessCodeNumberKept();
    void headerClicks();
    void isValidCommitsBothGrids();
    void emptyTimeStaysEmptyAndSavedScheduleReadsBack();
    void timeCellTypedOrPicked_data();
    void timeCellTypedOrPicked();
    void look();

private:
    // The defaults give two partitions with two schedules each, so four schedule rows, on a panel
    // of revision 6. Tests that count rows rely on these numbers.
    KorvelScheduleAction *show(
        const AccountFixture::Limits &limits = AccountFixture::typical(), int revision = 6);

    // The page lives inside the host, so the pointer returned by show() is good only until the
    // host is reset. Members are destroyed in reverse order, which takes the message boxes down
    // before the host.
    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

// Qt Test calls this after every test function and after every data row, so no page, account or
// queued answer carries over to the next one.
void tst_KorvelScheduleAction::cleanup()
{
    m_boxes.reset();
    m_host.reset();
}

KorvelScheduleAction *tst_KorvelScheduleAction::show(const AccountFixture::Limits &limits, int revision)
{
    m_host = std::make_unique<PageHost>(limits);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // The revision has to be in the customer record before the page is created below, since the
    // tests look at the daylight column and the default code count without binding the page again.
    m_host->source.Customer()->setValue(QStringLiteral("PanelRevision"), revision);
    // The page is made from its registered name, and the cast gives null if that name yields
    // nothing or a page of another class.
    auto *page = qobject_cast<KorvelScheduleAction *>(
        m_host->show(QStringLiteral("KorvelActiveX.KorvelScheduleAction")));
    // The tab is given a real size and shown, because the tests open cell editors, move the focus
    // and send keys, which need visible widgets.
    m_host->tab.resize(1000, 700);
    m_host->tab.show();
    return page;
}

void tst_KorvelScheduleAction::limitsAreBoundLoadOnly()
{
    KorvelScheduleAction *page = show();
    QVERIFY(page);
    QCOMPARE(page->partitionCountMax(), 2);
    QCOMPARE(page->scheduleCountMax(), 2);
    // Besides having the right values, both limits must be registered as load-only properties: the
    // page takes them from the account when it loads.
    QVERIFY(m_host->system.isLoadOnly(page, QStringLiteral("PartitionCountMax")));
    QVERIFY(m_host->system.isLoadOnly(page, QStringLiteral("ScheduleCountMax")));
    // Two partitions of a revision 1.6 panel: codes from 4 on take actions.
    QCOMPARE(page->defaultCodeCount(), 4);
}

void tst_KorvelScheduleAction::daylightColumnByRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("shown");
    // The two rows sit on either side of the boundary: revision 5 hides the column and revision 6
    // shows it.
    QTest::newRow("1.5") << 5 << false;
    QTest::newRow("1.6") << 6 << true;
}

void tst_KorvelScheduleAction::daylightColumnByRevision()
{
    QFETCH(int, revision);
    QFETCH(bool, shown);
    KorvelScheduleAction *page = show(AccountFixture::typical(), revision);
    const int column = columnOf(page->scheduleGrid(), QStringLiteral("Daylight type"));
    // The column exists in the model at both revisions and is merely hidden at the lower one, so
    // the lookup by header text must succeed in both rows.
    QVERIFY(column >= 0);
    QCOMPARE(!page->scheduleGrid()->isColumnHidden(column), shown);
    // With the same two partitions the count drops from 4 to 3 at revision 5, so the code count
    // follows the same boundary as the column.
    QCOMPARE(page->defaultCodeCount(), revision > 5 ? 4 : 3);
    const QList<GridValueItem> types = KorvelScheduleAction::daylightTypes();
    // The list holds nine North entries followed by nine South ones, so position 9 is the first
    // South entry. A position is not the stored value: position 1 stores 2 and position 9 stores
    // 1. Code that saved the list index would write the wrong type.
    QCOMPARE(types.size(), 18);
    QCOMPARE(types.first().text, QStringLiteral("none/none North"));
    QCOMPARE(types.at(1).value.toInt(), 2);
    QCOMPARE(types.at(1).text, QStringLiteral("sunset/sunrise North"));
    QCOMPARE(types.at(9).value.toInt(), 1);
    QCOMPARE(types.at(9).text, QStringLiteral("none/none South"));
    QCOMPARE(types.last().text, QStringLiteral("sunrise/sunrise South"));
}

void tst_KorvelScheduleAction::newScheduleDefaults()
{
    AccountFixture::Limits limits;
    // Room for three schedules per partition, while only 1 and 2 of partition 1 are put in below,
    // leaves 3 as the next number for the dialog to propose.
    limits.schedules = 3;
    KorvelScheduleAction *page = show(limits);
    replaceRows(m_host->source.Schedule(), m_host->source.accountId(),
        { { { "PartitionNumber", 1 }, { "ScheduleNumber", 1 } },
            { { "PartitionNumber", 1 }, { "ScheduleNumber", 2 } } });
    // The rows were replaced after the page was shown, so it is bound again to make the grid and
    // the buttons follow the new contents.
    page->setDataSource(&m_host->source);
    // The callback accepts the dialog with the values it proposes. It is registered first because
    // the click does not return until the dialog has closed.
    whenModal<frmNewSchedule>([](frmNewSchedule *dialog) { dialog->add(); });
    page->addScheduleButton()->click();
    // The added schedule is left as the current row, so its fields can be read straight away
    // without moving in the record set.
    RecordSet *rows = m_host->source.Schedule();
    QCOMPARE(rows->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("ScheduleNumber")).toInt(), 3);
    QCOMPARE(rows->value(QStringLiteral("Duration")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("ArmingType")).toInt(), 0);
    // A new schedule starts with its flags written as zero, while its two times are left null. An
    // empty time must stay distinct from midnight.
    for (const char *field : { "ActiveMonday", "ActiveSunday", "NormalSchedule", "HolidayASchedule",
             "HolidayBSchedule", "TemporarySchedule", "OpenCloseSchedule" })
        QCOMPARE(rows->value(QLatin1String(field)).toInt(), 0);
    QVERIFY(rows->value(QStringLiteral("OnTime")).isNull());
    QVERIFY(rows->value(QStringLiteral("OffTime")).isNull());
    // The grid row is found through the bookmark, so the test does not depend on where the new
    // schedule is sorted in. Duration 1 reads "Weekly" in column 4, and the null time gives an
    // empty text in column 2.
    const int row = page->scheduleModel()->rowOf(rows->bookmark());
    QCOMPARE(page->scheduleModel()->index(row, 4).data().toString(), QStringLiteral("Weekly"));
    QCOMPARE(page->scheduleModel()->index(row, 2).data().toString(), QString());

    // Cancelled: nothing is added.
    whenModal<frmNewSchedule>([](frmNewSchedule *dialog) { dialog->cancel(); });
    page->addScheduleButton()->click();
    // Two rows were put in and one was added before, so a cancelled dialog leaves three.
    QCOMPARE(rows->recordCount(), 3);
}

void tst_KorvelScheduleAction::eightiethScheduleDisablesAdd()
{
    AccountFixture::Limits limits;
    limits.partitions = 4;
    limits.schedules = 20;
    KorvelScheduleAction *page = show(limits);
    // Four partitions with 20 schedules each fill all 80 places, so Add is disabled as soon as the
    // page opens.
    QCOMPARE(m_host->source.Schedule()->recordCount(), 80);
    QVERIFY(!page->addScheduleButton()->isEnabled());
    selectRows(page->scheduleGrid(), { 5 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteScheduleButton()->click();
    QCOMPARE(m_host->source.Schedule()->recordCount(), 79);
    // The button has to follow the row count without the page being bound again: 79 rows enable
    // it, and the 80th, added below, disables it once more.
    QVERIFY(page->addScheduleButton()->isEnabled());
    // Only the place just freed is open, so accepting the dialog's own proposal is enough to fill
    // the list again.
    whenModal<frmNewSchedule>([](frmNewSchedule *dialog) { dialog->add(); });
    page->addScheduleButton()->click();
    QCOMPARE(m_host->source.Schedule()->recordCount(), 80);
    QVERIFY(!page->addScheduleButton()->isEnabled());
}

void tst_KorvelScheduleAction::deletingAScheduleKeepsTheActionsFlags()
{
    KorvelScheduleAction *page = show();
    RecordSet *actions = m_host->source.Action();
    QList<QVariant> before = AccountValues::column(actions, QStringLiteral("Schedule2"));
    actions->moveFirst();
    // At least one action must have the flag set, otherwise the comparison at the end could not
    // tell a kept flag from a cleared one. The column is captured again after this change.
    actions->setValue(QStringLiteral("Schedule2"), -1);
    before = AccountValues::column(actions, QStringLiteral("Schedule2"));
    // The second grid row is partition 1 schedule 2, the schedule whose flag was just set on the
    // first action.
    selectRows(page->scheduleGrid(), { 1 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteScheduleButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete Partition 1 Schedule 2?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Delete shcedules"));
    QCOMPARE(m_host->source.Schedule()->recordCount(), 3);
    // Deleting schedule 2 removes its row only. The Schedule2 values of all actions have to match
    // the list taken before the deletion, in the same order.
    QCOMPARE(AccountValues::column(actions, QStringLiteral("Schedule2")), before);
}

void tst_KorvelScheduleAction::deleteQuestions()
{
    KorvelScheduleAction *page = show();
    // One row for each wording of the question: ObjectType 0 is a menu output and is named with
    // its partition, ObjectType 1 is a user code and is named by its number alone. The third row
    // leaves two actions for the later multiple deletion.
    replaceRows(m_host->source.Action(), m_host->source.accountId(),
        { { { "PartitionNumber", 1 }, { "ObjectType", 0 }, { "ObjectNumber", 7 } },
            { { "PartitionNumber", 0 }, { "ObjectType", 1 }, { "ObjectNumber", 5 } },
            { { "PartitionNumber", 2 }, { "ObjectType", 0 }, { "ObjectNumber", 1 } } });
    page->setDataSource(&m_host->source);
    // No row selected: nothing.
    page->actionGrid()->clearSelection();
    page->deleteActionButton()->click();
    QVERIFY(m_boxes->texts().isEmpty());
    selectRows(page->actionGrid(), { 0 });
    // Answering No must leave all three rows in place, though the question has been asked.
    m_boxes->queueAnswer(MessageBoxService::No);
    page->deleteActionButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete menu output 7 for partition 1?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Delete action"));
    QCOMPARE(m_host->source.Action()->recordCount(), 3);
    // The code action is located by its type and turned into a grid row through its bookmark, so
    // the test does not assume that the grid keeps the order of insertion.
    const int code = page->actionModel()->rowOf([&] {
        RecordSet *rows = m_host->source.Action();
        rows->find(
            [](const RecordSet::Row &r) { return r.value(QStringLiteral("ObjectType")).toInt() == 1; }, true);
        return rows->bookmark();
    }());
    selectRows(page->actionGrid(), { code });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteActionButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete schedules for user code 5?"));
    QCOMPARE(m_host->source.Action()->recordCount(), 2);
    // With more than one row selected, a single question covers them all and names none of them,
    // so one queued answer is enough for both deletions.
    selectRows(page->actionGrid(), { 0, 1 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteActionButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete all of the selected actions?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Delete actions"));
    QCOMPARE(m_host->source.Action()->recordCount(), 0);
    // An empty grid leaves nothing to delete, so Delete is disabled, while Add stays available.
    QVERIFY(!page->deleteActionButton()->isEnabled());
    QVERIFY(page->addActionButton()->isEnabled());

    // Two rows that are not neighbours are deleted out of four. Removing the first shifts the
    // second, so a deletion going by stale row numbers could hit the wrong schedule.
    selectRows(page->scheduleGrid(), { 0, 2 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteScheduleButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you want to delete all of the selected schedules?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Delete schedules"));
    QCOMPARE(m_host->source.Schedule()->recordCount(), 2);
}

void tst_KorvelScheduleAction::deleteWithoutASelectedRowDoesNothing_data()
{
    QTest::addColumn<bool>("schedules");
    QTest::newRow("schedule grid") << true;
    QTest::newRow("action grid") << false;
}

void tst_KorvelScheduleAction::deleteWithoutASelectedRowDoesNothing()
{
    QFETCH(bool, schedules);
    KorvelScheduleAction *page = show();
    // One test body serves both grids: the flag picks the grid, its Delete button and the record
    // set behind it together.
    RecordSetGridView *grid = schedules ? page->scheduleGrid() : page->actionGrid();
    QPushButton *button = schedules ? page->deleteScheduleButton() : page->deleteActionButton();
    RecordSet *rows = schedules ? m_host->source.Schedule() : m_host->source.Action();
    const int count = rows->recordCount();
    // The test makes the second row current, so there must be at least two.
    QVERIFY(count > 1);
    // The second row is current, none is selected.
    grid->setCurrentIndex(grid->model()->index(1, 2));
    // Clearing the selection leaves the current index where it is. Delete therefore has to go by
    // the selected rows, not by the current one.
    grid->clearSelection();
    button->click();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(rows->recordCount(), count);
    // The button is still enabled after the click, so it is the click itself that did nothing
    // rather than a disabled button swallowing it.
    QVERIFY(button->isEnabled());
}

void tst_KorvelScheduleAction::weekdayNoteOnAOneTimeSchedule()
{
    KorvelScheduleAction *page = show();
    RecordSet *rows = m_host->source.Schedule();
    rows->moveFirst();
    // Duration 0 makes the first schedule one-time and 1 makes the second weekly. Monday is
    // cleared in both, so each tick below is a real change.
    rows->setValue(QStringLiteral("Duration"), 0);
    rows->setValue(QStringLiteral("ActiveMonday"), 0);
    rows->moveNext();
    rows->setValue(QStringLiteral("Duration"), 1);
    rows->setValue(QStringLiteral("ActiveMonday"), 0);
    const int monday = columnOf(page->scheduleGrid(), QStringLiteral("Monday"));
    QVERIFY(page->scheduleModel()->setData(
        page->scheduleModel()->index(0, monday), Qt::Checked, Qt::CheckStateRole));
    // The note comes once the tick has been taken, never from inside it.
    QVERIFY(m_boxes->texts().isEmpty());
    // Delivers the queued calls waiting in this thread without running an event loop. The note is
    // posted that way, so it is absent before this line and present after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Schedule is one-time, days of the week do not apply") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Note"));
    // The tick is still a pending edit of the grid row. It is committed before the record set is
    // moved and read, and the note does not undo it.
    page->scheduleGrid()->commitPendingEdit();
    rows->moveFirst();
    QVERIFY(rows->value(QStringLiteral("ActiveMonday")).toInt() != 0);
    // A weekly schedule: no note.
    QVERIFY(page->scheduleModel()->setData(
        page->scheduleModel()->index(1, monday), Qt::Checked, Qt::CheckStateRole));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // The one text is the note from the first schedule. The queue is emptied first, so a late
    // second note would be counted.
    QCOMPARE(m_boxes->texts().size(), 1);
}

void tst_KorvelScheduleAction::openCloseIsATick_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("afterClick");
    // Any stored number other than 0 shows as ticked. A click writes -1 for a tick and 0 for a
    // cleared one, so the stored 1 and 1234 both end as 0.
    QTest::newRow("cleared") << 0 << false << -1;
    QTest::newRow("uploaded yes") << 1 << true << 0;
    QTest::newRow("ticked on the page") << -1 << true << 0;
    QTest::newRow("a number typed before") << 1234 << true << 0;
}

void tst_KorvelScheduleAction::openCloseIsATick()
{
    QFETCH(int, stored);
    QFETCH(bool, ticked);
    QFETCH(int, afterClick);
    KorvelScheduleAction *page = show();
    // A single one-time schedule is used, as this is the kind that brings up the note when a
    // weekday is ticked.
    replaceRows(m_host->source.Schedule(), m_host->source.accountId(),
        { { { "PartitionNumber", 1 }, { "ScheduleNumber", 1 }, { "Duration", 0 },
            { "OpenCloseSchedule", stored } } });
    page->setDataSource(&m_host->source);
    const int column = columnOf(page->scheduleGrid(), QStringLiteral("Open/Close schedule"));
    QVERIFY(column >= 0);
    const QModelIndex cell = page->scheduleModel()->index(0, column);
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(ticked ? Qt::Checked : Qt::Unchecked));
    // The cell has a check box and no text, and it cannot be edited as text, so a stored 1234
    // never appears as a number.
    QCOMPARE(cell.data().toString(), QString());
    QVERIFY(page->scheduleModel()->flags(cell) & Qt::ItemIsUserCheckable);
    QVERIFY(!(page->scheduleModel()->flags(cell) & Qt::ItemIsEditable));
    // Showing and validating keep the stored value.
    QVERIFY(page->isValid());
    // Nothing was clicked yet, so a stored 1 or 1234 must come through validation as it is and not
    // be turned into -1.
    QCOMPARE(m_host->source.Schedule()->value(QStringLiteral("OpenCloseSchedule")).toInt(), stored);

    QVERIFY(page->scheduleModel()->setData(cell, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    // The cell shows the new state at once, before isValid() below commits it to the record set.
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(ticked ? Qt::Unchecked : Qt::Checked));
    // Not a weekday: no note, even on a one-time schedule.
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(page->isValid());
    QCOMPARE(m_host->source.Schedule()->value(QStringLiteral("OpenCloseSchedule")).toInt(), afterClick);
    m_host->source.Update();
    // A second data source on the same connection loads the account afresh, so the value compared
    // is the saved one and not what the page still holds.
    KorvelDataSource reread;
    reread.setConnection(m_host->db.connection());
    reread.setAccountNumber(PageHost::Number);
    reread.Schedule()->moveFirst();
    QCOMPARE(reread.Schedule()->value(QStringLiteral("OpenCloseSchedule")).toInt(), afterClick);
}

void tst_KorvelScheduleAction::computedActionColumns()
{
    KorvelScheduleAction *page = show();
    RecordSet *codes = m_host->source.AccessCode();
    const QList<QVariant> ids = AccountValues::column(codes, QStringLiteral("Id"));
    codes->moveFirst();
    // The first code is put in partition 0, which the grid shows as "Global", and the second in
    // partition 2. The ids are kept because the actions refer to the codes by number.
    const int global = codes->value(QStringLiteral("Id")).toInt();
    codes->setValue(QStringLiteral("PartitionNumber"), 0);
    codes->moveNext();
    const int inPartition = codes->value(QStringLiteral("Id")).toInt();
    codes->setValue(QStringLiteral("PartitionNumber"), 2);
    // Searches upwards for a number no code has: if 200 and 201 were taken, it would settle on
    // 202.
    int missing = 200;
    while (ids.contains(missing))
        ++missing;
    // The three code actions all store partition 0 themselves, so the differing partition texts
    // can come only from looking up the access code. The menu output shows its own partition, 1.
    replaceRows(m_host->source.Action(), m_host->source.accountId(),
        { { { "PartitionNumber", 1 }, { "ObjectType", 0 }, { "ObjectNumber", 7 } },
            { { "PartitionNumber", 0 }, { "ObjectType", 1 }, { "ObjectNumber", global } },
            { { "PartitionNumber", 0 }, { "ObjectType", 1 }, { "ObjectNumber", inPartition } },
            { { "PartitionNumber", 0 }, { "ObjectType", 1 }, { "ObjectNumber", missing } } });
    page->setDataSource(&m_host->source);
    // The texts of all rows are gathered and then searched, so the order of the rows in the grid
    // does not matter.
    QStringList parts, types;
    for (int row = 0; row < page->actionModel()->rowCount(); ++row) {
        parts << page->actionModel()->index(row, 0).data().toString();
        types << page->actionModel()->index(row, 1).data().toString();
    }
    QVERIFY(parts.contains(QStringLiteral("1")));
    QVERIFY(parts.contains(QStringLiteral("Global")));
    QVERIFY(parts.contains(QStringLiteral("2")));
    QVERIFY(parts.contains(QStringLiteral("Not Prog.")));
    QVERIFY(types.contains(QStringLiteral("Menu output 7")));
    QVERIFY(types.contains(QStringLiteral("Access Code %1").arg(missing)));
}

void tst_KorvelScheduleAction::accessCodeActionWithoutCode()
{
    AccountFixture::Limits limits;
    limits.accessCodes = 10;
    KorvelScheduleAction *page = show(limits);
    // The account's codes are 0 to 9; code 8 has no row.
    RecordSet *codes = m_host->source.AccessCode();
    codes->find([](const RecordSet::Row &r) { return r.value(QStringLiteral("Id")).toInt() == 8; }, true);
    // A search without a match ends at EOF. This is checked before the deletion so that the test
    // surely removes code 8.
    QVERIFY(!codes->isEOF());
    codes->deleteRecord();
    replaceRows(m_host->source.Action(), m_host->source.accountId(), {});
    page->setDataSource(&m_host->source);
    whenModal<frmNewAction>([](frmNewAction *dialog) {
        dialog->chooseKind(SlotProposal::ActionKind::AccessCode);
        dialog->numberEntry()->setValue(8);
        dialog->add();
    });
    page->addActionButton()->click();
    // The note does not stop the action from being added: the row checked below exists although
    // code 8 is missing.
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral(
            "Setting actions for access code 8 will not take effect until the access code is programmed.") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Note"));
    RecordSet *actions = m_host->source.Action();
    QCOMPARE(actions->recordCount(), 1);
    QCOMPARE(actions->value(QStringLiteral("ObjectType")).toInt(), 1);
    // A code action is stored with partition 0. The partition column is computed from the access
    // code, and as that is missing it reads "Not Prog.".
    QCOMPARE(actions->value(QStringLiteral("PartitionNumber")).toInt(), 0);
    QCOMPARE(actions->value(QStringLiteral("ObjectNumber")).toInt(), 8);
    QCOMPARE(actions->value(QStringLiteral("Schedule32")).toInt(), 0);
    QCOMPARE(page->actionModel()->index(0, 0).data().toString(), QStringLiteral("Not Prog."));
    // A programmed code: no note.
    m_boxes->clear();
    whenModal<frmNewAction>([](frmNewAction *dialog) {
        dialog->chooseKind(SlotProposal::ActionKind::AccessCode);
        dialog->add();
    });
    page->addActionButton()->click();
    // No number was entered, so this is the dialog's proposal: 4 is the first code that takes
    // actions, and 8 is the only one used so far. Code 4 has a row, hence no note.
    QCOMPARE(actions->value(QStringLiteral("ObjectNumber")).toInt(), 4);
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_KorvelScheduleAction::largeAccessCodeNumberKept()
{
    AccountFixture::Limits limits;
    limits.accessCodes = 300;
    KorvelScheduleAction *page = show(limits);
    replaceRows(m_host->source.Action(), m_host->source.accountId(), {});
    page->setDataSource(&m_host->source);
    whenModal<frmNewAction>([](frmNewAction *dialog) {
        dialog->chooseKind(SlotProposal::ActionKind::AccessCode);
        // The number is above 255 on purpose. Held in a single byte, 290 would come back as 290 -
        // 256 = 34.
        dialog->numberEntry()->setValue(290);
        dialog->add();
    });
    page->addActionButton()->click();
    RecordSet *actions = m_host->source.Action();
    QCOMPARE(actions->value(QStringLiteral("ObjectNumber")).toInt(), 290);
    m_host->source.Update();
    // The rows are fetched again after saving, so the number is checked as the database returns it
    // and not as it was entered.
    m_host->source.Action()->requery();
    QVERIFY(AccountValues::column(m_host->source.Action(), QStringLiteral("ObjectNumber")).contains(290));
}

void tst_KorvelScheduleAction::headerClicks()
{
    KorvelScheduleAction *page = show();
    RecordSet *schedules = m_host->source.Schedule();
    const int onTime = columnOf(page->scheduleGrid(), QStringLiteral("On time"));
    // The header signal is emitted directly in place of a mouse click. The first click on a column
    // sorts ascending and a second on the same column reverses it.
    Q_EMIT page->scheduleGrid()->horizontalHeader()->sectionClicked(onTime);
    QCOMPARE(schedules->sort(), QStringLiteral("OnTime ASC"));
    Q_EMIT page->scheduleGrid()->horizontalHeader()->sectionClicked(onTime);
    QCOMPARE(schedules->sort(), QStringLiteral("OnTime DESC"));

    RecordSet *actions = m_host->source.Action();
    const QString sort = actions->sort();
    // The action grid has a second header over its frozen columns, and both must be connected.
    // Column 0 holds the computed partition text, and clicking it in either header leaves the sort
    // as it was.
    Q_EMIT page->actionGrid()->frozenView()->horizontalHeader()->sectionClicked(0);
    Q_EMIT page->actionGrid()->horizontalHeader()->sectionClicked(0);
    QCOMPARE(actions->sort(), sort);
    Q_EMIT page->actionGrid()->frozenView()->horizontalHeader()->sectionClicked(1);
    QCOMPARE(actions->sort(), QStringLiteral("PartitionNumber ASC"));
    // The schedule flags start at column 2, so column 4 is Schedule3.
    Q_EMIT page->actionGrid()->horizontalHeader()->sectionClicked(4);
    QCOMPARE(actions->sort(), QStringLiteral("Schedule3 ASC"));
}

void tst_KorvelScheduleAction::isValidCommitsBothGrids()
{
    KorvelScheduleAction *page = show();
    // Both grids are put on their first row before editing, so that each holds a pending edit on
    // its current row at the same time.
    page->scheduleModel()->setCurrentRow(0);
    page->actionModel()->setCurrentRow(0);
    const int notes = columnOf(page->scheduleGrid(), QStringLiteral("Notes"));
    QVERIFY(
        page->scheduleModel()->setData(page->scheduleModel()->index(0, notes), QStringLiteral("opening")));
    // The present state is read and then reversed, so the edit is a change whatever the account
    // holds in that cell.
    const QVariant flag = page->actionModel()->index(0, 2).data(Qt::CheckStateRole);
    QVERIFY(page->actionModel()->setData(page->actionModel()->index(0, 2),
        flag.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    QVERIFY(page->isValid());
    // One call to isValid() has to commit both grids. An edit left pending would be missing from a
    // later Update().
    QVERIFY(!page->scheduleModel()->hasPendingEdit());
    QVERIFY(!page->actionModel()->hasPendingEdit());
    RecordSet *schedules = m_host->source.Schedule();
    schedules->moveFirst();
    QCOMPARE(schedules->value(QStringLiteral("Notes")).toString(), QStringLiteral("opening"));
}

void tst_KorvelScheduleAction::look()
{
    KorvelScheduleAction *page = show();
    m_host->tab.resize(980, 560);
    // Starts from the schedule grid and checks that the other grid and the four buttons can be
    // reached with Tab. Their order is not checked.
    const QList<QWidget *> chain = tabChain(page->scheduleGrid());
    for (QWidget *w :
        { static_cast<QWidget *>(page->actionGrid()), static_cast<QWidget *>(page->addScheduleButton()),
            static_cast<QWidget *>(page->deleteScheduleButton()),
            static_cast<QWidget *>(page->addActionButton()),
            static_cast<QWidget *>(page->deleteActionButton()) })
        QVERIFY(chain.contains(w));
    saveLook(&m_host->tab, QStringLiteral("KorvelScheduleAction"));
    // The dialogs are built by hand here, so the test supplies the limits and the record set that
    // they need before load(). They are opened with show() and do not block, so no modal callback
    // is needed.
    frmNewSchedule schedule;
    schedule.setMaxPartition(2);
    schedule.setMaxSchedule(4);
    schedule.setScheduleRecordSet(m_host->source.Schedule());
    schedule.load();
    schedule.show();
    saveLook(&schedule, QStringLiteral("frmNewSchedule"));
    frmNewAction action;
    action.setMaxPartition(2);
    action.setDefaultCodeCount(4);
    action.setMaxAccessCode(10);
    action.setActionRecordSet(m_host->source.Action());
    action.load();
    action.show();
    saveLook(&action, QStringLiteral("frmNewAction"));
}

void tst_KorvelScheduleAction::emptyTimeStaysEmptyAndSavedScheduleReadsBack()
{
    KorvelScheduleAction *page = show();
    // Both lists are emptied, so the single rows found after saving can be only those added here.
    replaceRows(m_host->source.Schedule(), m_host->source.accountId(), {});
    replaceRows(m_host->source.Action(), m_host->source.accountId(), {});
    page->setDataSource(&m_host->source);
    whenModal<frmNewSchedule>([](frmNewSchedule *dialog) {
        dialog->partitionEntry()->setValue(2);
        dialog->scheduleEntry()->setValue(2);
        dialog->add();
    });
    page->addScheduleButton()->click();
    // The time cell's editor opened and left without an entry: the time stays empty.
    const int onTime = columnOf(page->scheduleGrid(), QStringLiteral("On time"));
    const QModelIndex cell = page->scheduleModel()->index(0, onTime);
    page->scheduleGrid()->setCurrentIndex(cell);
    // Opening the editor and committing without typing must leave null, not midnight or the
    // current time.
    page->scheduleGrid()->edit(cell);
    page->scheduleGrid()->commitPendingEdit();
    QVERIFY(m_host->source.Schedule()->value(QStringLiteral("OnTime")).isNull());
    // The column after "On time" is "Off time". The text goes through the model's own parsing, and
    // 6:30 PM is expected back as 18:30.
    QVERIFY(page->scheduleModel()->setData(
        page->scheduleModel()->index(0, onTime + 1), QStringLiteral("6:30 PM")));
    whenModal<frmNewAction>([](frmNewAction *dialog) {
        dialog->menuOutputOption()->click();
        dialog->add();
    });
    page->addActionButton()->click();
    // Column 3 of the action grid is Schedule2, as the flags start at column 2 with Schedule1. The
    // checks at the end look at both, so a tick that lands one column off is noticed.
    QVERIFY(page->actionModel()->setData(page->actionModel()->index(0, 3), Qt::Checked, Qt::CheckStateRole));
    // The tick is still pending at this point. Validation commits it, and only then does Update()
    // have it to save.
    QVERIFY(page->isValid());
    m_host->source.Update();

    KorvelDataSource reread;
    reread.setConnection(m_host->db.connection());
    reread.setAccountNumber(PageHost::Number);
    RecordSet *schedules = reread.Schedule();
    QCOMPARE(schedules->recordCount(), 1);
    schedules->moveFirst();
    QCOMPARE(schedules->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    QCOMPARE(schedules->value(QStringLiteral("ScheduleNumber")).toInt(), 2);
    QVERIFY(schedules->value(QStringLiteral("OnTime")).isNull());
    QCOMPARE(schedules->value(QStringLiteral("OffTime")).toDateTime().time(), QTime(18, 30));
    RecordSet *actions = reread.Action();
    QCOMPARE(actions->recordCount(), 1);
    actions->moveFirst();
    QCOMPARE(actions->value(QStringLiteral("ObjectNumber")).toInt(), 1);
    QVERIFY(actions->value(QStringLiteral("Schedule2")).toInt() != 0);
    QCOMPARE(actions->value(QStringLiteral("Schedule1")).toInt(), 0);
}

void tst_KorvelScheduleAction::timeCellTypedOrPicked_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("picked");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QTime>("stored");

    // A default QTime is invalid and stands for no time: as picked it means that the picker is not
    // opened, as stored it means that the field stays null.
    const QTime none;
    QTest::newRow("typed pm") << "On time"
                              << "6:30 PM" << none << false << QTime(18, 30);
    QTest::newRow("typed am, no space") << "Off time"
                                        << "7:05am" << none << false << QTime(7, 5);
    QTest::newRow("typed 24-hour") << "On time"
                                   << "23:59" << none << false << QTime(23, 59);
    // QTime(0, 0) is a valid time, unlike the empty QTime, so the midnight rows check that
    // midnight is stored and not taken for an empty cell.
    QTest::newRow("typed midnight") << "Off time"
                                    << "12:00 AM" << none << false << QTime(0, 0);
    QTest::newRow("picked afternoon") << "On time" << QString() << QTime(13, 45) << false << QTime(13, 45);
    QTest::newRow("picked midnight") << "Off time" << QString() << QTime(0, 0) << false << QTime(0, 0);
    // The last entry wins: 6:30 PM is typed, then 9:15 is picked and stored. In the next row the
    // picker is escaped, so the typed 18:30 stays.
    QTest::newRow("picked after typing") << "On time"
                                         << "6:30 PM" << QTime(9, 15) << false << QTime(9, 15);
    QTest::newRow("picker escaped keeps typed") << "Off time"
                                                << "6:30 PM" << QTime(9, 15) << true << QTime(18, 30);
    QTest::newRow("picker escaped on empty") << "On time" << QString() << QTime(9, 15) << true << none;
}

// A time typed into the cell or picked in its picker is stored as the same
// date-time, and reads back after saving.
void tst_KorvelScheduleAction::timeCellTypedOrPicked()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QTime, picked);
    QFETCH(bool, escape);
    QFETCH(QTime, stored);

    KorvelScheduleAction *page = show();
    replaceRows(m_host->source.Schedule(), m_host->source.accountId(), {});
    page->setDataSource(&m_host->source);
    whenModal<frmNewSchedule>([](frmNewSchedule *dialog) {
        dialog->partitionEntry()->setValue(1);
        dialog->scheduleEntry()->setValue(3);
        dialog->add();
    });
    page->addScheduleButton()->click();

    RecordSetGridView *grid = page->scheduleGrid();
    const QModelIndex cell = page->scheduleModel()->index(0, columnOf(grid, column));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The cast gives null if no editor is open or the column uses another editor, and the check
    // below stops the test before the pointer is used.
    auto *editor = qobject_cast<NullableTimeEdit *>(grid->openEditor());
    QVERIFY(editor);
    if (!typed.isEmpty()) {
        // Selects what the editor already shows, so that the typed text replaces it instead of
        // being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
    }
    if (picked.isValid()) {
        QTest::keyClick(editor, Qt::Key_F4);
        QTimeEdit *picker = editor->picker();
        QVERIFY(picker);
        QCOMPARE(picker->objectName(), QStringLiteral("dtpTime"));
        QCOMPARE(picker->displayFormat(), QStringLiteral("hh:mm AP"));
        picker->setTime(picked);
        // Return takes the picker's time and Escape drops it. Either way the picker closes, and
        // the editor then no longer reports one.
        QTest::keyClick(picker, escape ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(!editor->picker());
        // The picker's time is in the row as soon as it closes.
        if (!escape)
            QCOMPARE(m_host->source.Schedule()
                         ->value(column == QStringLiteral("On time") ? "OnTime" : "OffTime")
                         .toDateTime()
                         .time(),
                picked);
    }
    // A typed time is still only in the open editor, so it has to be committed here before
    // validation and saving.
    QVERIFY(grid->commitPendingEdit());
    QVERIFY(page->isValid());
    m_host->source.Update();

    KorvelDataSource reread;
    reread.setConnection(m_host->db.connection());
    reread.setAccountNumber(PageHost::Number);
    RecordSet *schedules = reread.Schedule();
    QCOMPARE(schedules->recordCount(), 1);
    schedules->moveFirst();
    const QString field
        = column == QStringLiteral("On time") ? QStringLiteral("OnTime") : QStringLiteral("OffTime");
    const QString other
        = field == QStringLiteral("OnTime") ? QStringLiteral("OffTime") : QStringLiteral("OnTime");
    // The other time column must still be null, which catches a time written to the wrong field.
    QVERIFY(schedules->value(other).isNull());
    if (!stored.isValid()) {
        QVERIFY(schedules->value(field).isNull());
        return;
    }
    // Stored as a date-time on the time columns' day, hours and minutes only.
    QCOMPARE(schedules->value(field).toDateTime(), QDateTime(QDate(1899, 12, 30), stored));
}

// Supplies main() with an application object suited to widgets. The class is declared in a source
// file, so the moc output must be included after it.
QTEST_MAIN(tst_KorvelScheduleAction)
#include "tst_KorvelScheduleAction.moc"
