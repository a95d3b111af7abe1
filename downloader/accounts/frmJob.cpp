/*
 * Loads one account's job and panel phone number into bound controls and writes both back
 * together. load() opens the account and the job record set that depends on it, starts a new job
 * from the defaults row, binds the controls and fills the transfer lists. OK runs saveJob(), which
 * checks the input, copies the lists into the job row and commits both record sets in one
 * transaction, or restores their pending edits. m_jobSet also marks the job as open: once it
 * exists, the setters for account, connection and mode throw.
 */
#include "frmJob.h"

#include "Customer.h"
#include "FieldNameSetCollection.h"
#include "JobFormParts.h"
#include "JobTable.h"
#include "common/FilterValidatorUC.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"

#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcJobForm, "korvel.accounts.job")

namespace
{

const QString JobTableName = QStringLiteral("tblJob");
// Handed to the validator as the accepted set. Its letters are upper case, and checkPhoneNumber()
// raises an accepted number to match.
const QString PhoneCharacters = QStringLiteral("0-9*#A-D,W!");
// With AP, hh counts in twelve hours: 14:30 shows as 02:30 PM.
const QString PickerFormat = QStringLiteral("MM/dd/yyyy hh:mm AP");
constexpr int PhoneMaxLength = 24;

} // namespace

frmJob::frmJob(QWidget *parent)
    : JobFormBase(parent)
{
    setObjectName(QStringLiteral("frmJob"));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked back, so
    // the dialog is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    createControls();
}

// Both collections are children of the dialog. Left to QObject's destructor they would outlive the
// unique_ptr members, and so the record sets they watch. After a failed or skipped load() the
// pointers are null and the deletes do nothing.
frmJob::~frmJob()
{
    // The bindings go before the record sets they watch; the Customer's end
    // releases the account's lock.
    delete m_customerBindings;
    delete m_jobBindings;
}

void frmJob::setAccountNumber(const QString &accountNumber)
{
    // The open record set, the lock and the window title all belong to the number given before
    // loading, so a later change would leave them on another account.
    if (m_jobSet)
        throw DlError::JobPropertyReadOnly.arg(QLatin1String("AccountNumber"));
    m_accountNumber = accountNumber;
}

void frmJob::setConnection(const DbConnection &connection)
{
    if (m_jobSet)
        throw DlError::JobPropertyReadOnly.arg(QLatin1String("Connection"));
    m_connection = connection;
}

void frmJob::setMode(int mode)
{
    // OpenJobRecord() decides by the mode whether a job row must be absent or present, so the mode
    // has to be settled before that check.
    if (m_jobSet)
        throw DlError::JobPropertyReadOnly.arg(QLatin1String("Mode"));
    m_mode = mode;
}

void frmJob::createControls()
{
    // The frames come first because the phone box and its label are placed inside
    // m_connectionType.
    createChoiceFrames();
    m_panelPhone = new QLineEdit(m_connectionType);
    m_panelPhone->setObjectName(QStringLiteral("txtPanelPhone1"));
    m_panelPhone->setMaxLength(PhoneMaxLength);
    // Lets eventFilter() see the box lose the focus without a QLineEdit subclass.
    m_panelPhone->installEventFilter(this);
    auto *connectionGrid = static_cast<QGridLayout *>(m_connectionType->layout());
    connectionGrid->addWidget(new QLabel(tr("Phone number to dial:"), m_connectionType), 2, 0);
    connectionGrid->addWidget(m_panelPhone, 3, 0);

    QVBoxLayout *layout = createButtonsAndLists(TransferModeLists::HistoryOnDownload::DontTransfer);
    layout->addWidget(createAdvancedPart());
    connect(m_ok, &QPushButton::clicked, this, &frmJob::saveJob);
}

