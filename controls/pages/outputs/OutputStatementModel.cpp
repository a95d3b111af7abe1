#include "OutputStatementModel.h"

OutputStatementModel::OutputStatementModel(QObject *parent)
    : RecordSetModel(parent)
{
}

void OutputStatementModel::setConditions(RecordSet *conditions)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_conditions = conditions;
    if (conditions) {
        // Rows added, deleted or re-read, and a type written through any clone.
        m_connections << connect(conditions, &RecordSet::opened, this, &OutputStatementModel::conditionsChanged)
                      << connect(conditions, &RecordSet::rowsChanged, this, &OutputStatementModel::conditionsChanged)
                      << connect(conditions, &RecordSet::dataChanged, this, &OutputStatementModel::conditionsChanged)
                      << connect(conditions, &RecordSet::valueChanged, this, &OutputStatementModel::conditionsChanged);
    }
    conditionsChanged();
}

void OutputStatementModel::setConditionColumn(int column, int condition)
{
    m_conditionColumns.insert(column, condition);
}

void OutputStatementModel::conditionsChanged()
{
    if (m_stale)
        return; // already to be rebuilt at the next paint
    m_stale = true;
    if (rowCount() > 0 && !m_conditionColumns.isEmpty()) {
        for (auto it = m_conditionColumns.cbegin(); it != m_conditionColumns.cend(); ++it)
            Q_EMIT dataChanged(index(0, it.key()), index(rowCount() - 1, it.key()), { Qt::DisplayRole });
    }
}

int OutputStatementModel::conditionType(int row, int condition) const
{
    if (m_stale) {
        m_lookup.rebuild(m_conditions);
        m_stale = false;
    }
    return m_lookup.typeOf(value(row, QStringLiteral("OutputStatementNumber")).toInt(), condition);
}

QVariant OutputStatementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const auto condition = m_conditionColumns.constFind(index.column());
    if (condition != m_conditionColumns.cend()) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return column(index.column()).displayText(conditionType(index.row(), *condition));
        case Qt::EditRole:
        case StoredValueRole:
            return conditionType(index.row(), *condition);
        default:
            return RecordSetModel::data(index, role);
        }
    }
    // A cell's tip is its text.
    if (role == Qt::ToolTipRole)
        return RecordSetModel::data(index, Qt::DisplayRole);
    return RecordSetModel::data(index, role);
}
