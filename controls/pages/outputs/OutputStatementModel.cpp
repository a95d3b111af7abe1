#include "OutputStatementModel.h"

#include <QSet>

OutputStatementModel::OutputStatementModel(QObject *parent)
    : PageRowModel(parent)
{
}

void OutputStatementModel::setConditions(RecordSet *conditions)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_conditions = conditions;
    if (conditions) {
        // Rows added, deleted or re-read, and a statement, number or type
        // written through any clone; the condition bytes do not show here.
        QSet<int> shown;
        for (const char *field : { "OutputStatementNumber", "ConditionNumber", "ConditionType" })
            shown.insert(conditions->fieldIndex(QString::fromLatin1(field)));
        const auto onField = [this, shown](int column) {
            if (shown.contains(column))
                conditionsChanged();
        };
        m_connections << connect(
            conditions, &RecordSet::opened, this, &OutputStatementModel::conditionsChanged)
                      << connect(conditions, &RecordSet::rowsChanged, this,
                             &OutputStatementModel::conditionsChanged)
                      << connect(conditions, &RecordSet::dataChanged, this,
                             [onField](int, int column) { onField(column); })
                      << connect(conditions, &RecordSet::valueChanged, this, onField);
    }
    conditionsChanged();
}

void OutputStatementModel::conditionsChanged()
{
    if (m_stale)
        return; // already to be rebuilt at the next paint
    m_stale = true;
    // The columns computed from the conditions are the page's: every cell is shown again.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::DisplayRole });
}

int OutputStatementModel::conditionType(int row, int condition) const
{
    if (m_stale) {
        m_lookup.rebuild(m_conditions);
        m_stale = false;
    }
    return m_lookup.typeOf(value(row, QStringLiteral("OutputStatementNumber")).toInt(), condition);
}
