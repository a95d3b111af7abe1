/*
 * Lets the operator edit an account's schedules in one grid and tie menu outputs or access codes
 * to them in a second grid. The constructor describes the columns and wires the buttons, and
 * dataSourceChanged then reads the account's counts and hands both models their record sets.
 * Adding goes through a dialog and fills a new row with the model detached, while deleting goes
 * through a shared helper. The add, delete, limit and source paths end by setting the button
 * states again from the row counts. The action grid's first two columns are computed per row, one
 * of them by looking up the access codes.
 */
#include "KorvelScheduleAction.h"

#include "SlotProposal.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageGridColumns.h"
#include "frmNewAction.h"
#include "frmNewSchedule.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelScheduleAction);

namespace
{
const QString Schedules = QStringLiteral("tblSchedule");
const QString Actions = QStringLiteral("tblAction");
// The action grid's computed columns.
constexpr int PartitionColumn = 0;
constexpr int TypeColumn = 1;
// Each name serves as a column caption and, after the prefix "Active", as the field name: "Monday"
// stands for ActiveMonday. Both the constructor and addSchedule build field names this way, so a
// changed spelling breaks both.
const char *Weekdays[] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
// The Daylight type column's panel revision.
constexpr int DaylightRevision = 6;

// Adding the grid to the box's layout makes the box its parent, although the grid was created as a
// child of the page.
QGroupBox *framed(const QString &caption, QWidget *grid, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid);
    return box;
}
} // namespace