QWidget *frmJob::createAdvancedPart()
{
    createAdvancedPartWidget();
    createPermaJobTypeFrame();
    m_startTime = new QDateTimeEdit(m_advancedPart);
    m_startTime->setObjectName(QStringLiteral("dtpStartTime"));
    m_startTime->setDisplayFormat(PickerFormat);
    m_stopTime = new QDateTimeEdit(m_advancedPart);
    m_stopTime->setObjectName(QStringLiteral("dtpStopTime"));
    m_stopTime->setDisplayFormat(PickerFormat);
    createAllowEarlyCallinBox();

    auto *grid = new QGridLayout(m_advancedPart);
    grid->setContentsMargins(0, 0, 0, 0);
    // Spans three rows, so the frame stands beside the start time, the stop time and the early
    // call-in box.
    grid->addWidget(m_permaJobType, 0, 0, 3, 1);
    grid->addWidget(new QLabel(tr("Start time:"), m_advancedPart), 0, 1);
    grid->addWidget(m_startTime, 0, 2);
    grid->addWidget(new QLabel(tr("Stop time:"), m_advancedPart), 1, 1);
    grid->addWidget(m_stopTime, 1, 2);
    grid->addWidget(m_allowEarlyCallin, 2, 1, 1, 2);
    hideAdvancedPart({ m_permaJobType, m_startTime, m_stopTime, m_allowEarlyCallin });
    return m_advancedPart;
}

bool frmJob::load()
{
    // A caller may load first and then call exec(); the second call must not open the account
    // again.
    if (m_loaded)
        return true;
    try {
        setWindowTitle(QStringLiteral("Job for account # %1").arg(m_accountNumber));
        // The order matters: binding needs open record sets, and the transfer lists are filled
        // from the job row, which for a new job exists only after CopyJobDefaults().
        OpenJobRecord();
        BindControls();
        // The flag offers the LED category: a revision equal to LastRevisionWithoutLeds still
        // passes false, the next one true.
        FillTransferLists(*m_jobSet, m_panelVersion > JobTable::LastRevisionWithoutLeds);
        ConfigureForm();
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
        // The bindings go before the record set they watch. Resetting m_customer then releases the
        // account's lock at once, not when the dialog is destroyed, and the null pointers keep the
        // destructor from deleting twice.
        delete m_customerBindings;
        m_customerBindings = nullptr;
        delete m_jobBindings;
        m_jobBindings = nullptr;
        m_customer.reset();
        return false;
    }
    m_loaded = true;
    return true;
}

void frmJob::OpenJobRecord()
{
    // Held locally until OpenCustomer() succeeds, so an account that fails to open never reaches
    // m_customer.
    auto customer = std::make_unique<Customer>();
    customer->setConnection(m_connection);
    customer->OpenCustomer(m_accountNumber, true);
    m_customer = std::move(customer);
    m_customer->CreateCustomerDependentRecordSet(m_jobSet, JobTableName);
    // A new job needs an account without one; editing and viewing need an existing row. Either
    // mismatch ends load() with its own message.
    if (m_mode == NewJob && m_jobSet->recordCount() > 0)
        throw KorvelError(DlError::JobExists);
    if (m_mode != NewJob && m_jobSet->recordCount() == 0)
        throw KorvelError(DlError::NoJob);
    if (m_mode == NewJob)
        CopyJobDefaults();
    else
        m_jobSet->moveFirst();
}

// Adds the new job's row and fills it from the defaults. The row stays pending until saveJob(), so
// cancelling stores nothing. The cause of a failure goes to the log, while the operator sees the
// one JobDefaultsAccess message.
void frmJob::CopyJobDefaults()
{
    try {
        const TableDef *table = TableCatalog::table(QStringLiteral("tblJobDefaults"));
        RecordSet defaults;
        defaults.open(m_connection,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                .arg(TableCatalog::quoted(table->name), table->quotedColumn(QStringLiteral("PanelType"))),
            { JobTable::JobDefaultsPanelType });
        if (defaults.recordCount() == 0)
            throw DbError(DbErrorClass::Other, QStringLiteral("No job defaults row for panel type 13."));
        defaults.moveFirst();

        // Read once, so that start and stop time are counted from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        m_jobSet->addNew();
        m_jobSet->setValue(
            QStringLiteral("AccountId"), m_customer->recordSet()->value(QStringLiteral("AccountId")));
        for (const char *column : { "ConnectionType", "LoadType", "AllowEarlyCallin", "PermaJobLoadType" })
            m_jobSet->setValue(QLatin1String(column), defaults.value(QLatin1String(column)));
        m_jobSet->setValue(QStringLiteral("StartTime"), now);
        const bool withinTheHour
            = defaults.value(QStringLiteral("StopTimeUnits")).toInt() == JobTable::WithinTheHour;
        // With a start of 1 March 10:20, the hour option stops at 11:20 the same day; otherwise a
        // DaysTilStop of 3 stops on 4 March at 10:20.
        m_jobSet->setValue(QStringLiteral("StopTime"),
            withinTheHour ? now.addSecs(60 * 60)
                          : now.addDays(defaults.value(QStringLiteral("DaysTilStop")).toInt()));
        for (const QString &column : JobTable::transferModeColumns())
            m_jobSet->setValue(column, defaults.value(column));
        m_jobSet->setValue(
            QStringLiteral("ClearEventBuffer"), defaults.value(QStringLiteral("ClearEventBuffer")));
    } catch (const std::exception &error) {
        qCWarning(lcJobForm) << "copying the job defaults failed:" << error.what();
        throw KorvelError(DlError::JobDefaultsAccess);
    }
}

