#pragma once

#include "platform/db/DbConnection.h"

#include <QStringList>

// The yardstick of the server's queued writes: the same rows, copied from
// an account into a new one by plain prepared INSERTs in one transaction.
class PlainInsert
{
public:
    struct Result {
        int rows = 0;
        double seconds = 0;
    };

    // Copies the account's rows of these tables into a new account of that
    // number; throws DbError.
    static Result copy(
        DbConnection &db, qint32 fromAccountId, const QStringList &tables, const QString &toAccountNumber);
};
