/*
 * Answers which type a statement's condition has from a hash of statement numbers, each with eight
 * cells. rebuild() fills the hash and typeOf() merely reads it, so before the first rebuild() each
 * answer is 0.
 */
#include "OutputConditionLookup.h"

#include "platform/db/RecordSet.h"

void OutputConditionLookup::rebuild(const RecordSet *conditions)
{
    // Cleared before the checks, so a closed record set or a missing column leaves no old types
    // behind.
    m_types.clear();
    if (!conditions || !conditions->isOpen())
        return;
    const std::unique_ptr<RecordSet> rows = conditions->clone();
    rows->clearFilter();
    const int statementColumn = rows->fieldIndex(QStringLiteral("OutputStatementNumber"));
    const int numberColumn = rows->fieldIndex(QStringLiteral("ConditionNumber"));
    const int typeColumn = rows->fieldIndex(QStringLiteral("ConditionType"));
    if (statementColumn < 0 || numberColumn < 0 || typeColumn < 0)
        return;
    const int count = rows->recordCount();
    for (int position = 0; position < count; ++position) {
        const RecordSet::Row row = rows->row(position);
        const int number = row.value(numberColumn).toInt();
        if (number < 1 || number > ConditionsPerStatement)
            continue;
        // The first row of a statement creates its eight empty cells; condition 1 goes to index 0.
        Cell &cell = m_types[row.value(statementColumn).toInt()][std::size_t(number - 1)];
        cell.type = row.value(typeColumn).toInt();
        // A duplicate row overwrites the type but raises the count to 2, and typeOf() then returns
        // 0.
        ++cell.rows;
    }
}

int OutputConditionLookup::typeOf(int statement, int condition) const
{
    if (condition < 1 || condition > ConditionsPerStatement)
        return 0;
    const auto found = m_types.constFind(statement);
    if (found == m_types.cend())
        return 0;
    const Cell &cell = (*found)[std::size_t(condition - 1)];
    return cell.rows == 1 ? cell.type : 0;
}