KorvelScheduleAction::KorvelScheduleAction(QWidget *parent)
    : ProgrammingPage(parent)
    , m_scheduleGrid(new RecordSetGridView(this))
    , m_scheduleModel(new PageRowModel(this))
    , m_actionGrid(new RecordSetGridView(this))
    , m_actionModel(new PageRowModel(this))
    , m_addSchedule(new QPushButton(QStringLiteral("Add &schedule"), this))
    , m_deleteSchedule(new QPushButton(QStringLiteral("&Delete schedule"), this))
    , m_addAction(new QPushButton(QStringLiteral("Add &action"), this))
    , m_deleteAction(new QPushButton(QStringLiteral("D&elete action"), this))
{
    Validation steps;
    steps.title = QStringLiteral("Schedule");
    steps.checkFocusedField = false;
    setValidation(steps);

    m_scheduleGrid->setObjectName(QStringLiteral("grdSchedule"));
    m_scheduleGrid->setRecordSetModel(m_scheduleModel);
    m_scheduleGrid->setRecordSelectors(true, true);
    // Tab has to leave the grid for the buttons in the tab order set below, not step from cell to
    // cell.
    m_scheduleGrid->setTabKeyNavigation(false);
    m_scheduleModel->setKeyColumn(QStringLiteral("PartitionNumber"));
    // Builds a flag column from a caption and a field name; the weekday and Open/Close columns use
    // it too.
    const auto tick = [](const char *caption, const char *field) {
        return PageField::grid(Schedules, QString::fromLatin1(field)).label(QString::fromLatin1(caption));
    };
    // The order matters: the frozen count and the column widths below go by position. Partition
    // and schedule number are locked because together they name the schedule; addSchedule sets
    // them from its dialog. The Duration codes are relied on elsewhere: weekdayChanged tests for
    // 0, and addSchedule stores 1.
    QList<PageField> columns {
        PageField::grid(Schedules, QStringLiteral("PartitionNumber"))
            .label(QStringLiteral("Part. #"))
            .locked(),
        PageField::grid(Schedules, QStringLiteral("ScheduleNumber"))
            .label(QStringLiteral("Schedule"))
            .locked(),
        PageField::grid(Schedules, QStringLiteral("OnTime"))
            .label(QStringLiteral("On time"))
            .as(PageField::Kind::Time),
        PageField::grid(Schedules, QStringLiteral("OffTime"))
            .label(QStringLiteral("Off time"))
            .as(PageField::Kind::Time),
        PageField::grid(Schedules, QStringLiteral("Duration"))
            .label(QStringLiteral("Duration"))
            .values({ { 0, QStringLiteral("One time") }, { 1, QStringLiteral("Weekly") } })
            .whenUnoffered(PageField::Unoffered::ShowUnknown),
        tick("Normal", "NormalSchedule"),
        tick("Holiday A", "HolidayASchedule"),
        tick("Holiday B", "HolidayBSchedule"),
        tick("Temporary", "TemporarySchedule"),
        PageField::grid(Schedules, QStringLiteral("ArmingType"))
            .label(QStringLiteral("Arming type"))
            .values(armingTypes())
            .whenUnoffered(PageField::Unoffered::ShowUnknown),
        PageField::grid(Schedules, QStringLiteral("DaylightSchedule"))
            .label(QStringLiteral("Daylight type"))
            .values(daylightTypes())
            .whenUnoffered(PageField::Unoffered::ShowUnknown)
            .rule(PageRule::shownIn(DaylightRevision)),
    };
    // A weekday of a one-time schedule is noted.
    for (const char *day : Weekdays)
        columns << tick(day, (std::string("Active") + day).c_str()).afterWrite([this](int row) {
            weekdayChanged(row);
        });
    // The column keeps the panel's byte; the schedule group sends any non-zero value as "yes".
    columns << tick("Open/Close schedule", "OpenCloseSchedule").as(PageField::Kind::CheckBox)
            << PageField::grid(Schedules, QStringLiteral("Notes")).label(QStringLiteral("Notes")).length(100);
    // The list now holds 11 fixed columns, 7 weekdays and 2 closing ones, 20 in all. The resize
    // below takes index 20 - 2 = 18, the Open/Close column, with Notes at 19. A column added after
    // Open/Close would shift that index onto another column.
    addGrid(m_scheduleGrid, columns);
    m_scheduleGrid->setFrozenColumnCount(2);
    m_scheduleGrid->setColumnWidth(0, 55);
    m_scheduleGrid->setColumnWidth(1, 65);
    // A tick is narrow; the column is as wide as its caption.
    m_scheduleGrid->resizeColumnToContents(int(columns.size()) - 2);

    m_actionGrid->setObjectName(QStringLiteral("grdAction"));
    m_actionGrid->setRecordSetModel(m_actionModel);
    m_actionGrid->setRecordSelectors(true, true);
    m_actionGrid->setTabKeyNavigation(false);
    m_actionModel->setKeyColumn(QStringLiteral("PartitionNumber"));
    // These two columns have no field of their own; their text is worked out from the row's object
    // type and number at each call.
    QList<PageField> actionColumns {
        PageField::shown(QStringLiteral("Part. #"), [this](int row) { return actionPartitionText(row); }),
        PageField::shown(QStringLiteral("Type"), [this](int row) { return actionTypeText(row); }),
    };
    // Fields Schedule1 to Schedule32 are flags, one for each schedule number the action follows.
    // addAction clears the same 32 fields.
    for (int n = 1; n <= 32; ++n)
        actionColumns
            << PageField::grid(Actions, QStringLiteral("Schedule%1").arg(n)).label(QString::number(n));
    addGrid(m_actionGrid, actionColumns);
    m_actionGrid->setFrozenColumnCount(2);
    m_actionGrid->setColumnWidth(0, 65);
    m_actionGrid->setColumnWidth(1, 120);
    // Two computed columns come first, so schedule n sits at index 1 + n: schedule 1 at 2,
    // schedule 32 at 33.
    for (int n = 1; n <= 32; ++n)
        m_actionGrid->setColumnWidth(1 + n, 28);
    // "Part. #" of the action grid sorts nothing; the other headers sort as usual.
    for (QHeaderView *header :
        { m_actionGrid->horizontalHeader(), m_actionGrid->frozenView()->horizontalHeader() }) {
        // The frozen columns have a view and a header of their own, so both headers are rewired.
        // This call drops whatever the grid itself connected to the click signal; without it the
        // grid's own handling would still run beside actionHeaderClicked.
        QObject::disconnect(header, SIGNAL(sectionClicked(int)), m_actionGrid, nullptr);
        connect(header, &QHeaderView::sectionClicked, this, &KorvelScheduleAction::actionHeaderClicked);
    }

    m_addSchedule->setObjectName(QStringLiteral("cmdAddSchedule"));
    m_deleteSchedule->setObjectName(QStringLiteral("cmdDelSchedule"));
    m_addAction->setObjectName(QStringLiteral("cmdAddAction"));
    m_deleteAction->setObjectName(QStringLiteral("cmdDelAction"));
    // The buttons stay off until there is data: the update methods leave the Add buttons alone
    // while no record set is present.
    for (QPushButton *button : { m_addSchedule, m_deleteSchedule, m_addAction, m_deleteAction })
        button->setEnabled(false);
    connect(m_addSchedule, &QPushButton::clicked, this, &KorvelScheduleAction::addSchedule);
    connect(m_deleteSchedule, &QPushButton::clicked, this, &KorvelScheduleAction::deleteSchedules);
    connect(m_addAction, &QPushButton::clicked, this, &KorvelScheduleAction::addAction);
    connect(m_deleteAction, &QPushButton::clicked, this, &KorvelScheduleAction::deleteActions);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framed(QStringLiteral("Schedules"), m_scheduleGrid, this), 0, 0);
    layout->addWidget(
        framed(QStringLiteral("Schedule binding  (transfered as Actions)"), m_actionGrid, this), 1, 0);
    auto *scheduleButtons = new QVBoxLayout;
    scheduleButtons->addWidget(m_addSchedule);
    scheduleButtons->addWidget(m_deleteSchedule);
    scheduleButtons->addStretch(1);
    auto *actionButtons = new QVBoxLayout;
    actionButtons->addWidget(m_addAction);
    actionButtons->addWidget(m_deleteAction);
    actionButtons->addStretch(1);
    layout->addLayout(scheduleButtons, 0, 1);
    layout->addLayout(actionButtons, 1, 1);
    setTabOrder(m_scheduleGrid, m_addSchedule);
    setTabOrder(m_addSchedule, m_deleteSchedule);
    setTabOrder(m_deleteSchedule, m_actionGrid);
    setTabOrder(m_actionGrid, m_addAction);
    setTabOrder(m_addAction, m_deleteAction);

    // Both limits come from the System record set by binding, apart from the counts that
    // dataSourceChanged reads itself. Each setter therefore refreshes the buttons that depend on
    // it, whichever arrives first.
    bindPageProperty(
        QStringLiteral("PartitionCountMax"), QStringLiteral("System"), QStringLiteral("PartitionCount"));
    bindPageProperty(
        QStringLiteral("ScheduleCountMax"), QStringLiteral("System"), QStringLiteral("ScheduleCount"));
}

