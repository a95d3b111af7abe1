#pragma once

#include "controls/pages/PageRowModel.h"

// The details dialog's conditions grid: a type chosen in a row's
// "Condition Type" cell is not kept as a pending edit but handed to the
// dialog, which writes it with its bytes at once (or not at all, when its
// options dialog is cancelled). A cell's tip is its text.
class ConditionTypeModel : public PageRowModel
{
    Q_OBJECT

public:
    explicit ConditionTypeModel(QObject *parent = nullptr)
        : PageRowModel(parent)
    {
        setCellTips(true);
    }

    void setTypeColumn(int column) { m_typeColumn = column; }
    int typeColumn() const { return m_typeColumn; }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void typeChosen(int row, const QVariant &type);

private:
    int m_typeColumn = -1;
};
