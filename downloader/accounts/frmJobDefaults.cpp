/*
 * Edits the single row of job defaults for one panel type; frmJob starts new jobs from a row of
 * the same table. load() opens the row, binds the controls and fills the transfer lists, and OK
 * runs saveDefaults(), which copies the lists into the row and commits it. m_defaults also marks
 * the form as open, after which connection and panel type are fixed. The days box follows the
 * stop-time option through configureStopTime().
 */
#include "frmJobDefaults.h"

#include "FieldNameSetCollection.h"
#include "JobFormParts.h"
#include "JobTable.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"

#include <QGridLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcJobDefaults, "korvel.accounts.jobdefaults")

namespace
{

const QString DefaultsTable = QStringLiteral("tblJobDefaults");
// Limits of the days box. At least one day keeps the stop time of a job made from the defaults
// after its start.
constexpr int MinDays = 1;
constexpr int MaxDays = 255;

} // namespace

frmJobDefaults::frmJobDefaults(QWidget *parent)
    : JobFormBase(parent)
{
    setObjectName(QStringLiteral("frmJobDefaults"));
    setWindowTitle(tr("Job Defaults"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    createControls();
}

// The bindings are a child of the dialog and would otherwise be deleted only after m_defaults, the
// record set they watch.
frmJobDefaults::~frmJobDefaults()
{
    delete m_bindings;
}

void frmJobDefaults::setConnection(const DbConnection &connection)
{
    if (m_defaults)
        throw DlError::JobDefaultsReadOnly.arg(QLatin1String("Connection"));
    m_connection = connection;
}

void frmJobDefaults::setPanelType(int panelType)
{
    // The panel type picks the row that is opened and also the row saveDefaults() checks for, so
    // both must use the same value.
    if (m_defaults)
        throw DlError::JobDefaultsReadOnly.arg(QLatin1String("PanelType"));
    m_panelType = panelType;
}

void frmJobDefaults::createControls()
{
    createChoiceFrames();
    // History may stay in the Download list here, unlike in frmJob; WriteTransferModeList() deals
    // with it when saving.
    QVBoxLayout *layout = createButtonsAndLists(TransferModeLists::HistoryOnDownload::Download);
    layout->addWidget(createAdvancedPart());
    connect(m_ok, &QPushButton::clicked, this, &frmJobDefaults::saveDefaults);
}

QWidget *frmJobDefaults::createAdvancedPart()
{
    createAdvancedPartWidget();
    QList<QRadioButton *> stopOptions;
    m_stopTime = JobFormParts::createOptionFrame(m_advancedPart, QStringLiteral("fraStopTime"),
        tr("Stop time"), QStringLiteral("optStopTimeUnits"),
        { tr("1/2 to 1 hour from now"), tr("Days from now") }, &stopOptions);
    m_stopTimeOptions[0] = stopOptions.at(0);
    m_stopTimeOptions[1] = stopOptions.at(1);
    m_daysFromNow = new NumberTranslator(m_stopTime);
    m_daysFromNow->setObjectName(QStringLiteral("txtDaysFromNow"));
    m_daysFromNow->setMin(MinDays);
    m_daysFromNow->setMax(MaxDays);
    // The cast relies on the option frame having a grid layout.
    static_cast<QGridLayout *>(m_stopTime->layout())->addWidget(m_daysFromNow, 1, 1);
    // The stop-time rule follows the option however it was chosen.
    connect(m_stopTime, &OptionFrame::valueChanged, this, [this] { configureStopTime(m_stopTime->value()); });

    createPermaJobTypeFrame();
    createAllowEarlyCallinBox();

    auto *grid = new QGridLayout(m_advancedPart);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_stopTime, 0, 0);
    grid->addWidget(m_permaJobType, 0, 1);
    grid->addWidget(m_allowEarlyCallin, 1, 0, 1, 2);
    hideAdvancedPart({ m_stopTime, m_permaJobType, m_allowEarlyCallin });
    return m_advancedPart;
}

bool frmJobDefaults::load()
{
    if (m_loaded)
        return true;
    try {
        OpenDefaults();
        BindControls();
        // The second argument offers the LED category. frmJob derives it from the panel revision;
        // the defaults are not tied to a revision, so it is on.
        FillTransferLists(*m_defaults, true);
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
        // The pointer is cleared as well, so the destructor does not delete the bindings again.
        delete m_bindings;
        m_bindings = nullptr;
        return false;
    }
    m_loaded = true;
    return true;
}

void frmJobDefaults::OpenDefaults()
{
    const TableDef *table = TableCatalog::table(DefaultsTable);
    // Kept local until the query succeeds: after a failed open m_defaults is still null, so the
    // setters keep working and load() can be tried again.
    auto defaults = std::make_unique<RecordSet>();
    try {
        // Also passes the table's name, which frmJob's read of the same table leaves out; this
        // record set is written back by saveDefaults().
        defaults->open(m_connection,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                .arg(TableCatalog::quoted(table->name), table->quotedColumn(QStringLiteral("PanelType"))),
            { m_panelType }, table->name);
    } catch (const DbError &error) {
        qCWarning(lcJobDefaults) << "opening the job defaults failed:" << error.text();
        throw KorvelError(DlError::JobDefaultsTable);
    }
    m_defaults = std::move(defaults);
    // Exactly one row is accepted: with none there is nothing to edit, and with two it would be
    // unclear which one counts.
    if (m_defaults->recordCount() != 1)
        throw KorvelError(DlError::NoJobDefault);
    m_defaults->moveFirst();
}

void frmJobDefaults::BindControls()
{
    m_bindings = new BindingCollection(this);
    m_bindings->setRecordSet(m_defaults.get());
    m_bindings->add(m_loadType, QStringLiteral("value"), QStringLiteral("LoadType"));
    m_bindings->add(m_clearEventBuffer, QStringLiteral("value"), QStringLiteral("ClearEventBuffer"));
    m_bindings->add(m_connectionType, QStringLiteral("value"), QStringLiteral("ConnectionType"));
    m_bindings->add(m_permaJobType, QStringLiteral("value"), QStringLiteral("PermaJobLoadType"));
    m_bindings->add(m_stopTime, QStringLiteral("value"), QStringLiteral("StopTimeUnits"));
    m_bindings->add(m_daysFromNow, QStringLiteral("value"), QStringLiteral("DaysTilStop"));
    m_bindings->add(m_allowEarlyCallin, QStringLiteral("value"), QStringLiteral("AllowEarlyCallin"));
    // Called directly, because an option that already had the bound value need not report a
    // change.
    configureStopTime(m_stopTime->value());
    ConfigureXferModeFrame(m_loadType->value());
}

// The number of days matters only with the days option: frmJob ignores DaysTilStop when the stop
// time is within the hour. Disabling the box keeps its number for a later switch back.
void frmJobDefaults::configureStopTime(int units)
{
    m_daysFromNow->setEnabled(units == JobTable::DaysFromNow);
}

void frmJobDefaults::WriteTransferModeList(int mode)
{
    for (const QString &name : m_transferLists->items(mode)) {
        const QString column = m_categories->Item(name).FieldName;
        // The list keeps the item, so the message comes at every OK.
        if (mode == JobTable::Download
            && name.compare(QLatin1String(JobTable::HistoryBuffer), Qt::CaseInsensitive) == 0) {
            // A job does not download history either: frmJob moves it out of Download at OK. The
            // stored default therefore says DontTransfer, whatever the list shows.
            m_defaults->setValue(column, qint16(JobTable::DontTransfer));
            General::showError(DlError::JobDefaultsHistory, General::OkInformation);
            // Skips the general write below, which would put Download back into the column.
            continue;
        }
        m_defaults->setValue(column, qint16(mode));
    }
}

void frmJobDefaults::saveDefaults()
{
    try {
        // Done before the transaction starts, so the history message does not hold one open while
        // it waits for the operator.
        WriteTransferModes();
        DbTransaction transaction(m_connection);
        m_defaults->updateBatch();
        // A save that changed nothing must still fail when the row has gone.
        JobFormParts::requireRow(m_connection, DefaultsTable, QStringLiteral("PanelType"), m_panelType);
        transaction.commit();
    } catch (const std::exception &error) {
        qCWarning(lcJobDefaults) << "saving the job defaults failed:" << error.what();
        General::showError(DlError::JobUpdate, General::OkOnly);
        // The dialog stays open with the entries on screen; accept() is reached only after the
        // commit.
        return;
    }
    accept();
}

void frmJobDefaults::showAdvanced()
{
    JobFormBase::showAdvanced();
    // Applied after the base has shown its controls, so the days box ends up enabled only for the
    // days option.
    configureStopTime(m_stopTime->value());
}