KorvelScheduleAction::~KorvelScheduleAction() = default;

QList<GridValueItem> KorvelScheduleAction::armingTypes()
{
    // The position in this array is the stored code, so the order must not change. Codes 0 and 7
    // share a meaning but keep separate entries, told apart by the digit in the text.
    const char *texts[] = { "0 none/none", "1 disarm/arm", "2 arm/disarm", "3 arm/none", "4 disarm/none",
        "5 none/arm", "6 none/disarm", "7 none/none" };
    QList<GridValueItem> items;
    for (int code = 0; code < 8; ++code)
        items.append({ code, QString::fromLatin1(texts[code]) });
    return items;
}

QList<GridValueItem> KorvelScheduleAction::daylightTypes()
{
    const char *pairs[] = { "none/none", "sunset/sunrise", "sunrise/sunset", "sunset/none", "sunrise/none",
        "none/sunset", "none/sunrise", "sunset/sunset", "sunrise/sunrise" };
    QList<GridValueItem> items;
    // The code is 2 * k + hemisphere, so North takes the even codes 0 to 16 and South the odd
    // codes 1 to 17. For example "sunset/sunrise" has k = 1 and gives 2 for North and 3 for South.
    // The list runs through all North entries first, so an item's position is not its code:
    // position 9 is "none/none South" with code 1.
    for (int hemisphere = 0; hemisphere < 2; ++hemisphere) {
        for (int k = 0; k < 9; ++k)
            items.append({ 2 * k + hemisphere,
                QString::fromLatin1(pairs[k])
                    + (hemisphere == 0 ? QStringLiteral(" North") : QStringLiteral(" South")) });
    }
    return items;
}

