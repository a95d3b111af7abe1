#pragma once

#include "platform/ui/RecordSetModel.h"

// The phones page's two grids: reporting and downloading phones, and the
// pagers. Every cell carries the panel's menu code of its item as its tip
// (the slot block yy, then the item number). The phone grid shows a type
// it does not know as "Pager". The pager grid locks and colours cyan the
// partition columns beyond the account's partitions, and takes a maximum
// message length of digits only (anything else is undone silently),
// clamped to 0..255.
class PhoneGridModel : public RecordSetModel
{
    Q_OBJECT

public:
    enum class Grid { Phones, Pagers };

    explicit PhoneGridModel(Grid grid, QObject *parent = nullptr);

    static QColor lockedColor();
    int partitionMax() const { return m_partitionMax; }
    void setPartitionMax(int max);

    // The menu code of a cell ("21002"), or " text " for a column without an item.
    QString cellTip(int row, int column) const;
    // The partition of a "P n" column, 0 for another column.
    int partitionOfColumn(int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isLockedCell(const QModelIndex &index) const;
    int itemNumber(int column) const;
    int block(int row) const;

    Grid m_grid;
    int m_partitionMax = 8;
};
