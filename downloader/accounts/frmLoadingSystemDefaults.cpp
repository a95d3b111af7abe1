/*
 * Shows the stored row of loading-system defaults and writes the operator's changes back. load()
 * opens the row into a record set, binds the option frames and the check box to its fields and
 * sets whether OK is enabled; exec() runs it before the dialog appears. OK then sends the record
 * set's changes to the database inside a transaction, and the dialog closes only when that
 * succeeds. Connection and operator have to be set first, since both setters throw once the record
 * set exists.
 */
#include "frmLoadingSystemDefaults.h"

#include "JobFormParts.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/Operator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/base/ProgramFolder.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/WindowFit.h"
#include "schema/TableCatalog.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLoadingDefaults, "korvel.accounts.loadingdefaults")

namespace
{

const QString DefaultsTable = QStringLiteral("tblLoadingSysDefaults");
// The row KorvelDL edits; the server reads the table's first row.
constexpr int EditedServerId = 1;

} // namespace

frmLoadingSystemDefaults::frmLoadingSystemDefaults(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoadingSystemDefaults"));
    setWindowTitle(tr("Loading System Defaults"));
    // With CustomizeWindowHint only the parts named here are shown, so the title bar has no close
    // button and the operator leaves through the dialog's own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    createControls();
}

frmLoadingSystemDefaults::~frmLoadingSystemDefaults()
{
    // The bindings hold a plain pointer to the record set. Left to the QObject parent they would
    // be deleted after the members, when m_defaults is already gone, so they are deleted here
    // first. Before a successful load the pointer is null and the delete does nothing.
    delete m_bindings;
}

void frmLoadingSystemDefaults::setConnection(const DbConnection &connection)
{
    // The open record set is the test, not m_loaded. The row was read through this connection, and
    // saving starts its transaction on m_connection, so the two must not come apart.
    if (m_defaults)
        throw DlError::LoadingDefaultsReadOnly.arg(QLatin1String("Connection"));
    m_connection = connection;
}

void frmLoadingSystemDefaults::setCurrentOperator(const std::shared_ptr<Operator> &currentOperator)
{
    // load() works out the state of OK from this operator, so a later change would leave the
    // button showing the former operator's rights.
    if (m_defaults)
        throw DlError::LoadingDefaultsReadOnly.arg(QLatin1String("CurrentOperator"));
    m_currentOperator = currentOperator;
}

void frmLoadingSystemDefaults::createControls()
{
    // The second four captions repeat the first four with the panel's own choice put first:
    // caption 1 is "Upload" and caption 5 is "Upload (unless panel specified)". Keep both halves
    // in the same order.
    m_unscheduledCalls = JobFormParts::createOptionFrame(this, QStringLiteral("fraUnscheduledCalls"),
        tr("Unscheduled calls"), QStringLiteral("optUnscheduledCall"),
        { tr("Do &not accept"), tr("&Upload"), tr("&Download"), tr("&User specified"),
            tr("Do &not accept (unless panel specified)"), tr("Upload (unless panel specified)"),
            tr("Download (unless panel specified)"), tr("User specified (unless panel specified)") },
        &m_unscheduledOptions, 2);
    m_loadConflicts = JobFormParts::createOptionFrame(this, QStringLiteral("fraLoadConflicts"),
        tr("Load conflicts"), QStringLiteral("optLoadConflicts"),
        { tr("Abort load"), tr("Downloader override"), tr("Panel override") }, &m_conflictOptions, 3);
    m_autoCreate = new TFCheckbox(this);
    m_autoCreate->setObjectName(QStringLiteral("chkAutoCreate"));
    m_autoCreate->setCaption(tr("Auto create accounts"));
    // The server refuses unknown accounts whatever the row says, so the
    // setting is shown but never changed here.
    m_autoCreate->setEnabled(false);

    m_ok = JobFormParts::createOkButton(this);
    m_ok->setDefault(true);
    m_cancel = JobFormParts::createCancelButton(this);
    m_help = JobFormParts::createHelpButton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_unscheduledCalls);
    layout->addWidget(m_loadConflicts);
    layout->addWidget(m_autoCreate);
    layout->addLayout(buttons);
    WindowFit::fixedDialog(this);

    // OK goes to save() and not straight to accept(), so a failed save keeps the dialog open.
    connect(m_ok, &QPushButton::clicked, this, &frmLoadingSystemDefaults::save);
    connect(m_cancel, &QPushButton::clicked, this, &frmLoadingSystemDefaults::reject);
    connect(m_help, &QPushButton::clicked, this, &frmLoadingSystemDefaults::showHelp);
}