void KorvelScheduleAction::setPartitionCountMax(int max)
{
    // The partition limit enters both the schedule limit and the action limit, so both pairs of
    // buttons are refreshed.
    m_partitionCountMax = max;
    updateScheduleButtons();
    updateActionButtons();
}

void KorvelScheduleAction::setScheduleCountMax(int max)
{
    m_scheduleCountMax = max;
    updateScheduleButtons();
}

int KorvelScheduleAction::actionLimit() const
{
    // Menu outputs are counted per partition from the bound limit; access codes add their count
    // less m_defaultCodeCount. With 100 access codes and a default count of 6, the codes add 94.
    // Until the binding and the source have delivered, each member here is 0 and so is the limit.
    return m_partitionCountMax * SlotProposal::MenuOutputsPerPartition + m_accessCodeCount
        - m_defaultCodeCount;
}

void KorvelScheduleAction::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    // Without a usable source the models let go of their record sets and the code clones are
    // dropped. The counts and button states stay as they were.
    if (!source) {
        m_scheduleModel->setRecordSet(nullptr);
        m_actionModel->setRecordSet(nullptr);
        m_codes.reset();
        m_actionCodes.reset();
        return;
    }
    m_partitionCount = AccountValues::system(source, QStringLiteral("PartitionCount"));
    m_accessCodeCount = AccountValues::system(source, QStringLiteral("AccessCodeCount"));
    m_panelRevision = AccountValues::panelRevision(source);
    m_accountId = source->accountId();
    // The result depends on the partition count read just above. With 4 partitions, revision 6
    // gives 6 and revision 5 gives 5.
    m_defaultCodeCount = m_panelRevision > 5 ? m_partitionCount + 2 : m_partitionCount + 1;
    setPanelRev(m_panelRevision);
    // The lookups in addAction and actionPartitionText search with find and so move the cursor;
    // the clones keep that away from the source's own access code record set.
    m_codes = source->AccessCode()->clone();
    m_actionCodes = source->AccessCode()->clone();
    // A filter on the access codes would make a programmed code look like "Not Prog." in the
    // action grid. This clone must also be ready before the action model gets its rows, because
    // the first column's text is read from it.
    m_actionCodes->clearFilter();
    m_scheduleModel->setRecordSet(source->Schedule());
    m_actionModel->setRecordSet(source->Action());
    updateScheduleButtons();
    updateActionButtons();
}

void KorvelScheduleAction::updateScheduleButtons()
{
    RecordSet *rows = m_scheduleModel->recordSet();
    const int count = rows && rows->isOpen() ? rows->recordCount() : 0;
    // The limit is the number of schedules per partition times the number of partitions: with 32
    // and 8, Add stays on up to 255 rows and goes off at 256. While there is no record set, Add
    // keeps its state and Delete goes off.
    if (rows)
        m_addSchedule->setEnabled(count < m_scheduleCountMax * m_partitionCountMax);
    m_deleteSchedule->setEnabled(count > 0);
}

void KorvelScheduleAction::updateActionButtons()
{
    RecordSet *rows = m_actionModel->recordSet();
    const int count = rows && rows->isOpen() ? rows->recordCount() : 0;
    // Same pattern as for schedules, with actionLimit as the ceiling.
    if (rows)
        m_addAction->setEnabled(count < actionLimit());
    m_deleteAction->setEnabled(count > 0);
}

