/*
 * Edits the operator table in a grid over a record set that holds changes in memory until OK or
 * Apply. Connection and current operator must be set before the dialog is shown, because the first
 * showing reads the rows and the setters throw from then on. An operator with the maintenance
 * right gets all rows, another one just their own. Saving checks the rows, hashes clear passwords,
 * writes the batch in one transaction and then builds a new current operator from the saved row.
 * The button actions run between beginWait() and endWait(), which also puts the rights on the
 * buttons back in force.
 */
#include "frmOperator.h"

#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/Operator.h"
#include "platform/base/ProgramFolder.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "schema/Schema.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcOperators, "korvel.shell.operators")

namespace
{

const QString LoginName = QStringLiteral("LoginName");
const QString Password = QStringLiteral("Password");
const QString UserName = QStringLiteral("UserName");
const QString Authority = QStringLiteral("Authority");
const QString AllOperators = QStringLiteral("SELECT * FROM \"tblOperator\"");
// Login names match without regard to letter case, in either dialect.
const QString OwnOperator
    = QStringLiteral("SELECT * FROM \"tblOperator\" WHERE LOWER(\"LoginName\") = LOWER(?)");
constexpr int HelpContext = 80;
// The login dialog takes passwords of up to 10 characters.
constexpr int PasswordLength = 10;
constexpr int LoginNameLength = 25;
// Position in the column list of createGrid(): User Name 0, Password 1, Name 2, Authority 3. It
// must follow any change of that order, or applyAuthority() locks the wrong column.
constexpr int AuthorityColumn = 3;

QList<GridValueItem> authorityItems()
{
    return {
        { Operator::OperatorAuthority, QStringLiteral("Operator") },
        { Operator::MasterAuthority, QStringLiteral("Master") },
        { Operator::AdministratorAuthority, QStringLiteral("Administrator") },
    };
}

} // namespace

frmOperator::frmOperator(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmOperator"));
    setWindowTitle(tr("Operator"));
    createGrid();
    createButtons();
}

frmOperator::~frmOperator() = default;

// Refused once loading has begun, because the rows belong to the connection they were read with.
void frmOperator::setConnection(const DbConnection &connection)
{
    if (m_loaded)
        throw DlError::OperatorsReadOnly.arg(QLatin1String("Connection"));
    m_connection = connection;
}

// Refused after loading for a like reason: the operator decided which rows were read and what may
// be edited.
void frmOperator::setCurrentOperator(const std::shared_ptr<Operator> &currentOperator)
{
    if (m_loaded)
        throw DlError::OperatorsReadOnly.arg(QLatin1String("CurrentOperator"));
    m_currentOperator = currentOperator;
}

