/*
 * Checks a login name and password against tblOperator and weighs the row's authority level
 * against the kind of action asked about. hasAuthority() goes through valid(), and valid() through
 * createRecordSet(), so one question costs one fresh query. The first successful read sets
 * m_opened, and from then on both connection setters throw; a connection or connection string
 * therefore has to be given before the first check.
 */
#include "Operator.h"

#include "General.h"
#include "KorvelErrors.h"
#include "platform/base/ProgramFolder.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/DbError.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcOperator, "korvel.operator")

Operator::Operator() = default;
Operator::~Operator() = default;

void Operator::setConnection(const DbConnection &connection)
{
    if (m_opened)
        throw CommonError::OperatorReadOnly.arg(QLatin1String("Connection"));
    m_connection = connection;
}

void Operator::setConnectionString(const QString &connectionString)
{
    if (m_opened)
        throw CommonError::OperatorReadOnly.arg(QLatin1String("ConnectionString"));
    m_connectionString = connectionString;
}

QString Operator::defaultPassword()
{
    return QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"))
        .value(QStringLiteral("DefaultPassword"), QStringLiteral("tulipmaw"))
        .toString();
}

void Operator::setStoredPassword(const QString &storedPassword)
{
    m_storedPassword = storedPassword;
    m_hasStoredPassword = true;
}

void Operator::createRecordSet()
{
    // An open connection wins over the connection string. One opened here is kept in m_connection,
    // so later reads reuse it.
    if (!m_connection.isOpen()) {
        static const QLatin1String fileName("FILE NAME=");
        const QString cs = m_connectionString.trimmed();
        if (cs.startsWith(fileName, Qt::CaseInsensitive))
            m_connection = DbConnection::openUdl(cs.mid(fileName.size()).trimmed());
        else
            m_connection = DbConnection::open(ConnectionInfo::parse(cs, programFolder()));
    }
    QList<Row> rows;
    try {
        QSqlQuery query
            = m_connection.exec(QStringLiteral("SELECT \"Password\", \"Authority\" FROM \"tblOperator\" "
                                               "WHERE LOWER(\"LoginName\") = LOWER(?)"),
                { m_loginName });
        while (query.next())
            rows.append(Row { query.value(0), query.value(1) });
    } catch (const DbError &error) {
        qCWarning(lcOperator) << "reading tblOperator failed:" << error.text();
        throw KorvelError(CommonError::OperatorTableOpen);
    }
    // Reached after a complete read: a failed one leaves m_opened as it was, so a first failure
    // does not lock the setters.
    m_rows = rows;
    m_opened = true;
}

bool Operator::valid()
{
    try {
        createRecordSet();
        // No row means an unknown name. Two rows, such as "Ann" and "ANN", both match the LOWER
        // comparison and are refused as ambiguous.
        if (m_rows.size() != 1)
            return false;
        const QVariant stored = m_rows.first().password;
        const QString storedText = stored.toString();
        // A row without a password admits nobody, not even with an empty password typed.
        if (stored.isNull() || storedText.isEmpty())
            return false;
        // With a stored form set, m_password is not looked at.
        if (m_hasStoredPassword)
            return storedText == m_storedPassword;
        return PasswordHash::verifyPassword(storedText, m_password);
    } catch (const std::exception &error) {
        General::showError(error);
        return false;
    }
}

bool Operator::hasAuthority(int kind)
{
    if (!valid())
        return false;
    // first() relies on valid() having just left exactly one row in m_rows.
    const QVariant authority = m_rows.first().authority;
    if (authority.isNull())
        return false;
    // Text that is no number reads as 0 and so reaches no level. A level of 170 passes for the two
    // access codes and fails for the other kinds.
    const int level = authority.toInt();
    switch (kind) {
    case ConfigurationAndMaintenance:
    case OperatorMaintenance:
    case LoadingSystemDefaults:
        return level >= AdministratorAuthority;
    case DealerAccessCode:
    case DownloaderAccessCode:
        return level >= MasterAuthority;
    default:
        return false;
    }
}
