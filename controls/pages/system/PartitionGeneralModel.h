#pragma once

#include "platform/ui/RecordSetModel.h"

// The partition table's grid model: partition 1's "Enabled" cell is cyan
// and locked (the partition cannot be disabled); while global account
// reporting is on, both account-number columns are cyan and locked; the
// cells carry the menu codes of their items (or their text) as tips.
class PartitionGeneralModel : public RecordSetModel
{
    Q_OBJECT

public:
    // Where the cells stand.
    enum Column {
        PartitionColumn,
        EnabledColumn,
        Account1Column,
        Account2Column,
        AudioColumn,
        IdleColumn,
        NotesColumn
    };
    static QColor lockedColor();

    explicit PartitionGeneralModel(QObject *parent = nullptr);

    bool isGlobalAccounts() const { return m_globalAccounts; }
    void setGlobalAccounts(bool on);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isLockedCell(const QModelIndex &index) const;
    int partitionOf(int row) const;

    bool m_globalAccounts = false;
};
