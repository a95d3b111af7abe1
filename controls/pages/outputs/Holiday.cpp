/*
 * Shows an account's holiday rows in a grid and edits them in place, through a dialog for new rows
 * and through a calendar for the month. The data source supplies the record set and the account
 * id, while the three bound limits decide how many rows Add allows. Each of these inputs ends in
 * updateButtons, so they may arrive in any order. Edits of Day and Month both lead to checkDate,
 * which reads the two values back from the model and notes an impossible pair without refusing it.
 * The flag m_settingDate silences that check while the calendar has replaced only half of a date.
 */
#include "Holiday.h"

#include "HolidayCalendar.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageGridColumns.h"
#include "frmNewHoliday.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(Holiday);

namespace
{
const QString Table = QStringLiteral("tblHoliday");
constexpr int DayMinimum = 1;
constexpr int DayMaximum = 31;

// A typed day: a number from 1 to 31 (the month's own length is only noted).
std::optional<QVariant> typedDay(const QVariant &edited, QString *error)
{
    bool ok = false;
    // Blank text and text that is no number leave ok false, so they fail together with numbers out
    // of range: " 7 " is taken as 7, while "", "x" and "32" are refused with the same message.
    const int value = edited.toString().trimmed().toInt(&ok);
    if (!ok || value < DayMinimum || value > DayMaximum) {
        *error = QStringLiteral("The day must be a number from %1 to %2.").arg(DayMinimum).arg(DayMaximum);
        return std::nullopt;
    }
    return value;
}

} // namespace

