/*
 * Reads columns of the current row: number throws DbError for NULL or a value that does not
 * convert, so a missing value is not taken for 0, while text passes NULL on as a null string.
 */
#include "RowValues.h"

#include "platform/db/RecordSet.h"

int RowValues::number(const RecordSet &rows, const QString &column)
{
    const QVariant value = rows.value(column);
    bool ok = false;
    const int n = value.isNull() ? 0 : value.toInt(&ok);
    if (value.isNull() || !ok) {
        // A flag may come back as a boolean.
        if (!value.isNull() && value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        throw DbError(DbErrorClass::Other, QStringLiteral("%1 holds no number").arg(column));
    }
    return n;
}

QString RowValues::text(const RecordSet &rows, const QString &column)
{
    const QVariant value = rows.value(column);
    return value.isNull() ? QString() : value.toString();
}
