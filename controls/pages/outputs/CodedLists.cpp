/*
 * Turns coded values into the items that grid columns and drop-down lists take, keeping their
 * order.
 */
#include "CodedLists.h"

#include "controls/inputs/NumToTextCombo.h"

QList<GridValueItem> CodedLists::gridItems(const CodedValueList &list)
{
    QList<GridValueItem> items;
    items.reserve(list.size());
    for (const CodedValue &entry : list)
        items.append({ entry.value, entry.text });
    return items;
}

GridColumn CodedLists::gridColumn(const QString &caption, const QString &field, const CodedValueList &list)
{
    GridColumn column = GridColumn::valueList(caption, field, gridItems(list));
    column.unoffered = GridPolicy;
    return column;
}

void CodedLists::fill(NumToTextCombo *combo, const CodedValueList &list, int value)
{
    // Set before the items and the value, so a code the list lacks already meets this policy when
    // it is selected.
    combo->setUnofferedPolicy(DialogPolicy);
    combo->setItems(gridItems(list));
    combo->setValue(value);
}
