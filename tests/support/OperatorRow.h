#pragma once

#include "platform/db/DbConnection.h"

#include <QString>
#include <QVariant>

// Adds an operator. The password is stored as given: a hash made by
// PasswordHash::hashPassword, or whatever a test wants the login to find.
inline void insertOperator(DbConnection &connection, const QString &loginName, const QVariant &password,
    const QString &userName, const QVariant &authority)
{
    connection.exec(
        QStringLiteral(
            "INSERT INTO \"tblOperator\" (\"LoginName\", \"Password\", \"UserName\", \"Authority\") "
            "VALUES (?, ?, ?, ?)"),
        { loginName, password, userName, authority });
}
