/*
 * Shows the accounts with their jobs in a grid and keeps grid, model and record set on the same
 * current row. The first show loads the list; closing unbinds and frees it, so the next show loads
 * again. Edits in the filter controls restart a timer, and applyFilter runs when it expires;
 * sorting and refreshing work on the same record set. The model only borrows that record set, so
 * it is unbound before the set is replaced or freed. Longer operations are bracketed by beginWait
 * and endWait, which may nest but must balance on every return path.
 */
#include "frmAccountManager.h"

#include "AccountListModel.h"
#include "AccountManagerCommands.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/ChildWindow.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/TableCatalog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAccountManager, "korvel.accounts.manager")

namespace
{

const QString NotBusy = QStringLiteral("error - not busy.");
// Must be spelled as sortByColumn builds it, field name then " ASC", because the next direction is
// found by comparing the two texts.
const QString InitialSort = QStringLiteral("Folder ASC");
constexpr int ScheduledEntry = 1;

// Every account with its job, if any; the query takes no input.
QString accountListQuery(Dialect dialect)
{
    const TableDef *customer = TableCatalog::table(QStringLiteral("tblCustomer"));
    const TableDef *job = TableCatalog::table(QStringLiteral("tblJob"));
    QStringList columns;
    for (const char *name : { "AccountId", "Folder", "DownloaderAccountNumber", "BusinessName",
             "ContactsLastName", "ContactsFirstName", "PanelType", "PanelRevision" })
        columns.append(QStringLiteral("c.") + customer->quotedColumn(QString::fromLatin1(name)));
    // Both tables have an AccountId, so each column carries its table's alias.
    for (const char *name : { "ConnectionType", "LoadType" })
        columns.append(QStringLiteral("j.") + job->quotedColumn(QString::fromLatin1(name)));
    for (const char *name : { "Notes", "UserField1", "UserField2" })
        columns.append(QStringLiteral("c.") + customer->quotedColumn(QString::fromLatin1(name)));
    // The rows arrive in the list's first order, by folder without regard to
    // letter case and the accounts without a folder first, so that opening
    // and re-reading need no sort of their own.
    const QString folder = QStringLiteral("c.") + customer->quotedColumn(QStringLiteral("Folder"));
    const QString byFolder = dialect == Dialect::SQLite ? folder + QStringLiteral(" COLLATE NOCASE")
                                                        : QStringLiteral("lower(%1)").arg(folder);
    // The outer join keeps accounts without a job, with null job columns. NULLS FIRST is spelled
    // out because databases differ in where they put nulls by default.
    return QStringLiteral("SELECT %1 FROM %2 c LEFT OUTER JOIN %3 j ON c.%4 = j.%5 ORDER BY %6 NULLS FIRST")
        .arg(columns.join(QStringLiteral(", ")), TableCatalog::quoted(customer->name),
            TableCatalog::quoted(job->name), customer->quotedColumn(QStringLiteral("AccountId")),
            job->quotedColumn(QStringLiteral("AccountId")), byFolder);
}

// The rows looked at when columns are fitted to their contents: enough for a
// fair width, few enough for a list of 100,000 accounts.
constexpr int ColumnSizingRows = 200;
// The account list's column widths for this session.
QList<int> g_sessionColumnWidths;

} // namespace

frmAccountManager::frmAccountManager(QWidget *parent)
    : QWidget(parent)
    , m_busyMessage(NotBusy)
{
    setWindowTitle(tr("Account Manager"));
    setObjectName(QStringLiteral("frmAccountManager"));
    // The layout has to exist before the create functions run, since they add to it through
    // layout(); the order of their calls is the order from top to bottom.
    auto *layout = new QVBoxLayout(this);
    // Created before the tool bar, which takes its actions from it.
    m_commands = new AccountManagerCommands(this);
    createToolBar();
    createFilters();
    createGrid();
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    connect(m_filterTimer, &QTimer::timeout, this, &frmAccountManager::applyFilter);
    layout->setContentsMargins(4, 0, 4, 4);
}

frmAccountManager::~frmAccountManager()
{
    // The model is a child object and outlives the members of this class, so it must let go of the
    // record set before that member is destroyed.
    m_model->setRecordSet(nullptr);
}

void frmAccountManager::createToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tlbAccountManager"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addWidget(new QLabel(tr("Account:"), m_toolBar));
    m_toolBar->addActions(m_commands->accountActions());
    m_toolBar->addSeparator();
    auto *jobCaption = new QLabel(tr("Job:"), m_toolBar);
    jobCaption->setObjectName(QStringLiteral("fraJobCaption"));
    m_toolBar->addWidget(jobCaption);
    m_toolBar->addActions(m_commands->jobActions());
    // The commands are reachable from the keyboard: Tab reaches each button.
    for (QAction *action : m_toolBar->actions()) {
        if (QWidget *button = m_toolBar->widgetForAction(action); button && !action->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
    }
    layout()->addWidget(m_toolBar);
}