void frmJob::BindControls()
{
    // Two collections, because the phone number is a column of the account's record set while the
    // other controls edit the job row.
    m_customerBindings = new BindingCollection(this);
    m_customerBindings->setRecordSet(m_customer->recordSet());
    m_customerBindings->add(m_panelPhone, QStringLiteral("text"), QStringLiteral("PanelPhoneNumberLine1"));

    m_jobBindings = new BindingCollection(this);
    m_jobBindings->setRecordSet(m_jobSet.get());
    m_jobBindings->add(m_startTime, QStringLiteral("dateTime"), QStringLiteral("StartTime"));
    m_jobBindings->add(m_stopTime, QStringLiteral("dateTime"), QStringLiteral("StopTime"));
    m_jobBindings->add(m_allowEarlyCallin, QStringLiteral("value"), QStringLiteral("AllowEarlyCallin"));
    m_jobBindings->add(m_connectionType, QStringLiteral("value"), QStringLiteral("ConnectionType"));
    m_jobBindings->add(m_loadType, QStringLiteral("value"), QStringLiteral("LoadType"));
    m_jobBindings->add(m_clearEventBuffer, QStringLiteral("value"), QStringLiteral("ClearEventBuffer"));
    m_jobBindings->add(m_permaJobType, QStringLiteral("value"), QStringLiteral("PermaJobLoadType"));
    // Selecting the bound load type configures the lists' frame; the
    // categories do not exist yet, so the lists are not refilled.
    ConfigureXferModeFrame(m_loadType->value());
}

void frmJob::ConfigureForm()
{
    // saveJob() runs only from a click on OK, so disabling the button is what keeps a viewed job
    // from being written.
    m_ok->setEnabled(m_mode != ViewJob);
}

// Returns false for a refused number and leaves the text as typed; an accepted one is raised to
// upper case, so 9,w555 becomes 9,W555.
bool frmJob::checkPhoneNumber()
{
    FilterValidatorUC validator;
    validator.setCharSet(PhoneCharacters);
    const QString text = m_panelPhone->text();
    if (!validator.isValid(text, true))
        return false;
    // Setting the text clears the box's selection and undo history, so a number already in upper
    // case is left alone.
    if (text != text.toUpper())
        m_panelPhone->setText(text.toUpper());
    return true;
}