Holiday::Holiday(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new PageRowModel(this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
    , m_delete(new QPushButton(QStringLiteral("&Delete"), this))
{
    Validation steps;
    steps.title = QStringLiteral("Holiday");
    steps.checkFocusedField = false;
    setValidation(steps);

    m_grid->setObjectName(QStringLiteral("grdHolidayList"));
    m_grid->setRecordSetModel(m_model);
    m_grid->setRecordSelectors(true, true);
    m_grid->setTabKeyNavigation(false);
    m_model->setKeyColumn(QStringLiteral("PartitionNumber"));
    // Lists 1 and 2 are the schedules' "Holiday A" and "Holiday B"; other lists show their number.
    // A change of the day or the month notes a day beyond the month's length.
    const auto noteDate = [this](int row) { checkDate(row); };
    addGrid(m_grid,
        {
            PageField::grid(Table, QStringLiteral("PartitionNumber"))
                .label(QStringLiteral("Part. #"))
                .locked(),
            PageField::grid(Table, QStringLiteral("ListNumber"))
                .label(QStringLiteral("List"))
                .values({ { 1, QStringLiteral("A") }, { 2, QStringLiteral("B") } })
                .locked(),
            PageField::grid(Table, QStringLiteral("HolidayNumber")).label(QStringLiteral("Holiday")).locked(),
            PageField::grid(Table, QStringLiteral("Month"))
                .label(QStringLiteral("Month"))
                .values(months())
                .whenUnoffered(PageField::Unoffered::ShowUnknown)
                // The month is set through a calendar under the cell.
                .editedInDialog([this](QWidget *, const QVariant &) -> std::optional<QVariant> {
                    // Only the month goes back as this cell's new value, because openCalendar has
                    // by then written the day into the row itself. A calendar closed without a
                    // choice gives nothing back and has written nothing.
                    const std::optional<int> chosen = openCalendar(m_grid->currentIndex().row());
                    return chosen ? std::optional<QVariant>(*chosen) : std::nullopt;
                })
                .afterWrite(noteDate),
            PageField::grid(Table, QStringLiteral("Day"))
                .label(QStringLiteral("Day"))
                .checkedInRow(
                    [](int, const QVariant &edited, QString *error) { return typedDay(edited, error); })
                .afterWrite(noteDate),
            PageField::grid(Table, QStringLiteral("Notes")).label(QStringLiteral("Notes")).length(100),
        });
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_add->setObjectName(QStringLiteral("cmdAddHoliday"));
    m_delete->setObjectName(QStringLiteral("cmdDelHoliday"));
    // Both buttons stay off until updateButtons has a record set to count.
    m_add->setEnabled(false);
    m_delete->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &Holiday::addHoliday);
    connect(m_delete, &QPushButton::clicked, this, &Holiday::deleteHolidays);

    auto *box = new QGroupBox(QStringLiteral("Holiday lists"), this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    boxLayout->addWidget(m_grid);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    layout->addLayout(buttons);
    setTabOrder(m_grid, m_add);
    setTabOrder(m_add, m_delete);

    bindPageProperty(
        QStringLiteral("PartitionCountMax"), QStringLiteral("System"), QStringLiteral("PartitionCount"));
    bindPageProperty(
        QStringLiteral("ListCountMax"), QStringLiteral("System"), QStringLiteral("HolidayListCount"));
    bindPageProperty(
        QStringLiteral("HolidayCountMax"), QStringLiteral("System"), QStringLiteral("HolidaysPerListCount"));
}

Holiday::~Holiday() = default;

QList<GridValueItem> Holiday::months()
{
    const char *names[]
        = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SPT", "OCT", "NOV", "DEC" };
    QList<GridValueItem> items;
    for (int m = 1; m <= 12; ++m)
        items.append({ m, QString::fromLatin1(names[m - 1]) });
    return items;
}

std::optional<int> Holiday::dayBeyondMonth(int month, int day)
{
    // Months outside the two tests count as 31 days, including 0 from an empty month. For example,
    // day 31 in month 4 exceeds 30 and returns 31, day 29 in month 2 fits and returns nothing, and
    // day 30 in month 2 returns 30.
    int limit = 31;
    if (month == 2)
        limit = 29;
    else if (month == 4 || month == 6 || month == 9 || month == 11)
        limit = 30;
    return day > limit ? std::optional<int>(day) : std::nullopt;
}

void Holiday::setPartitionCountMax(int max)
{
    // Until all three limits are loaded at least one factor of the capacity is 0, so Add stays
    // disabled whichever limit comes first.
    m_partitionCountMax = max;
    updateButtons();
}

void Holiday::setListCountMax(int max)
{
    m_listCountMax = max;
    updateButtons();
}

void Holiday::setHolidayCountMax(int max)
{
    m_holidayCountMax = max;
    updateButtons();
}

void Holiday::dataSourceChanged()
{
    // A missing source, or one of another type, gives a null record set and an invalid account id.
    // The buttons are updated last because they count the rows of the set just installed.
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_model->setRecordSet(source ? source->Holiday() : nullptr);
    m_accountId = source ? source->accountId() : QVariant();
    updateButtons();
}

void Holiday::updateButtons()
{
    RecordSet *rows = m_model->recordSet();
    const int count = rows && rows->isOpen() ? rows->recordCount() : 0;
    // The capacity is holidays per list times lists per partition times partitions: with 8, 2 and
    // 4 it is 64, so Add is enabled at 63 rows and disabled at 64. Without a record set Add keeps
    // its state, whereas Delete goes off because the count is then 0.
    if (rows)
        m_add->setEnabled(count < m_holidayCountMax * m_listCountMax * m_partitionCountMax);
    m_delete->setEnabled(count > 0);
}

void Holiday::addHoliday()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows)
        return;
    frmNewHoliday dialog(this);
    dialog.setMaxPartition(m_partitionCountMax);
    dialog.setMaxHoliday(m_holidayCountMax);
    dialog.setMaxList(m_listCountMax);
    dialog.setHolidayRecordSet(rows);
    dialog.exec();
    if (dialog.isCancelled())
        return;
    // A cell still being edited is committed first, while the model is attached and the record set
    // still stands on that cell's row. Adding the row moves the current position, so a later
    // commit could meet the wrong row.
    m_grid->commitPendingEdit();
    m_model->detach();
    rows->addNew();
    rows->setValue(QStringLiteral("AccountId"), m_accountId);
    rows->setValue(QStringLiteral("ListNumber"), dialog.list());
    rows->setValue(QStringLiteral("PartitionNumber"), dialog.partition());
    rows->setValue(QStringLiteral("HolidayNumber"), dialog.holiday());
    // A new holiday is 1 January.
    rows->setValue(QStringLiteral("Month"), 1);
    rows->setValue(QStringLiteral("Day"), 1);
    // The bookmark is taken while the new row is current and set again after attach, so the page
    // ends on the added holiday wherever attaching leaves the position.
    const RecordSet::Bookmark added = rows->bookmark();
    m_model->attach();
    rows->setBookmark(added);
    updateButtons();
}

