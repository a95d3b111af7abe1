/*
 * Answers display and edit requests for two columns with text worked out from the row's object
 * type and number, and passes other requests to RecordSetModel. Partition text for type 1 rows
 * also needs the record set given to setAccessCodes.
 */
#include "ActionGridModel.h"

ActionGridModel::ActionGridModel(QObject *parent)
    : RecordSetModel(parent)
{
}

ActionGridModel::~ActionGridModel() = default;

void ActionGridModel::setAccessCodes(RecordSet *codes)
{
    // Searching moves a cursor, so it is done on a clone and not on the caller's set. The filter
    // is cleared so that it hides no code from the search.
    m_codes = codes ? codes->clone() : nullptr;
    if (m_codes)
        m_codes->clearFilter();
}

QString ActionGridModel::typeText(int row) const
{
    const int number = value(row, QStringLiteral("ObjectNumber")).toInt();
    if (value(row, QStringLiteral("ObjectType")).toInt() == 1)
        return QStringLiteral("Access Code %1").arg(number);
    return QStringLiteral("Menu output %1").arg(number);
}

QString ActionGridModel::partitionText(int row) const
{
    if (value(row, QStringLiteral("ObjectType")).toInt() != 1)
        return value(row, QStringLiteral("PartitionNumber")).toString();
    if (!m_codes || !m_codes->isOpen())
        return QStringLiteral("Not Prog.");
    const int number = value(row, QStringLiteral("ObjectNumber")).toInt();
    if (!m_codes->find(
            [number](
                const RecordSet::Row &code) { return code.value(QStringLiteral("Id")).toInt() == number; },
            true))
        return QStringLiteral("Not Prog.");
    // The search left the cursor on the matching code: for ObjectNumber 7 the row with Id 7 is
    // read, and its partition 0 gives "Global", 2 gives "2".
    const int partition = m_codes->value(QStringLiteral("PartitionNumber")).toInt();
    return partition == 0 ? QStringLiteral("Global") : QString::number(partition);
}

QVariant ActionGridModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (index.column() == PartitionColumn)
            return partitionText(index.row());
        if (index.column() == TypeColumn)
            return typeText(index.row());
    }
    return RecordSetModel::data(index, role);
}