bool frmJob::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panelPhone && event->type() == QEvent::FocusOut && isVisible() && !m_checkingPhone) {
        // Only moving to another control of the form leaves the box (not a
        // message box or another window); OK checks the number itself and
        // Cancel checks nothing.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt has already moved the focus when FocusOut arrives, so this is the control that gains
        // it.
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next != m_ok
            && next != m_cancel) {
            // Keeps a further focus change during the check, such as one caused by a message box,
            // from starting a second check.
            m_checkingPhone = true;
            const bool valid = checkPhoneNumber();
            m_checkingPhone = false;
            // The focus is still changing inside this event, so handing it back waits for the
            // event loop. With the box as context, the call is dropped if the box is destroyed
            // first.
            if (!valid)
                QTimer::singleShot(0, m_panelPhone, [box = m_panelPhone] { box->setFocus(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmJob::ValidateTransferLists()
{
    // Runs before the empty-lists test below, which must count what is left. If history is the
    // only item in Download, the move empties that list, and with Upload empty and the buffer not
    // cleared the job is refused.
    if (m_transferLists->moveItem(
            QString::fromLatin1(JobTable::HistoryBuffer), JobTable::Download, JobTable::DontTransfer))
        General::showError(DlError::JobHistoryNotDownloaded, General::OkInformation);
    if (m_transferLists->FindTransferList(QString::fromLatin1(JobTable::Zones))
        != m_transferLists->FindTransferList(QString::fromLatin1(JobTable::AccessoryModules))) {
        if (General::showError(DlError::ZonesModulesApart, General::YesNoInformation) != General::Yes)
            return false;
    }
    // A job that transfers nothing still has a purpose when it clears the event buffer.
    if (!m_clearEventBuffer->value() && m_transferLists->items(JobTable::Upload).isEmpty()
        && m_transferLists->items(JobTable::Download).isEmpty()) {
        General::showError(DlError::NoTransfer, General::OkInformation);
        return false;
    }
    return true;
}

void frmJob::WriteTransferModeList(int mode)
{
    // The lists hold category names; m_categories gives the job column behind each name.
    for (const QString &name : m_transferLists->items(mode))
        m_jobSet->setValue(m_categories->Item(name).FieldName, qint16(mode));
}

void frmJob::saveJob()
{
    // A number refused here is saved as it stands: the message is enough.
    checkPhoneNumber();
    if (m_connectionType->value() == JobTable::DialOut && m_panelPhone->text().isEmpty()
        && General::showError(DlError::NoPanelPhone, General::YesNoInformation) != General::Yes)
        return;
    if (!ValidateTransferLists())
        return;
    RecordSet *customerSet = m_customer->recordSet();
    // A batch that went through counts its rows as saved even when the
    // transaction is rolled back afterwards: the pending state is kept aside
    // so that a failed save leaves both record sets as they were.
    QTemporaryDir pending;
    // QTemporaryDir removes the folder when saveJob() returns, so a restore has to happen before
    // then.
    const QString customerFile = pending.filePath(QStringLiteral("customer"));
    const QString jobFile = pending.filePath(QStringLiteral("job"));
    try {
        WriteTransferModes();
        if (!pending.isValid())
            throw DbError(DbErrorClass::Other, QStringLiteral("No folder to keep the pending changes in."));
        // Saved after the transfer modes are written, so the files include them, and before either
        // updateBatch(), while the rows still count as changed.
        customerSet->save(customerFile);
        m_jobSet->save(jobFile);
        // Declared inside the try block, so the transaction object is gone before the handler
        // restores the record sets.
        DbTransaction transaction(m_connection);
        customerSet->updateBatch();
        m_jobSet->updateBatch();
        // The server deletes expired jobs whatever the locks say: an edit
        // that changed nothing must still fail when its row has gone.
        JobFormParts::requireRow(m_connection, JobTableName, QStringLiteral("AccountId"),
            customerSet->value(QStringLiteral("AccountId")));
        transaction.commit();
    } catch (const std::exception &error) {
        qCWarning(lcJobForm) << "saving the job of" << m_accountNumber << "failed:" << error.what();
        restorePending(customerFile, jobFile);
        General::showError(DlError::JobUpdate, General::OkOnly);
        return;
    }
    accept();
}

void frmJob::restorePending(const QString &customerFile, const QString &jobFile)
{
    const std::pair<RecordSet *, QString> sets[]
        = { { m_customer->recordSet(), customerFile }, { m_jobSet.get(), jobFile } };
    for (const auto &[set, file] : sets) {
        // Both files are written before the first updateBatch(). A missing one means the failure
        // came earlier, and the set still holds its pending edits.
        if (!QFileInfo::exists(file))
            continue;
        // Caught per set, so that one failed restore does not stop the other.
        try {
            set->openFile(file);
            set->moveFirst();
        } catch (const DbError &error) {
            qCWarning(lcJobForm) << "restoring the pending changes failed:" << error.text();
        }
    }
}
