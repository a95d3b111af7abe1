#pragma once

#include "platform/ui/RecordSetModel.h"

// The menu-output grid's model: its "Text" column has no data field of its
// own (a header click on it sorts by the key column, the partition); it shows
// and edits the stored words of OutputText through a hidden column that
// holds the panel-text conversion.
class MenuOutputModel : public RecordSetModel
{
    Q_OBJECT

public:
    enum Column { PartitionColumn, OutputColumn, TypeColumn, TextColumn, NotesColumn, StoredTextColumn };

    explicit MenuOutputModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QModelIndex storedText(const QModelIndex &index) const
    {
        return this->index(index.row(), StoredTextColumn);
    }
};
