#pragma once

#include "controls/pages/PageRowModel.h"

#include <QHash>
#include <functional>

class TextDescriptor;

// A page grid whose panel-text columns show their stored descriptor lists
// as the vocabulary's words and take typed words back as descriptor lists
// (Null for an empty text). The vocabulary comes with the data source, so a
// column asks the page for its current descriptor at every use; without one
// the stored list is shown as it is. An edit whose words the vocabulary
// lacks is refused after the descriptor has told the operator which word it
// is. The panel-text columns sort by the model's key column (declare them
// sortsByKey): the stored lists do not sort as they read.
class PanelTextRowModel : public PageRowModel
{
    Q_OBJECT

public:
    using Vocabulary = std::function<TextDescriptor *()>;

    explicit PanelTextRowModel(QObject *parent = nullptr);

    // Column (whose field holds the descriptor list) shows and takes words.
    void setPanelText(int column, Vocabulary vocabulary);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QHash<int, Vocabulary> m_texts;
};