void frmOperator::createGrid()
{
    m_model = new RecordSetModel(this);
    // The password cell never shows what is stored; a text typed into it is
    // the row's new password, hashed when the row is saved.
    auto hidden = [](const QVariant &) { return QString(); };
    auto typedPassword = [](const QString &typed, QString *) -> std::optional<QVariant> {
        if (typed.isEmpty())
            return std::nullopt; // an empty cell keeps the password
        return QVariant(typed);
    };
    GridColumn password = GridColumn::descriptorText(tr("Password"), Password, hidden, typedPassword);
    password.maxLength = PasswordLength;
    password.secret = true; // a new password is not shown while it is typed
    m_model->setColumns({
        GridColumn::text(tr("User Name"), LoginName, LoginNameLength),
        password,
        GridColumn::text(tr("Name"), UserName, 50),
        GridColumn::valueList(tr("Authority"), Authority, authorityItems()),
    });
    m_model->setKeyColumn(LoginName);
    // A refusal without a message, such as the empty password cell, passes silently.
    connect(m_model, &RecordSetModel::editRefused, this, [](int, int, const QString &message) {
        if (!message.isEmpty())
            MessageBoxService::instance()->messageBox(message, MessageBoxService::Exclamation);
    });

    m_grid = new RecordSetGridView(this);
    m_grid->setObjectName(QStringLiteral("grdOperators"));
    m_grid->setRecordSetModel(m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The grid takes the keyboard once it holds rows.
    connect(m_model, &QAbstractItemModel::modelReset, m_grid, qOverload<>(&QWidget::setFocus));
}

void frmOperator::createButtons()
{
    auto button = [this](const QString &text, const char *name, void (frmOperator::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter in the grid from pressing a button by accident.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_add = button(tr("Add"), "cmdAdd", &frmOperator::add);
    m_delete = button(tr("Delete"), "cmdDelete", &frmOperator::deleteCurrent);
    m_ok = button(tr("OK"), "cmdOK", &frmOperator::ok);
    // Cancel closes without writing the batch: changes since the last Apply are dropped, those
    // already applied stay.
    m_cancel = button(tr("Cancel"), "cmdCancel", &frmOperator::reject);
    m_apply = button(tr("Apply"), "cmdApply", &frmOperator::apply);
    m_help = button(tr("Help"), "cmdHelp", &frmOperator::help);

    auto *side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_delete);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_grid, 1);
    top->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_apply);
    bottom->addWidget(m_help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    setFixedSize(560, 300); // a fixed border
}

void frmOperator::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The reject is queued so that it runs after the show event has finished, not in the middle of
    // it.
    if (!m_loaded && !load())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool frmOperator::load()
{
    // Set before the read, so a failed load counts too: another show event does not try again
    // while the queued reject is waiting.
    m_loaded = true;
    try {
        openOperators();
    } catch (const std::exception &error) {
        qCWarning(lcOperators) << "cannot read operators:" << error.what();
        General::showError(DlError::OperatorsOpen, tr("Error openning operator table."), General::OkOnly);
        return false;
    }
    m_model->setRecordSet(m_operators.get());
    applyAuthority();
    updateDeleteButton();
    return true;
}

void frmOperator::openOperators()
{
    // Caught in load(), which shows its own message and ends the dialog.
    if (!m_currentOperator)
        throw KorvelError(DlError::OperatorsOpen, QStringLiteral("No operator is logged in."));
    auto operators = std::make_unique<RecordSet>();
    // Without the maintenance right the query itself is limited to the operator's row, so other
    // operators' rows never enter the set. Both ways name the table and key that the batch is
    // written by.
    if (m_currentOperator->hasAuthority(Operator::OperatorMaintenance))
        operators->open(m_connection, AllOperators, {}, QStringLiteral("tblOperator"), { LoginName });
    else
        operators->open(m_connection, OwnOperator, { m_currentOperator->loginName() },
            QStringLiteral("tblOperator"), { LoginName });
    m_operators = std::move(operators);
    findOwnRow();
}

// Remembers the row by bookmark, not by name, because the login name itself can be edited before
// the save. The search ignores case, so "anna" finds "Anna". It moves the cursor, which is then
// put on the first row.
void frmOperator::findOwnRow()
{
    m_ownRow = RecordSet::NoBookmark;
    const QString own = m_currentOperator ? m_currentOperator->loginName() : QString();
    const bool found = m_operators->find(
        [&own](const RecordSet::Row &row) {
            return row.value(LoginName).toString().compare(own, Qt::CaseInsensitive) == 0;
        },
        true);
    if (found)
        m_ownRow = m_operators->bookmark();
    if (m_operators->recordCount() > 0)
        m_operators->moveFirst();
}

// Asks for the maintenance right, while checkAdministratorRemains() looks at the Authority values
// in the rows.
bool frmOperator::isAdministrator() const
{
    return m_currentOperator && m_currentOperator->hasAuthority(Operator::OperatorMaintenance);
}

void frmOperator::applyAuthority()
{
    const bool administrator = isAdministrator();
    m_add->setEnabled(administrator);
    m_delete->setEnabled(administrator);
    QList<GridColumn> columns = m_model->columns();
    // Equal values mean the wrong state: locked for an administrator, or open for someone else.
    // Otherwise the columns are left alone, which spares the model a new set of columns at each
    // endWait().
    if (columns.at(AuthorityColumn).locked == administrator) {
        columns[AuthorityColumn].setLocked(!administrator);
        m_model->setColumns(columns);
    }
}

// Can only turn the button off, so it must run after applyAuthority(), which may turn it on.
void frmOperator::updateDeleteButton()
{
    if (!m_operators || m_operators->recordCount() == 0)
        m_delete->setEnabled(false);
}

void frmOperator::beginWait()
{
    setCursor(Qt::WaitCursor);
    General::disableControls(this);
}

void frmOperator::endWait()
{
    General::enableControls(this);
    // Comes after the general enabling, which must not leave Add, Delete or the authority column
    // open to an operator without the right.
    applyAuthority();
    updateDeleteButton();
    unsetCursor();
}

void frmOperator::add()
{
    if (!m_operators)
        return;
    beginWait();
    try {
        // Stores a half-typed cell in the row it belongs to before addNew() moves to the new one.
        m_grid->commitPendingEdit();
        m_operators->addNew();
        // The values go into the row just added. Its login name is still empty, and
        // checkLoginNames() refuses the save until one is typed.
        m_operators->setValue(Password, PasswordHash::hashPassword(Schema::defaultPassword()));
        m_operators->setValue(Authority, int(Operator::OperatorAuthority));
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
    }
    endWait();
    m_grid->setFocus();
}

void frmOperator::deleteCurrent()
{
    if (!m_operators)
        return;
    beginWait();
    try {
        m_grid->commitPendingEdit();
        // Without a current row, as in an empty table, there is nothing to ask or delete.
        if (!m_operators->isBOF() && !m_operators->isEOF()) {
            const QString text
                = tr("Do you wish to delete Operator:  %1.").arg(m_operators->value(LoginName).toString());
            const int answer = MessageBoxService::instance()->messageBox(
                text, int(MessageBoxService::YesNo) | int(MessageBoxService::Question));
            // Takes the row out of the set; the database row goes with the next OK or Apply.
            if (answer == MessageBoxService::Yes)
                m_operators->deleteRecord();
        }
    } catch (const std::exception &error) {
        // A row that cannot be deleted stays; the operator sees it still there.
        qCWarning(lcOperators) << "delete refused:" << error.what();
    }
    endWait();
}

void frmOperator::ok()
{
    beginWait();
    const bool saved = save();
    endWait();
    // After a failed save the dialog stays open with the controls enabled again, so the rows can
    // be corrected.
    if (saved)
        accept();
}

void frmOperator::apply()
{
    beginWait();
    save();
    endWait();
}

void frmOperator::help()
{
    HelpService::showHelp(
        programFile(QStringLiteral("Korvel_DL.hlp")), HelpService::ShowContext, HelpContext);
}

bool frmOperator::checkAdministratorRemains()
{
    // Without the maintenance right the set holds just the operator's own row, and finding no
    // administrator there would say nothing about the table.
    if (!isAdministrator())
        return true;
    // Searches the rows as edited, so deleting or demoting the last administrator is stopped
    // before anything is written.
    const bool found = m_operators->find(
        [](const RecordSet::Row &row) {
            return row.value(Authority).toInt() == Operator::AdministratorAuthority;
        },
        true);
    if (found)
        return true;
    General::showError(DlError::NoAdministrator, General::OkExclamation);
    return false;
}

// Checks the loaded rows for empty and repeated names, ignoring case, and stops at the first
// problem. With "Anna", "bob" and "ANNA", row 0 meets row 2 and the message names "Anna".
bool frmOperator::checkLoginNames()
{
    const int count = m_operators->recordCount();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(m_operators->row(i).value(LoginName).toString());
    for (int i = 0; i < count; ++i) {
        if (names.at(i).isEmpty()) {
            m_operators->setAbsolutePosition(i);
            General::showError(DlError::EmptyLoginName, General::OkCancelExclamation);
            return false;
        }
        // Starting after i compares each pair once and no row with itself.
        for (int j = i + 1; j < count; ++j) {
            if (names.at(i).compare(names.at(j), Qt::CaseInsensitive) == 0) {
                m_operators->setAbsolutePosition(i);
                General::showError(DlError::LoginNameUnique,
                    tr("%1 is used for more than one login name.").arg(names.at(i)),
                    General::OkCancelExclamation);
                return false;
            }
        }
    }
    return true;
}

// Typed passwords and clear-text values of an older database get their
// stored form; the clear texts never reach the database.
void frmOperator::hashPasswords()
{
    const int count = m_operators->recordCount();
    for (int i = 0; i < count; ++i) {
        const QString stored = m_operators->row(i).value(Password).toString();
        // Hashing a stored hash again would lock the operator out. The test also lets a save be
        // repeated after a failure, when some rows are already hashed.
        if (stored.isEmpty() || PasswordHash::isHashed(stored))
            continue;
        m_operators->setAbsolutePosition(i);
        m_operators->setValue(Password, PasswordHash::hashPassword(stored));
    }
}

// Returns true when the batch is committed. The checks come before the hashing and the hashing
// before the transaction, so a refused save has written nothing.
bool frmOperator::save()
{
    if (!m_operators)
        return false;
    if (!m_grid->commitPendingEdit())
        return false;
    // The steps below move the cursor through the rows, which the grid must not follow. From here
    // on, each way out has to call reattach.
    m_model->detach();
    // Remembers the operator's row so that the grid comes back to it; an empty set has none.
    const RecordSet::Bookmark current
        = m_operators->recordCount() > 0 ? m_operators->bookmark() : RecordSet::NoBookmark;
    const auto reattach = [this, current] {
        m_model->attach();
        if (current != RecordSet::NoBookmark) {
            try {
                m_operators->setBookmark(current);
            } catch (const DbError &) {
                // the row is gone: the cursor stays where the record set put it
            }
        }
    };
    // The second check is skipped when the first fails, so one message is shown, not two.
    if (!checkAdministratorRemains() || !checkLoginNames()) {
        reattach();
        return false;
    }
    try {
        hashPasswords();
        DbTransaction transaction(m_connection);
        m_operators->updateBatch();
        transaction.commit();
    } catch (const DbError &error) {
        qCWarning(lcOperators) << "save failed:" << error.text();
        switch (error.errorClass()) {
        // checkLoginNames() knows just the loaded rows; a name taken by a row outside the set is
        // found here by the database.
        case DbErrorClass::Duplicate:
            General::showError(
                DlError::LoginNameUnique, tr("User names must be unique."), General::OkInformation);
            break;
        // A row was changed elsewhere since it was read. The rows are read again, and the bookmark
        // of the operator's own row has to be found anew among them.
        case DbErrorClass::Concurrency:
            General::showError(DlError::OperatorsChanged, General::OkOnly);
            try {
                m_operators->requery();
                // Keep following the logged-in operator's row among the rows read again.
                findOwnRow();
            } catch (const std::exception &requeryError) {
                General::showError(requeryError, General::OkExclamation);
            }
            break;
        default:
            General::showError(error, General::OkExclamation);
            break;
        }
        reattach();
        return false;
    } catch (const std::exception &error) {
        General::showError(error, General::OkExclamation);
        reattach();
        return false;
    }
    // Must come before reattach(), because it moves the cursor to the operator's own row and
    // reattach() moves it back.
    rebuildCurrentOperator();
    reattach();
    return true;
}

// A save may have changed the logged-in operator's own login name or
// password: hand back an Operator that the saved row recognises.
void frmOperator::rebuildCurrentOperator()
{
    // Without an own row there is nothing to rebuild from, and the current operator stays as it
    // was.
    if (m_ownRow == RecordSet::NoBookmark)
        return;
    try {
        m_operators->setBookmark(m_ownRow);
    } catch (const DbError &) {
        m_ownRow = RecordSet::NoBookmark; // deleted by this save
        return;
    }
    // A new object is made instead of changing the old one, so code that still shares the old
    // Operator does not see it change.
    auto rebuilt = std::make_shared<Operator>();
    rebuilt->setConnection(m_connection);
    rebuilt->setLoginName(m_operators->value(LoginName).toString());
    // By now the row holds the hashed form, since hashPasswords() ran before the write.
    rebuilt->setStoredPassword(m_operators->value(Password).toString());
    m_currentOperator = rebuilt;
}