// A repeated call after success returns at once, so the controls are bound only once. After a
// failure to open, both m_loaded and m_defaults are unchanged and the call can be tried again.
bool frmLoadingSystemDefaults::load()
{
    if (m_loaded)
        return true;
    try {
        OpenDefaults();
    } catch (const DbError &error) {
        qCWarning(lcLoadingDefaults) << "opening the loading defaults failed:" << error.text();
        General::showError(DlError::LoadingDefaultsTable);
        // Without its row the dialog has nothing to show or save.
        return false;
    }
    // Has to follow OpenDefaults(), because the bindings are given the record set that it creates.
    BindControls();
    ConfigureForm();
    m_helpFile = programFile(QStringLiteral("Korvel_DL.hlp"));
    m_loaded = true;
    return true;
}

int frmLoadingSystemDefaults::exec()
{
    if (!load())
        return Rejected;
    return QDialog::exec();
}

// Opens into a local record set and hands it to the member only when open() has returned. If
// open() throws, m_defaults stays null and the setters still accept a connection and an operator.
void frmLoadingSystemDefaults::OpenDefaults()
{
    const TableDef *table = TableCatalog::table(DefaultsTable);
    auto defaults = std::make_unique<RecordSet>();
    // Table and column names cannot be bound as parameters, so they are quoted into the text,
    // while the id 1 is passed for the question mark.
    defaults->open(m_connection,
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
            .arg(TableCatalog::quoted(table->name), table->quotedColumn(QStringLiteral("ServerId"))),
        { EditedServerId }, table->name);
    m_defaults = std::move(defaults);
}

void frmLoadingSystemDefaults::BindControls()
{
    m_bindings = new BindingCollection(this);
    // Only a borrowed pointer: the dialog keeps ownership of the record set.
    m_bindings->setRecordSet(m_defaults.get());
    m_bindings->add(m_unscheduledCalls, QStringLiteral("value"), QStringLiteral("DefaultLoadType"));
    m_bindings->add(m_loadConflicts, QStringLiteral("value"), QStringLiteral("LoadConfictPreference"));
    m_bindings->add(m_autoCreate, QStringLiteral("value"), QStringLiteral("AllowAutoAccountCreation"));
}

void frmLoadingSystemDefaults::ConfigureForm()
{
    // Without an operator the left side is already false, so OK is disabled and hasAuthority() is
    // not called on a null pointer.
    m_ok->setEnabled(m_currentOperator && m_currentOperator->hasAuthority(Operator::LoadingSystemDefaults));
}

// Any database error but a concurrency conflict is shown and ends the call there. A conflict goes
// on to the second try block, which reads the row again.
int frmLoadingSystemDefaults::SaveDefaults()
{
    try {
        // A move by zero rows keeps the position. The tests make sure that there is a current row
        // to make it from.
        if (m_defaults->recordCount() > 0 && !m_defaults->isBOF() && !m_defaults->isEOF())
            m_defaults->move(0);
        // The update and the row check share one transaction, and commit() is reached only when
        // neither of them threw.
        DbTransaction transaction(m_connection);
        m_defaults->updateBatch();
        if (m_defaults->recordCount() > 0)
            JobFormParts::requireRow(m_connection, DefaultsTable, QStringLiteral("ServerId"), EditedServerId);
        transaction.commit();
        return 0;
    } catch (const DbError &error) {
        qCWarning(lcLoadingDefaults) << "saving the loading defaults failed:" << error.text();
        // After other errors the record set is not read again, so the operator's entries are kept
        // for another attempt.
        if (error.errorClass() != DbErrorClass::Concurrency) {
            General::showError(error, General::OkExclamation);
            return 1;
        }
        General::showError(DlError::LoadingDefaultsChanged);
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
        return 1;
    }
    // Show what is stored now.
    try {
        // Replaces the rejected changes with the stored row. The row may have gone in the
        // meantime, hence the count before moveFirst().
        m_defaults->requery();
        if (m_defaults->recordCount() > 0)
            m_defaults->moveFirst();
    } catch (const DbError &error) {
        General::showError(error, General::OkExclamation);
    }
    // Still 1 after a successful reread: nothing was saved, and the operator should see the stored
    // values before deciding again.
    return 1;
}

void frmLoadingSystemDefaults::save()
{
    if (SaveDefaults() == 0)
        accept();
}

void frmLoadingSystemDefaults::showHelp()
{
    // The path is filled in by load() and is empty before that.
    HelpService::showHelp(m_helpFile, HelpService::ShowContext, HelpContext);
}