void frmAccountManager::createFilters()
{
    m_folderFilter = new QLineEdit(this);
    m_folderFilter->setObjectName(QStringLiteral("txtFolderFilter"));
    m_folderFilter->setMaxLength(25);
    m_accountNumberFilter = new QLineEdit(this);
    m_accountNumberFilter->setObjectName(QStringLiteral("txtAccountNumberFilter"));
    m_accountNumberFilter->setMaxLength(8);
    m_jobFilter = new QComboBox(this);
    m_jobFilter->setObjectName(QStringLiteral("cboJobFilter"));
    m_jobFilter->addItems({ tr("Don't Care"), tr("Scheduled") });
    // No entry is chosen until load picks the first one.
    m_jobFilter->setCurrentIndex(-1);
    m_refresh = new QPushButton(tr("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("cmdRefresh"));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(tr("Show only accounts:"), this), 0, 0, 1, 6);
    filters->addWidget(new QLabel(tr("Folder:"), this), 1, 0);
    filters->addWidget(m_folderFilter, 1, 1);
    filters->addWidget(new QLabel(tr("Account #:"), this), 1, 2);
    filters->addWidget(m_accountNumberFilter, 1, 3);
    filters->addWidget(new QLabel(tr("Job:"), this), 1, 4);
    filters->addWidget(m_jobFilter, 1, 5);
    filters->addWidget(m_refresh, 0, 6, 2, 1);
    filters->setColumnStretch(7, 1);
    // The cast holds because the constructor installs a QVBoxLayout; layout() returns the base
    // type, which has no addLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(filters);

    connect(m_folderFilter, &QLineEdit::textChanged, this, &frmAccountManager::restartFilterTimer);
    connect(m_accountNumberFilter, &QLineEdit::textChanged, this, &frmAccountManager::restartFilterTimer);
    // activated reports the operator's choices only, not setCurrentIndex, which is why load starts
    // the timer itself.
    connect(m_jobFilter, &QComboBox::activated, this, &frmAccountManager::restartFilterTimer);
    connect(m_refresh, &QPushButton::clicked, this, &frmAccountManager::refresh);
}

void frmAccountManager::createGrid()
{
    m_model = new AccountListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdAccountManager"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmAccountManager::sortByColumn);
    // Columns fit their contents on the first load; after that the widths
    // stay as they are (the operator's own included) for the session,
    // across refreshes and filters, which reset the model.
    m_grid->setWordWrap(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setResizeContentsPrecision(ColumnSizingRows);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &frmAccountManager::keepColumnWidths);
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmAccountManager::restoreColumnWidths);
    // Stores widths the operator drags. The first condition ignores the resizes
    // restoreColumnWidths makes itself, the second those before the first fit, which would
    // otherwise be stored as the session's widths and prevent the fit.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_applyingWidths && !g_sessionColumnWidths.isEmpty())
            keepColumnWidths();
    });
    // The grid's current row is the list's current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            // The comparison here and the one in the opposite handler end the exchange: once both
            // sides are on the same row, neither sets it again.
            if (current.isValid() && current.row() != m_model->currentRow())
                m_model->setCurrentRow(current.row());
        });
    connect(m_model, &RecordSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_grid->currentIndex().row() != row)
            m_grid->setCurrentIndex(m_model->index(row, 0));
        else if (row < 0)
            m_grid->selectionModel()->clear();
    });
    layout()->addWidget(m_grid);
}

void frmAccountManager::keepColumnWidths()
{
    const QHeaderView *header = m_grid->horizontalHeader();
    // An empty list says nothing about useful widths, so the stored ones are left alone.
    if (header->count() == 0 || m_model->rowCount() == 0)
        return;
    QList<int> widths;
    // Widths go by logical index, so a column the operator has moved still gets its own width
    // back.
    for (int i = 0; i < header->count(); ++i)
        widths << header->sectionSize(i);
    g_sessionColumnWidths = widths;
}

void frmAccountManager::restoreColumnWidths()
{
    QHeaderView *header = m_grid->horizontalHeader();
    if (m_model->rowCount() == 0)
        return;
    m_applyingWidths = true;
    // Differs on the first load, when nothing is stored yet: the columns are then fitted to their
    // contents and the result becomes the session's widths.
    if (g_sessionColumnWidths.size() == header->count()) {
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i, g_sessionColumnWidths.at(i));
    } else {
        m_grid->resizeColumnsToContents();
        keepColumnWidths();
    }
    m_applyingWidths = false;
}

void frmAccountManager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_loaded stays false after a failed load, so showing the window again makes a new attempt.
    if (!m_loaded && !load())
        ChildWindow::closeLater(this);
}

