#pragma once

#include "controls/pages/PageRowModel.h"

#include <QColor>
#include <QHash>
#include <functional>

class TextDescriptor;

// The grid model of a page whose columns convert their stored value: a
// panel text shown as its words and typed back into a descriptor list, a
// code shown by its name. A column's declaration cannot carry a conversion
// (a panel text's vocabulary is built only once the account is open), so
// the page gives it to the model once addGrid has set the columns. A column
// edited through another converts the other's stored value. It also colours
// the cells of a column by their row apart from the column's lock (a column
// declares one lock, with one colour).
class ConvertedColumnsModel : public PageRowModel
{
    Q_OBJECT

public:
    explicit ConvertedColumnsModel(QObject *parent = nullptr);

    // The column captioned `caption` shows display(stored); with a parse, a
    // text typed into it is stored as parse(typed), which refuses it with no
    // value (and the operator's text in *error, empty when the conversion
    // has told the operator itself).
    void setConversion(
        const QString &caption, GridColumn::DisplayFunction display, GridColumn::ParseFunction parse = {});

    // The page's panel text vocabulary as it stands; nullptr: none was built.
    using Descriptor = std::function<TextDescriptor *()>;
    // A panel text: the stored descriptor list shown as its words, typed
    // words stored as a descriptor list (Null for an empty text); an entry
    // with a word the vocabulary lacks is refused after the descriptor has
    // named it. typed checks the typed text first. Without a vocabulary the
    // stored form is shown and taken unconverted.
    void setPanelText(
        const QString &caption, Descriptor descriptor, GridColumn::TypedTextFunction typed = {});

    // The cells of the column captioned `caption` get background(row) when it is valid.
    void setRowBackground(const QString &caption, std::function<QColor(int row)> background);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Conversion {
        GridColumn::DisplayFunction display;
        GridColumn::ParseFunction parse;
    };
    QHash<int, Conversion> m_conversions;
    QHash<int, std::function<QColor(int row)>> m_backgrounds;
};
