/*
 * Shows the rows of tblLog through a record set that the grid's model reads, and loads that set
 * when the widget is shown. A change in a filter control restarts a timer; when it fires, the
 * controls are turned into a predicate on the set, and the filter is remembered so that a refresh
 * or a failed delete can set it again. Refreshing and deleting detach the model while the rows
 * change and attach it again afterwards. Deletions gather in the set and are written in one
 * transaction. Closing drops the set, so the next showing starts from the database.
 */
#include "frmLogViewer.h"

#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/ProcessIdentification.h"
#include "frmLogDeletionConfirmation.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/ChildWindow.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetModel.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLogViewer, "korvel.shell.log")

namespace
{

// Also used for the comparison in refreshDisplayedBeforeDelete(), so both sets count the same kind
// of rows. Id is not a grid column, but it is the key by which rows are deleted.
const QString LogQuery = QStringLiteral("SELECT \"Id\", \"DownloaderAccountNumber\", \"DateTime\", "
                                        "\"ProcessId\", \"Description\" FROM \"tblLog\"");
// With AP the hours run to 12: 14:05 on 3 May 2024 shows as 05/03/2024 02:05 PM.
const QString DateTimeFormat = QStringLiteral("MM/dd/yyyy hh:mm AP");
const QString PickerFormat = QStringLiteral("MM/dd/yyyy");

} // namespace

frmLogViewer::frmLogViewer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLogViewer"));
    setWindowTitle(tr("Log Viewer"));
    createControls();
    createGrid();
}

frmLogViewer::~frmLogViewer() = default;

void frmLogViewer::createControls()
{
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(PickerFormat);
    m_before = new QRadioButton(tr("Before"), this);
    m_before->setObjectName(QStringLiteral("optBefore"));
    m_after = new QRadioButton(tr("After"), this);
    m_after->setObjectName(QStringLiteral("optAfter"));
    auto *dateFrame = new QGroupBox(tr("Date"), this);
    auto *dateLayout = new QHBoxLayout(dateFrame);
    dateLayout->addWidget(m_date);
    dateLayout->addWidget(m_before);
    dateLayout->addWidget(m_after);

    m_accountNumber = new QLineEdit(this);
    m_accountNumber->setObjectName(QStringLiteral("txtAccountNumber"));
    m_accountNumber->setMaxLength(8);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    auto *accountLabel = new QLabel(tr("Account #:"), this);
    accountLabel->setBuddy(m_accountNumber);
    auto *descriptionLabel = new QLabel(tr("Description:"), this);
    descriptionLabel->setBuddy(m_description);

    m_refresh = new QPushButton(tr("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("cmdRefresh"));
    m_delete = new QPushButton(tr("Delete"), this);
    m_delete->setObjectName(QStringLiteral("cmdDelete"));

    m_filterTimer = new QTimer(this);
    m_filterTimer->setObjectName(QStringLiteral("tmrFilter"));
    // A restart begins the full wait again. Three keys typed one second apart filter once, 3000 ms
    // after the third, not three times.
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(FilterDelayMilliseconds);

    connect(m_date, &QDateEdit::dateChanged, this, &frmLogViewer::restartFilterTimer);
    // Closing the drop-down counts as a change, also when no day was picked.
    m_date->calendarWidget()->window()->installEventFilter(this);
    // The clicked signal comes from the operator and not from setChecked(), so configureForm() has
    // to start the timer itself.
    connect(m_before, &QRadioButton::clicked, this, &frmLogViewer::restartFilterTimer);
    connect(m_after, &QRadioButton::clicked, this, &frmLogViewer::restartFilterTimer);
    connect(m_accountNumber, &QLineEdit::textChanged, this, &frmLogViewer::restartFilterTimer);
    connect(m_description, &QLineEdit::textChanged, this, &frmLogViewer::restartFilterTimer);
    connect(m_filterTimer, &QTimer::timeout, this, &frmLogViewer::applyFilter);
    connect(m_refresh, &QPushButton::clicked, this, &frmLogViewer::refresh);
    connect(m_delete, &QPushButton::clicked, this, &frmLogViewer::deleteEvents);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(tr("Show only items in log where:"), this), 0, 0, 1, 4);
    filters->addWidget(dateFrame, 1, 0, 2, 1);
    filters->addWidget(accountLabel, 1, 1);
    filters->addWidget(m_accountNumber, 1, 2);
    filters->addWidget(descriptionLabel, 2, 1);
    filters->addWidget(m_description, 2, 2);
    filters->addWidget(m_refresh, 1, 3);
    filters->addWidget(m_delete, 2, 3);
    filters->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
}

// Must run after createControls(), which creates the layout that the grid is added to at the end.
void frmLogViewer::createGrid()
{
    m_model = new RecordSetModel(this);
    m_model->setReadOnly(true);
    m_model->setKeyColumn(QStringLiteral("Id"));
    // A null date gives an empty cell.
    auto dateTime = [](const QVariant &stored) {
        return stored.isNull() ? QString() : stored.toDateTime().toString(DateTimeFormat);
    };
    // Returning no value refuses the edit. The two columns with a display function need such a
    // parser, although the model is read-only.
    auto readOnly = [](const QString &, QString *) { return std::optional<QVariant>(); };
    m_model->setColumns({
        GridColumn::descriptorText(tr("Date/Time"), QStringLiteral("DateTime"), dateTime, readOnly)
            .setLocked(),
        GridColumn::text(tr("Account #"), QStringLiteral("DownloaderAccountNumber")).setLocked(),
        GridColumn::descriptorText(
            tr("Process"), QStringLiteral("ProcessId"),
            [this](const QVariant &stored) { return processText(stored); }, readOnly)
            .setLocked(),
        GridColumn::text(tr("Description"), QStringLiteral("Description")).setLocked(),
    });

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdLog"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->verticalHeader()->hide();
    m_grid->setWordWrap(false);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmLogViewer::sortByColumn);
    layout()->addWidget(m_grid);
}