void frmAccountManager::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        General::showError(DlError::AccountManagerBusy.arg(m_busyMessage));
        event->ignore();
        return;
    }
    // The main window keeps this object; showing it again loads it anew.
    m_filterTimer->stop();
    m_model->setRecordSet(nullptr);
    m_accounts.reset();
    m_loaded = false;
    event->accept();
}

void frmAccountManager::showError(ErrorName name, bool exclamation)
{
    showError(name, name.text.toString(), exclamation);
}

void frmAccountManager::showError(ErrorName name, const QString &text, bool exclamation)
{
    General::showError(name, text, exclamation ? General::OkExclamation : General::OkOnly);
}

void frmAccountManager::setBusy(bool busy, const QString &message)
{
    m_busy = busy;
    // The message counts only while busy; without one, or when no longer busy, the default text
    // comes back.
    m_busyMessage = busy && !message.isEmpty() ? message : NotBusy;
}

bool frmAccountManager::load()
{
    // Checked before beginWait, so this return has no wait to end.
    if (!m_connection.isOpen()) {
        showError(DlError::AccountListConnection, true);
        return false;
    }
    beginWait();
    try {
        openAccountList();
        // The query's order is this sort.
        m_sortText = InitialSort;
    } catch (const std::exception &error) {
        endWait();
        General::showError(error, General::OkExclamation);
        return false;
    }
    // Choosing "Don't Care" counts as a change: the filters are first
    // evaluated a few seconds after the window opens.
    m_jobFilter->setCurrentIndex(0);
    // Text still in the filter boxes from an earlier showing takes effect through this timer too.
    restartFilterTimer();
    m_model->setRecordSet(m_accounts.get());
    showCurrentRow();
    m_loaded = true;
    endWait();
    // The parent is a sub window only when the form sits in an MDI area; elsewhere it keeps its
    // size.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->showMaximized();
    return true;
}

void frmAccountManager::openAccountList()
{
    // The new list is opened in a local variable first: if that throws, the model and the old list
    // are untouched. On success the model is left unbound, and the caller has to bind it.
    auto accounts = std::make_unique<RecordSet>();
    accounts->open(m_connection, accountListQuery(m_connection.dialect()), {}, QStringLiteral("tblCustomer"),
        { QStringLiteral("AccountId") });
    m_model->setRecordSet(nullptr);
    m_accounts = std::move(accounts);
}

void frmAccountManager::beginWait()
{
    // Only the outermost wait changes the cursor and the controls. When refresh calls applyFilter
    // the depth goes from 1 to 2 and back to 1, so the controls stay off until refresh ends its
    // own wait.
    if (m_waitDepth++ > 0)
        return;
    setCursor(Qt::WaitCursor);
    General::disableControls(this);
}

void frmAccountManager::endWait()
{
    if (--m_waitDepth > 0)
        return;
    // Brings the depth back to 0 if endWait was called once too often, so the next beginWait still
    // counts as the outermost.
    m_waitDepth = 0;
    General::enableControls(this);
    // Commands whose windows are missing stay off.
    m_commands->updateAvailability();
    // Runs after updateAvailability and copies each action's state to its button, so that no
    // button is on while its action is off.
    for (QAction *action : m_toolBar->actions()) {
        if (QWidget *button = m_toolBar->widgetForAction(action))
            button->setEnabled(action->isEnabled());
    }
    unsetCursor();
}

void frmAccountManager::restartFilterTimer()
{
    // Starting a running timer begins the delay again, so the filter waits until the operator has
    // paused and not for each keystroke.
    m_filterTimer->start(FilterDelayMilliseconds);
}

bool frmAccountManager::isFilterPending() const
{
    return m_filterTimer->isActive();
}

AccountFilter frmAccountManager::filterFromControls() const
{
    AccountFilter filter;
    filter.folderPrefix = m_folderFilter->text();
    filter.accountNumberPrefix = m_accountNumberFilter->text();
    // Index 0 and the initial -1 both mean no restriction on jobs.
    filter.scheduledOnly = m_jobFilter->currentIndex() == ScheduledEntry;
    return filter;
}

bool frmAccountManager::selectAccount(const QVariant &accountId)
{
    // Needs an open list. The column is looked up once here instead of for every row searched.
    const int column = m_accounts->fieldIndex(QStringLiteral("AccountId"));
    return m_accounts->find(
        [column, accountId](const RecordSet::Row &row) { return row.value(column) == accountId; }, true);
}

int frmAccountManager::shownRow() const
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    // Gives -1 unless exactly one row is selected.
    return selected.size() == 1 ? selected.first().row() : -1;
}