void KorvelScheduleAction::addSchedule()
{
    RecordSet *rows = m_scheduleModel->recordSet();
    if (!rows)
        return;
    // The dialog gets the current rows and both limits, and nothing in the record set is touched
    // here until it has closed without being cancelled.
    frmNewSchedule dialog(this);
    dialog.setMaxPartition(m_partitionCountMax);
    dialog.setMaxSchedule(m_scheduleCountMax);
    dialog.setScheduleRecordSet(rows);
    dialog.exec();
    if (dialog.isCancelled())
        return;
    // An open cell edit belongs to the row that is current now, so it is committed before addNew
    // makes another row current.
    m_scheduleGrid->commitPendingEdit();
    m_scheduleModel->detach();
    rows->addNew();
    rows->setValue(QStringLiteral("AccountId"), m_accountId);
    rows->setValue(QStringLiteral("PartitionNumber"), dialog.partition());
    rows->setValue(QStringLiteral("ScheduleNumber"), dialog.schedule());
    // The flags get an explicit 0 rather than being left unset. The times, the daylight type and
    // the notes are not written here and stay as addNew leaves them.
    for (const char *day : Weekdays)
        rows->setValue(QStringLiteral("Active") + QString::fromLatin1(day), 0);
    for (const char *flag : { "NormalSchedule", "HolidayASchedule", "HolidayBSchedule", "TemporarySchedule",
             "OpenCloseSchedule" })
        rows->setValue(QString::fromLatin1(flag), 0);
    // A new schedule starts as weekly, so ticking its days does not bring up the one-time note.
    rows->setValue(QStringLiteral("Duration"), 1);
    rows->setValue(QStringLiteral("ArmingType"), 0);
    // The bookmark is taken before the model is attached again and restored after it, so the new
    // row ends up current even if attaching moves the cursor.
    const RecordSet::Bookmark added = rows->bookmark();
    m_scheduleModel->attach();
    rows->setBookmark(added);
    updateScheduleButtons();
}

void KorvelScheduleAction::deleteSchedules()
{
    // The actions keep their flag of a deleted schedule number.
    PageGridColumns::RowDeletion deletion;
    // The question for a single row names it by its values; a selection of several rows gets the
    // fixed text below.
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Do you want to delete Partition %1 Schedule %2?")
            .arg(row.value(QStringLiteral("PartitionNumber")).toInt())
            .arg(row.value(QStringLiteral("ScheduleNumber")).toInt());
    };
    deletion.oneRowTitle = QStringLiteral("Delete shcedules");
    deletion.severalRows = QStringLiteral("Do you want to delete all of the selected schedules?");
    deletion.severalRowsTitle = QStringLiteral("Delete schedules");
    const int deleted = PageGridColumns::deleteRows(m_scheduleGrid, deletion);
    if (deleted > 0)
        m_addSchedule->setEnabled(true);
    updateScheduleButtons();
}

void KorvelScheduleAction::addAction()
{
    RecordSet *rows = m_actionModel->recordSet();
    if (!rows)
        return;
    frmNewAction dialog(this);
    dialog.setDefaultCodeCount(m_defaultCodeCount);
    // The dialog is bounded by the partition count read from the source, whereas actionLimit uses
    // the bound maximum.
    dialog.setMaxPartition(m_partitionCount);
    dialog.setMaxAccessCode(m_accessCodeCount);
    dialog.setActionRecordSet(rows);
    dialog.exec();
    if (dialog.isCancelled())
        return;
    // Follows the same order as addSchedule: commit the open edit, detach, fill the row, keep its
    // bookmark, attach, go back to the row.
    m_actionGrid->commitPendingEdit();
    m_actionModel->detach();
    rows->addNew();
    rows->setValue(QStringLiteral("AccountId"), m_accountId);
    rows->setValue(QStringLiteral("ObjectType"), dialog.actionType());
    rows->setValue(QStringLiteral("PartitionNumber"), dialog.partition());
    rows->setValue(QStringLiteral("ObjectNumber"), dialog.actionNumber());
    for (int n = 1; n <= 32; ++n)
        rows->setValue(QStringLiteral("Schedule%1").arg(n), 0);
    const RecordSet::Bookmark added = rows->bookmark();
    m_actionModel->attach();
    rows->setBookmark(added);
    updateActionButtons();
    if (dialog.actionType() == int(SlotProposal::ActionKind::AccessCode)) {
        const int number = dialog.actionNumber();
        // The check runs after the row has been added and only informs: an action for an
        // unprogrammed code is kept. With no code clone at all, the code counts as not programmed.
        const bool programmed = m_codes
            && m_codes->find(
                [number](const RecordSet::Row &code) {
                    return code.value(QStringLiteral("Id")).toInt() == number;
                },
                true);
        if (!programmed)
            MessageBoxService::instance()->messageBox(
                QStringLiteral(
                    "Setting actions for access code %1 will not take effect until the access code is "
                    "programmed.")
                    .arg(number),
                MessageBoxService::OkOnly, QStringLiteral("Note"));
    }
}