// A show event also arrives when an open window is shown again; m_loaded keeps that from reading
// the log a second time and resetting the date. After a failed load the flag stays false, so a
// later showing tries again.
void frmLogViewer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loaded && !load())
        ChildWindow::closeLater(this);
}

void frmLogViewer::closeEvent(QCloseEvent *event)
{
    // The main window keeps this object; showing it again loads it anew.
    m_filterTimer->stop();
    // The model holds a bare pointer to the set, so it must let go before the set is destroyed.
    m_model->setRecordSet(nullptr);
    m_logSet.reset();
    // The texts in the account and description boxes stay. The next load starts unfiltered, and
    // the timer then applies them again.
    m_appliedFilter.reset();
    m_loaded = false;
    event->accept();
}

// Returns false after showing the error. The flag is set last, when the log is open, the process
// names are ready and the form is filled.
bool frmLogViewer::load()
{
    if (!m_connection.isOpen()) {
        General::showError(DlError::LogConnection, General::OkExclamation);
        return false;
    }
    try {
        openLogSet();
        m_processNames = std::make_unique<ProcessIdentification>();
        m_processNames->setConnection(m_connection);
        m_processNames->setProcessType(ProcessIdentification::Editor);
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
        return false;
    }
    configureForm();
    m_loaded = true;
    return true;
}

// The new set is opened in a local variable first: if that throws, the model and the old set are
// untouched. The model then releases the old set, because the assignment destroys it;
// configureForm() attaches the new one.
void frmLogViewer::openLogSet()
{
    auto logSet = std::make_unique<RecordSet>();
    logSet->open(m_connection, LogQuery, {}, QStringLiteral("tblLog"), { QStringLiteral("Id") });
    m_model->setRecordSet(nullptr);
    m_logSet = std::move(logSet);
}

