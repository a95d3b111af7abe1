#pragma once

#include "InnerWidgetControl.h"
#include "platform/ui/GridColumn.h"

#include <QColor>
#include <optional>

class PropertyBag;
class QComboBox;

// A drop-down list of texts (no typing), each text carrying a number; value
// is the number of the selected text (0 for an empty list or no selection).
// Writing value selects the first text, in list order, that carries the
// number and that the container allows (EditRequest is asked per text), then
// notifies; a number no text carries changes nothing. A change of selection
// raises clicked(). Losing the focus writes value again from the selection,
// so that the choice on screen reaches a binding.
//
// A stored number that no text carries is held (value() returns it) and the
// list shows it as unofferedPolicy says: as it was, no selection, or an
// added "Unknown" text carrying the number; it stays the value until the
// operator chooses, so it survives the focus leaving and a new row.
//
// Pages fill the list once: setList(i, text) then setItemData(i, number) for
// i = 0, 1, 2 ... (writing one past the last text adds it there); addItem()
// without a position puts the text at its place in text order.
class NumToTextCombo : public InnerWidgetControl
{
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
    Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor NOTIFY foreColorChanged)
    Q_PROPERTY(
        bool causesValidation READ causesValidation WRITE setCausesValidation NOTIFY causesValidationChanged)
    Q_PROPERTY(int listIndex READ listIndex)
    Q_PROPERTY(bool sorted READ isSorted)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit NumToTextCombo(QWidget *parent = nullptr);

    QColor backColor() const;
    void setBackColor(const QColor &color);
    QColor foreColor() const;
    void setForeColor(const QColor &color);
    // index -1: at the text's place in text order.
    void addItem(const QString &item, int index = -1);
    bool causesValidation() const { return m_causesValidation; }
    void setCausesValidation(bool on);
    int itemData(int index) const;
    void setItemData(int index, int number);
    int listIndex() const;
    QString list(int index) const;
    void setList(int index, const QString &text);
    int count() const;
    bool isSorted() const { return true; }
    int value() const;
    void setValue(int value);
    GridColumn::Unoffered unofferedPolicy() const { return m_unoffered; }
    void setUnofferedPolicy(GridColumn::Unoffered policy) { m_unoffered = policy; }
    // Replaces every text, in the given order, keeping the value.
    void setItems(const QList<GridValueItem> &items);
    // True while the value is a number that no text of the list carries.
    bool isHoldingUnoffered() const { return m_held.has_value(); }

    QComboBox *comboBox() const { return m_list; }

    // Saved settings: "BackColor", "ForeColor", "Enabled", "Font",
    // "CausesValidation", "ToolTips". The texts are not saved.
    void readProperties(const PropertyBag &bag);
    void writeProperties(PropertyBag &bag) const;

Q_SIGNALS:
    void backColorChanged();
    void foreColorChanged();
    void causesValidationChanged();
    void itemDataChanged();
    void listChanged();
    void valueChanged();
    void clicked();
    void dblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeUnknownEntry();

    QComboBox *m_list;
    bool m_causesValidation = false;
    GridColumn::Unoffered m_unoffered = GridColumn::Unoffered::KeepShown;
    std::optional<int> m_held;
    int m_unknownIndex = -1;
};