void Holiday::deleteHolidays()
{
    PageGridColumns::RowDeletion deletion;
    // The question for a single row names the list by its letter, as the grid does, although the
    // row stores a number. A selection of several rows gets the general question instead.
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Do you want to delete Partition %1, List %2, Holiday %3?")
            .arg(row.value(QStringLiteral("PartitionNumber")).toInt())
            .arg(frmNewHoliday::letter(row.value(QStringLiteral("ListNumber")).toInt()))
            .arg(row.value(QStringLiteral("HolidayNumber")).toInt());
    };
    deletion.oneRowTitle = QStringLiteral("Delete holiday");
    deletion.severalRows = QStringLiteral("Do you want to delete all of the selected holidays?");
    deletion.severalRowsTitle = QStringLiteral("Delete holiday");
    const int deleted = PageGridColumns::deleteRows(m_grid, deletion);
    if (deleted > 0)
        m_add->setEnabled(true);
    updateButtons();
}

std::optional<int> Holiday::openCalendar(int row)
{
    // The row comes from the grid's current index, which is -1 when no cell is current.
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    HolidayCalendar calendar(this);
    // The stored month and day may be empty and read as 0; nextOccurrence clamps both, so the
    // calendar still opens on a real date.
    calendar.setDate(HolidayCalendar::nextOccurrence(month(row), day(row), today()));
    const QModelIndex cell = m_model->index(row, m_model->columnIndex(QStringLiteral("Month")));
    const QRect rect = m_grid->visualRect(cell);
    calendar.adjustSize();
    // The popup is a window of its own, so the cell's place in the viewport is converted to screen
    // coordinates. The size is settled beforehand.
    calendar.move(m_grid->viewport()->mapToGlobal(QPoint(rect.left() + 1, rect.bottom() + 2)));
    if (calendar.exec() != QDialog::Accepted)
        return std::nullopt;
    const QDate chosen = calendar.date();
    // The day and month come together: no note between the two writes.
    m_settingDate = true;
    // Going from 28 February to 31 March writes day 31 while the month is still 2, which would
    // raise a false note. The flag is lifted before the month is returned, so the grid's own write
    // of the month is checked against the new day.
    m_model->setData(m_model->index(row, m_model->columnIndex(QStringLiteral("Day"))), chosen.day(),
        RecordSetModel::StoredValueRole);
    m_settingDate = false;
    return chosen.month();
}

void Holiday::checkDate(int row)
{
    if (m_settingDate)
        return;
    // The number of days is copied into the callback, which may run after the row has changed or
    // gone. The message waits for the commit, so it does not interrupt the write that caused it.
    if (const auto beyond = dayBeyondMonth(month(row), day(row)))
        m_model->openAfterCommit([days = *beyond](QWidget *parent) {
            MessageBoxService::instance()->messageBox(parent,
                QStringLiteral("The programmed month does not have %1 days.").arg(days),
                int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation), QStringLiteral("Note"));
        });
}

int Holiday::month(int row) const
{
    return m_model->rowValue(row, QStringLiteral("Month")).toInt();
}

int Holiday::day(int row) const
{
    return m_model->rowValue(row, QStringLiteral("Day")).toInt();
}