void frmLogViewer::configureForm()
{
    // Ascending order puts the oldest event first, and its day becomes the starting date. An empty
    // log starts at today, and a null date leaves the picker as it was.
    m_logSet->setSort(QStringLiteral("DateTime ASC"));
    m_after->setChecked(true);
    if (m_logSet->recordCount() > 0) {
        m_logSet->moveFirst();
        const QVariant oldest = m_logSet->value(QStringLiteral("DateTime"));
        if (!oldest.isNull())
            m_date->setDate(oldest.toDateTime().date());
    } else {
        m_date->setDate(QDate::currentDate());
    }
    m_model->setRecordSet(m_logSet.get());
    m_grid->resizeColumnsToContents();
    // Choosing "After" counts as a change: the first filter applies a few
    // seconds after the window opens.
    restartFilterTimer();
    // The parent is a subwindow only when the viewer sits in an MDI area; elsewhere its size is
    // left alone.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
        subWindow->showMaximized();
}

// Watches the popup window that holds the calendar, not the calendar itself. The event is passed
// on, so the popup hides as usual.
bool frmLogViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && m_date && watched == m_date->calendarWidget()->window())
        restartFilterTimer();
    return QWidget::eventFilter(watched, event);
}

void frmLogViewer::restartFilterTimer()
{
    m_filterTimer->start(FilterDelayMilliseconds);
}

// Anything but a checked Before counts as After, so a side is set in any case. The texts are taken
// as typed, without trimming.
LogFilter frmLogViewer::filterFromControls() const
{
    LogFilter filter;
    filter.date = m_date->date();
    filter.side = m_before->isChecked() ? LogFilter::DateSide::Before : LogFilter::DateSide::After;
    filter.accountPrefix = m_accountNumber->text();
    filter.descriptionPrefix = m_description->text();
    return filter;
}

// Calls are not counted: the first setBusy(false) ends the busy state, so busy sections must not
// be nested.
void frmLogViewer::setBusy(bool busy)
{
    if (busy) {
        General::disableControls(this);
        setCursor(Qt::WaitCursor);
    } else {
        General::enableControls(this);
        unsetCursor();
    }
}

void frmLogViewer::applyFilter()
{
    // The slot can also be called directly; stopping the timer keeps a pending timeout from
    // filtering a second time.
    m_filterTimer->stop();
    if (!m_logSet)
        return;
    setBusy(true);
    try {
        const LogFilter filter = filterFromControls();
        m_logSet->setFilter(filter.predicate());
        // Recorded after setFilter() has succeeded, so a predicate that is refused leaves the last
        // working filter on record for refresh() and the delete.
        m_appliedFilter = filter;
        if (m_logSet->recordCount() == 0)
            showNoRecordsFound();
    } catch (const std::exception &error) {
        qCWarning(lcLogViewer) << "filter failed:" << error.what();
        General::showError(DlError::LogFilterCharacter, General::OkExclamation);
    }
    setBusy(false);
}

void frmLogViewer::showNoRecordsFound()
{
    const LogFilter filter = filterFromControls();
    const QStringList lines = {
        tr("No records found with the current filter criteria."),
        tr("Description starting with '%1'").arg(filter.descriptionPrefix),
        tr("Account # starting with '%1'").arg(filter.accountPrefix),
        tr("Date starting before/after '%1'").arg(filter.date.toString(PickerFormat)),
    };
    MessageBoxService::instance()->messageBox(lines.join(QLatin1Char('\n')), MessageBoxService::OkOnly);
}

void frmLogViewer::sortByColumn(int column)
{
    if (!m_logSet)
        return;
    // The column shows a name translated from the stored number, so sorting by the field would not
    // give the order of the names on screen.
    if (m_model->column(column).field.compare(QStringLiteral("ProcessId"), Qt::CaseInsensitive) == 0) {
        General::showError(DlError::LogProcessSort, General::OkExclamation);
        return;
    }
    setCursor(Qt::WaitCursor);
    m_model->toggleSort(column);
    unsetCursor();
}