void frmAccountManager::applyFilter()
{
    // Needed when the call does not come from the timer: a timeout still pending would filter a
    // second time.
    m_filterTimer->stop();
    if (!m_accounts)
        return;
    beginWait();
    QVariant selected;
    // The current account is remembered by its id, because row numbers change with the filter.
    // Before the first or after the last row there is no current account to read.
    if (m_accounts->recordCount() > 0 && !m_accounts->isBOF() && !m_accounts->isEOF())
        selected = m_accounts->value(QStringLiteral("AccountId"));
    // Kept so that a filter that cannot be applied leaves the list under the one it had.
    const RecordSet::Predicate previous = m_accounts->filter();
    try {
        m_accounts->setFilter(filterFromControls().predicate(*m_accounts));
    } catch (const std::exception &error) {
        qCWarning(lcAccountManager) << "filter failed:" << error.what();
        m_accounts->setFilter(previous);
        endWait();
        showError(DlError::AccountFilterCharacter, true);
        return;
    }
    // The empty result stands: the previous filter is not put back, and the grid shows no
    // selection.
    if (m_accounts->recordCount() == 0) {
        showCurrentRow();
        endWait();
        showNoRecordsFound();
        return;
    }
    // An account that the new filter hides cannot be found again, so the list goes to its first
    // row.
    if (!selected.isValid() || !selectAccount(selected))
        m_accounts->moveFirst();
    showCurrentRow();
    endWait();
}

void frmAccountManager::showNoRecordsFound()
{
    // Both texts are filled in by one call to arg, in a single pass, so a "%2" typed as folder
    // appears as typed and is not replaced by the account number.
    MessageBoxService::instance()->messageBox(
        QStringLiteral(
            "No records found with the current filter criteria.\nFolder starting with '%1' and Account# "
            "starting with '%2'")
            .arg(m_folderFilter->text(), m_accountNumberFilter->text()),
        MessageBoxService::OkOnly);
}

void frmAccountManager::sortByColumn(int column)
{
    if (!m_accounts || column == AccountListModel::NotesColumn)
        return;
    beginWait();
    const QString field = m_model->column(column).field;
    const QString ascending = field + QStringLiteral(" ASC");
    // A second click on the same column turns the order round: "Folder ASC" becomes "Folder DESC"
    // and then "Folder ASC" again. Another column starts ascending.
    const QString next = m_sortText == ascending ? field + QStringLiteral(" DESC") : ascending;
    try {
        m_accounts->setSort(next);
        // Set only after the sort has succeeded, so the text describes the order really shown.
        m_sortText = next;
    } catch (const std::exception &error) {
        qCWarning(lcAccountManager) << "sort failed:" << error.what();
        // Drops the sort altogether and clears the text with it, so the next click on any column
        // starts ascending.
        m_accounts->setSort(QString());
        m_sortText.clear();
        showCurrentRow();
        endWait();
        showError(DlError::SortAccounts);
        return;
    }
    showCurrentRow();
    endWait();
}

void frmAccountManager::refresh()
{
    if (!m_accounts)
        return;
    // A filter typed but not yet applied is applied with the re-read: one
    // click shows what the filter boxes say, and the list does not change
    // again under the operator's hand a moment later.
    const bool filterTyped = m_filterTimer->isActive();
    m_filterTimer->stop();
    beginWait();
    QVariant selected;
    if (m_accounts->recordCount() > 0 && !m_accounts->isBOF() && !m_accounts->isEOF())
        selected = m_accounts->value(QStringLiteral("AccountId"));
    try {
        // The model is unbound while the rows are read again, so the grid cannot ask for rows that
        // are being replaced. Binding it afterwards resets the model, which restores the column
        // widths.
        m_model->setRecordSet(nullptr);
        m_accounts->requery();
        m_model->setRecordSet(m_accounts.get());
    } catch (const std::exception &error) {
        // The rows and the current row stay as they were read before.
        m_model->setRecordSet(m_accounts.get());
        showCurrentRow();
        endWait();
        General::showError(error, General::OkExclamation);
        return;
    }
    // The id finds the same account even if rows were added or removed before it; if the account
    // is gone, the first row becomes current. An empty list is left without a current row.
    if (m_accounts->recordCount() > 0 && (!selected.isValid() || !selectAccount(selected)))
        m_accounts->moveFirst();
    // Comes after the account has been found again, because applyFilter takes the account to keep
    // from the current row.
    if (filterTyped)
        applyFilter();
    showCurrentRow();
    endWait();
}

void frmAccountManager::showCurrentRow()
{
    // Binding the grid again forgets its selection: it shows the list's
    // current row again, current and selected, the row every command works
    // on; without a current row nothing is shown selected.
    const int row = m_model->currentRow();
    QItemSelectionModel *selection = m_grid->selectionModel();
    if (row < 0) {
        selection->clear();
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row, 0));
    // Making an index current does not guarantee that its row is selected, for instance when it
    // already was the current one. In that case the row is selected explicitly, replacing any
    // other selection.
    if (shownRow() != row)
        selection->select(
            m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
