#pragma once

#include "platform/ui/RecordSetModel.h"

// The account manager's grid: folder, number, names, the panel's model name
// and revision text, the job's connection and load type, notes and the two
// user fields. The panel columns are computed from a row's PanelType and
// PanelRevision only for the rows the grid shows, without moving the list's
// current row.
class AccountListModel : public RecordSetModel
{
    Q_OBJECT

public:
    enum Column {
        FolderColumn = 0,
        AccountNumberColumn = 1,
        PanelColumn = 5,
        PanelRevisionColumn = 6,
        NotesColumn = 9,
    };

    explicit AccountListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The text of the revision column for a row (also what commands read).
    static QString revisionText(const QVariant &panelType, const QVariant &panelRevision);
};
