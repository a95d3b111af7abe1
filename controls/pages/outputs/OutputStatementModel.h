#pragma once

#include "OutputConditionLookup.h"

#include "platform/ui/RecordSetModel.h"

#include <QPointer>

// The output page's grid model: the statement rows, with eight columns
// computed from each statement's condition rows ("Cond. 1" to "Cond. 8")
// and the cell tips. The condition types are looked up in a table built
// once after the conditions change, not by a filter per cell.
class OutputStatementModel : public RecordSetModel
{
    Q_OBJECT

public:
    explicit OutputStatementModel(QObject *parent = nullptr);

    // The account's condition rows; the model follows their changes.
    void setConditions(RecordSet *conditions);
    // Columns showing the type of condition n (1 to 8) of the row's statement.
    void setConditionColumn(int column, int condition);
    // The conditions changed behind the record set's back (through a clone).
    void conditionsChanged();

    // The type shown in a condition column.
    int conditionType(int row, int condition) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPointer<RecordSet> m_conditions;
    QHash<int, int> m_conditionColumns; // column -> condition number
    mutable OutputConditionLookup m_lookup;
    mutable bool m_stale = true;
    QList<QMetaObject::Connection> m_connections;
};