// Runs while the grid asks for cell texts. A failed lookup is logged and gives an empty cell,
// since an exception must not escape into Qt's drawing code.
QString frmLogViewer::processText(const QVariant &processId) const
{
    if (!m_processNames || processId.isNull())
        return QString();
    try {
        return m_processNames->translateId2Text(processId.toInt());
    } catch (const std::exception &error) {
        qCWarning(lcLogViewer) << "process name:" << error.what();
        return QString();
    }
}

void frmLogViewer::refresh()
{
    if (!m_logSet)
        return;
    setBusy(true);
    // The model must not read rows while they are replaced. attach() stands after the try block,
    // so the grid is connected again also when the requery fails.
    m_model->detach();
    try {
        m_logSet->requery();
        // The filter in effect stays in effect over the rows read again.
        if (m_appliedFilter)
            m_logSet->setFilter(m_appliedFilter->predicate());
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
    }
    m_model->attach();
    setBusy(false);
}

void frmLogViewer::deleteEvents()
{
    if (!m_logSet)
        return;
    // Stays detached through the dialog and the deletion, which moves the cursor row by row; the
    // attach at the end serves all three choices.
    m_model->detach();
    frmLogDeletionConfirmation confirmation(this);
    confirmation.exec();
    switch (confirmation.buttonSelected()) {
    case frmLogDeletionConfirmation::Cancel:
        break;
    case frmLogDeletionConfirmation::All:
        // deleteRows() removes what the filter lets through. With 500 rows and 20 displayed,
        // clearing the filter deletes 500, while Displayed leaves it on and deletes 20.
        m_logSet->clearFilter();
        m_appliedFilter.reset();
        deleteRows();
        break;
    case frmLogDeletionConfirmation::Displayed:
        if (refreshDisplayedBeforeDelete()) {
            // refresh() detaches and attaches by itself, so the model is attached before it and
            // detached again after it to keep the calls in pairs.
            m_model->attach();
            refresh();
            m_model->detach();
        }
        deleteRows();
        break;
    }
    m_model->attach();
}

// Whether rows written or deleted since the last read change what the filter
// shows, and the operator wants them deleted too.
bool frmLogViewer::refreshDisplayedBeforeDelete()
{
    try {
        RecordSet current;
        current.open(m_connection, LogQuery);
        if (m_appliedFilter)
            current.setFilter(m_appliedFilter->predicate());
        // Compares numbers of rows, not their contents: 12 stored against 10 loaded leads to the
        // question, 10 against 10 does not.
        if (current.recordCount() == m_logSet->recordCount())
            return false;
    } catch (const std::exception &error) {
        // When the comparison fails, the deletion goes on with the rows already loaded.
        qCWarning(lcLogViewer) << "cannot compare with the stored log:" << error.what();
        return false;
    }
    const int answer = MessageBoxService::instance()->messageBox(
        tr("Unrefreshed data is similar to the displayed data, do you want to delete it also?"),
        MessageBoxService::YesNo, tr("Unrefreshed data"));
    return answer == MessageBoxService::Yes;
}

void frmLogViewer::deleteRows()
{
    setBusy(true);
    try {
        // Each deletion lowers the count, so taking the first row until none is left needs no
        // index. Nothing reaches the database until updateBatch().
        while (m_logSet->recordCount() > 0) {
            m_logSet->moveFirst();
            m_logSet->deleteRecord();
        }
        DbTransaction transaction(m_connection);
        m_logSet->updateBatch();
        transaction.commit();
    } catch (const std::exception &error) {
        qCWarning(lcLogViewer) << "deleting events failed:" << error.what();
        // The refused deletions must not ride along with a later delete.
        m_logSet->cancelBatch();
        // Sets the filter again over the rows the cancel brought back, so the grid returns to the
        // selection it had.
        if (m_appliedFilter)
            m_logSet->setFilter(m_appliedFilter->predicate());
        // Ended before the message, so the operator does not see it under a wait cursor.
        setBusy(false);
        General::showError(DlError::LogDelete, General::OkExclamation);
        return;
    }
    setBusy(false);
}