void KorvelScheduleAction::deleteActions()
{
    PageGridColumns::RowDeletion deletion;
    deletion.oneRow = [](const RecordSet &row) {
        const int number = row.value(QStringLiteral("ObjectNumber")).toInt();
        // Type 0 is a menu output, which needs its partition to be identified; any other type is
        // asked about by code number alone.
        if (row.value(QStringLiteral("ObjectType")).toInt() == 0)
            return QStringLiteral("Do you want to delete menu output %1 for partition %2?")
                .arg(number)
                .arg(row.value(QStringLiteral("PartitionNumber")).toInt());
        return QStringLiteral("Do you want to delete schedules for user code %1?").arg(number);
    };
    deletion.oneRowTitle = QStringLiteral("Delete action");
    deletion.severalRows = QStringLiteral("Do you want to delete all of the selected actions?");
    deletion.severalRowsTitle = QStringLiteral("Delete actions");
    const int deleted = PageGridColumns::deleteRows(m_actionGrid, deletion);
    if (deleted > 0)
        m_addAction->setEnabled(true);
    updateActionButtons();
}

void KorvelScheduleAction::weekdayChanged(int row)
{
    // Runs after a weekday flag has been written, and the flag keeps its new value. A Null
    // duration converts to 0 and so counts as one-time as well.
    if (m_scheduleModel->rowValue(row, QStringLiteral("Duration")).toInt() == 0)
        m_scheduleModel->openAfterCommit([](QWidget *parent) {
            MessageBoxService::instance()->messageBox(parent,
                QStringLiteral("Schedule is one-time, days of the week do not apply"),
                MessageBoxService::OkOnly, QStringLiteral("Note"));
        });
}

void KorvelScheduleAction::actionHeaderClicked(int column)
{
    // Receives clicks from both the main and the frozen header. The partition text is computed, so
    // a click there is ignored and every other column is passed on to the grid's sorting.
    if (column != PartitionColumn)
        m_actionGrid->sortByHeader(column);
}

QString KorvelScheduleAction::actionTypeText(int row) const
{
    const int number = m_actionModel->rowValue(row, QStringLiteral("ObjectNumber")).toInt();
    // Only type 1 is an access code; every other value, Null included, reads as a menu output.
    // deleteActions tests for 0 instead, so a new object type needs a change in both places.
    if (m_actionModel->rowValue(row, QStringLiteral("ObjectType")).toInt() == 1)
        return QStringLiteral("Access Code %1").arg(number);
    return QStringLiteral("Menu output %1").arg(number);
}

QString KorvelScheduleAction::actionPartitionText(int row) const
{
    // A menu output shows the partition stored in its own row. For an access code that stored
    // number is passed over, and the partition is looked up in the code's record, so a change
    // there shows here without touching the action.
    if (m_actionModel->rowValue(row, QStringLiteral("ObjectType")).toInt() != 1)
        return m_actionModel->rowValue(row, QStringLiteral("PartitionNumber")).toString();
    if (!m_actionCodes || !m_actionCodes->isOpen())
        return QStringLiteral("Not Prog.");
    const int number = m_actionModel->rowValue(row, QStringLiteral("ObjectNumber")).toInt();
    if (!m_actionCodes->find(
            [number](
                const RecordSet::Row &code) { return code.value(QStringLiteral("Id")).toInt() == number; },
            true))
        return QStringLiteral("Not Prog.");
    // find has left the clone on the matching code, and this reads from that row. A Null partition
    // converts to 0 and so shows as "Global" too.
    const int partition = m_actionCodes->value(QStringLiteral("PartitionNumber")).toInt();
    return partition == 0 ? QStringLiteral("Global") : QString::number(partition);
}
