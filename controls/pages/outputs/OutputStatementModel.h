#pragma once

#include "OutputConditionLookup.h"
#include "controls/pages/PageRowModel.h"

#include <QPointer>

// The output page's grid model: the statement rows, which follow the changes
// of a second record set, the account's condition rows (the page's "Cond. 1"
// to "Cond. 8" columns show the types looked up here). The types are looked
// up in a table built once after the conditions change, not by a filter per
// cell.
class OutputStatementModel : public PageRowModel
{
    Q_OBJECT

public:
    explicit OutputStatementModel(QObject *parent = nullptr);

    // The account's condition rows; the model follows their changes.
    void setConditions(RecordSet *conditions);
    // The conditions changed behind the record set's back (through a clone).
    void conditionsChanged();

    // The type of condition n (1 to 8) of the row's statement.
    int conditionType(int row, int condition) const;

private:
    QPointer<RecordSet> m_conditions;
    mutable OutputConditionLookup m_lookup;
    mutable bool m_stale = true;
    QList<QMetaObject::Connection> m_connections;
};
