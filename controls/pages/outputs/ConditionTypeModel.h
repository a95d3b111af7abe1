#pragma once

#include "platform/ui/RecordSetModel.h"

// The details dialog's conditions grid: a type chosen in a row's
// "Condition Type" cell is not kept as a pending edit but handed to the
// dialog, which writes it with its bytes at once.
class ConditionTypeModel : public RecordSetModel
{
    Q_OBJECT

public:
    explicit ConditionTypeModel(QObject *parent = nullptr) : RecordSetModel(parent) {}

    void setTypeColumn(int column) { m_typeColumn = column; }
    int typeColumn() const { return m_typeColumn; }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void typeChosen(int row, const QVariant &type);

private:
    int m_typeColumn = -1;
};
