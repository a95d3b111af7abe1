/*
 * Serves two grids with one model, told apart by m_grid. Columns are recognised by their field
 * name and not by position, so the special cases keep working when columns are moved. A menu code
 * is put together from block, which depends on the row, and itemNumber, which depends on the
 * column; locking compares a column's partition with m_partitionMax.
 */
#include "PhoneGridModel.h"

#include <QColor>

namespace
{
// Item numbers of the slot items, by data field.
int itemOf(const QString &field)
{
    // Keys are lower case because the lookup folds the name first; an upper-case letter here would
    // never match.
    static const QHash<QString, int> items {
        { QStringLiteral("enabled"), 1 },
        { QStringLiteral("digits"), 2 },
        { QStringLiteral("numberofattempts"), 3 },
        { QStringLiteral("format"), 4 },
        { QStringLiteral("specialpanicreport"), 5 },
        { QStringLiteral("characterformat"), 5 },
        { QStringLiteral("systemreports2pager"), 6 },
        { QStringLiteral("pagerpinnumber"), 15 },
        { QStringLiteral("maxmessagelength"), 16 },
    };
    const QString key = field.toLower();
    // The digit at position 9 follows the word "partition": partition3reports2pager gives 6 + 3 =
    // 9. Partitions 1 to 8 thus take items 7 to 14, between the system reports and the pin number.
    if (key.startsWith(QLatin1String("partition")) && key.endsWith(QLatin1String("reports2pager")))
        return 6 + key.mid(9, 1).toInt();
    return items.value(key, 0);
}
} // namespace

PhoneGridModel::PhoneGridModel(Grid grid, QObject *parent)
    : RecordSetModel(parent)
    , m_grid(grid)
{
}

QColor PhoneGridModel::lockedColor()
{
    return QColor(0, 255, 255);
}

void PhoneGridModel::setPartitionMax(int max)
{
    // The whole table is announced below, as colour and editability of the partition columns
    // depend on this limit.
    m_partitionMax = max;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int PhoneGridModel::partitionOfColumn(int column) const
{
    if (m_grid != Grid::Pagers || column < 0 || column >= columnCount())
        return 0;
    const QString field = this->column(column).field.toLower();
    if (field.startsWith(QLatin1String("partition")) && field.endsWith(QLatin1String("reports2pager")))
        return field.mid(9, 1).toInt();
    return 0;
}

// Columns that belong to no partition yield 0 and so stay free. With a limit of 4, partition 4 is
// open and partition 5 locked.
bool PhoneGridModel::isLockedCell(const QModelIndex &index) const
{
    // A partition the account does not have can be neither set nor cleared.
    return partitionOfColumn(index.column()) > m_partitionMax;
}

int PhoneGridModel::itemNumber(int column) const
{
    return itemOf(this->column(column).field);
}

int PhoneGridModel::block(int row) const
{
    const int id = value(row, QStringLiteral("ID")).toInt();
    if (m_grid == Grid::Pagers)
        return 24 + id;
    // A type 0 phone with ID 3 is in block 21, a type 1 phone with ID 1 in block 23. Other types
    // get block 0, so their codes start with 00.
    switch (value(row, QStringLiteral("Type")).toInt()) {
    case 0:
        return 18 + id;
    case 1:
        return 22 + id;
    default:
        return 0;
    }
}

QString PhoneGridModel::cellTip(int row, int column) const
{
    const int item = itemNumber(column);
    if (item > 0)
        return QStringLiteral("%1%2")
            .arg(block(row), 2, 10, QLatin1Char('0'))
            .arg(item, 3, 10, QLatin1Char('0'));
    const QModelIndex cell = index(row, column);
    // The Type column uses the base model's displayed wording, the others their plain value.
    const QString text = this->column(column).field.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0
        ? RecordSetModel::data(cell, Qt::DisplayRole).toString()
        : value(row, this->column(column).field).toString();
    return QLatin1Char(' ') + text + QLatin1Char(' ');
}

QVariant PhoneGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::ToolTipRole)
        return cellTip(index.row(), index.column());
    if (role == Qt::BackgroundRole && isLockedCell(index))
        return lockedColor();
    if (role == Qt::DisplayRole && m_grid == Grid::Phones
        && column(index.column()).field.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0) {
        const int type = value(index.row(), QStringLiteral("Type")).toInt();
        if (type != 0 && type != 1)
            return QStringLiteral("Pager");
    }
    return RecordSetModel::data(index, role);
}

Qt::ItemFlags PhoneGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = RecordSetModel::flags(index);
    if (index.isValid() && isLockedCell(index))
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}

bool PhoneGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (isLockedCell(index))
        return false;
    if (m_grid == Grid::Pagers && role == Qt::EditRole
        && column(index.column()).field.compare(QLatin1String("MaxMessageLength"), Qt::CaseInsensitive)
            == 0) {
        const QString text = value.toString();
        // Anything but digits goes back to the old value, without a word.
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        // Leading zeros go first so that the digit count tells the size: 007 becomes 7, while 1000
        // still has four digits and becomes 255 without being converted, which keeps a very long
        // entry from overflowing toInt.
        QString digits = text;
        while (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        // An empty text counts as 0; a number above 255 becomes 255.
        const int length = digits.size() > 3 ? 255 : qBound(0, digits.toInt(), 255);
        return RecordSetModel::setData(index, length, StoredValueRole);
    }
    return RecordSetModel::setData(index, value, role);
}
