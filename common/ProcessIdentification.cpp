/*
 * Keeps a copy of the tblProcessId rows in memory and finds this computer's row in it by name and
 * process type. setConnection() and registerProcess() fill the copy through readRows(); the
 * lookups and translations work on it without touching the database. Database failures are logged
 * here and reach the caller as KorvelError.
 */
#include "ProcessIdentification.h"

#include "General.h"
#include "KorvelErrors.h"
#include "platform/db/DbError.h"

#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcProcess, "korvel.process")

namespace
{

KorvelError registrationError()
{
    return KorvelError(CommonError::ProcessRegistration);
}

} // namespace

ProcessIdentification::ProcessIdentification() = default;
ProcessIdentification::~ProcessIdentification() = default;

void ProcessIdentification::setConnection(const DbConnection &connection)
{
    if (m_connected)
        throw KorvelError(CommonError::ProcessConnectionSet);
    m_connection = connection;
    try {
        // The connection must be in place before readRows() uses it. When the read fails it is
        // dropped again and m_connected stays false, so setConnection() may be called once more.
        readRows();
    } catch (const DbError &error) {
        qCWarning(lcProcess) << "reading tblProcessId failed:" << error.text();
        m_connection = DbConnection();
        throw KorvelError(CommonError::ProcessTableOpen);
    }
    m_connected = true;
}

void ProcessIdentification::readRows()
{
    // Rows are gathered in a local list, so a query that throws leaves the earlier m_rows in use.
    QList<Row> rows;
    QSqlQuery query = m_connection.exec(QStringLiteral(
        "SELECT \"id\", \"ComputerName\", \"ProcessType\" FROM \"tblProcessId\" ORDER BY \"id\""));
    while (query.next()) {
        Row row;
        // Kept in 64 bits so that myId() can check the range before narrowing.
        row.id = query.value(0).toLongLong();
        row.computerName = query.value(1).toString();
        row.processType = query.value(2).toInt();
        rows.append(row);
    }
    m_rows = rows;
}

QString ProcessIdentification::computerName() const
{
    // The name is worked out anew on every call. Lookup and insert both use this result, so a
    // registered row is found again under the same spelling.
    QString name
        = m_computerName ? General::shortenComputerName(*m_computerName) : General::localComputerName();
    return General::replaceChar(name, QStringLiteral("'"), QStringLiteral(" "));
}

void ProcessIdentification::setComputerName(const QString &name)
{
    m_computerName = name;
}

// The name must match exactly, including letter case. Rows are ordered by id, so the lowest id
// wins if several match.
std::optional<ProcessIdentification::Row> ProcessIdentification::findOwnRow() const
{
    const QString name = computerName();
    for (const Row &row : m_rows) {
        if (row.computerName == name && row.processType == m_processType)
            return row;
    }
    return std::nullopt;
}

// Throws like myId() when the row exists but its id is out of range.
bool ProcessIdentification::isRegistered() const
{
    return myId() != -1;
}

qint16 ProcessIdentification::myId() const
{
    const std::optional<Row> row = findOwnRow();
    if (!row)
        return -1;
    // Without this check 32768 would turn into -32768 when narrowed to qint16. Starting at 1 also
    // keeps -1 free to mean "no row".
    if (row->id < 1 || row->id > 32767)
        throw registrationError();
    return qint16(row->id);
}

void ProcessIdentification::registerProcess()
{
    if (!m_connected)
        throw registrationError();
    const QString name = computerName();
    try {
        // The id is not part of the insert; it becomes known through the second read below.
        m_connection.exec(
            QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)"),
            { name, m_processType });
    } catch (const DbError &error) {
        // Another program of this computer registered the same row first:
        // its id is ours as well.
        if (error.errorClass() != DbErrorClass::Duplicate) {
            qCWarning(lcProcess) << "registering failed:" << error.text();
            throw registrationError();
        }
        qCInfo(lcProcess) << "already registered by another program of" << name;
    }
    try {
        readRows();
    } catch (const DbError &error) {
        qCWarning(lcProcess) << "reading tblProcessId after registering failed:" << error.text();
        throw registrationError();
    }
    // Needed after a duplicate too: the insert was refused, but that alone does not prove that a
    // row with exactly this name and type was read.
    if (!findOwnRow())
        throw registrationError();
    myId(); // an id outside 1 to 32767 fails here
}

QString ProcessIdentification::translateProcessType2Text(std::optional<int> processType) const
{
    switch (processType.value_or(m_processType)) {
    case Editor:
        return QStringLiteral("editor");
    case LoadingSystem:
        return QStringLiteral("loading system");
    default:
        return QStringLiteral("unknown");
    }
}

QString ProcessIdentification::translateId2Text(std::optional<int> id) const
{
    // An unregistered process looks for -1 here, which normally matches no row and ends in
    // "Unspecified".
    const qint64 wanted = id ? *id : myId();
    for (const Row &row : m_rows) {
        // The text names the type of the row found, which may differ from this object's own type.
        if (row.id == wanted)
            return QStringLiteral("Computer: ") + row.computerName + QLatin1Char(' ')
                + translateProcessType2Text(row.processType);
    }
    return QStringLiteral("Unspecified");
}
