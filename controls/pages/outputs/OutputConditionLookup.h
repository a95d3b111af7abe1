#pragma once

#include <QHash>
#include <array>

class RecordSet;

// The condition types of every statement, read once from the account's
// condition rows: the output page shows eight of them per statement row, and
// filtering the rows for each cell would cost a pass over all conditions per
// cell. Rebuild it whenever the conditions change.
class OutputConditionLookup
{
public:
    // Reads every row of the record set (its own filter aside: a clone).
    void rebuild(const RecordSet *conditions);
    // The ConditionType of condition n (1 to 8) of statement s, or 0
    // ("Condition False") when the statement has no such row or more than one.
    int typeOf(int statement, int condition) const;

    static constexpr int ConditionsPerStatement = 8;

private:
    struct Cell {
        int type = 0;
        int rows = 0;
    };
    QHash<int, std::array<Cell, ConditionsPerStatement>> m_types;
};
