#pragma once

#include <QString>
#include <QVariant>

class RecordSet;

// Values of the current row of an account's table as the panel's bytes take
// them. A number or flag that is NULL (or no number) cannot be sent: reading
// it throws DbError, which fails the group's build step.
class RowValues
{
public:
    static int number(const RecordSet &rows, const QString &column);
    static uint8_t byte(const RecordSet &rows, const QString &column)
    {
        return uint8_t(number(rows, column) & 0xFF);
    }
    static bool flag(const RecordSet &rows, const QString &column) { return number(rows, column) != 0; }
    // NULL gives a null text.
    static QString text(const RecordSet &rows, const QString &column);
};
