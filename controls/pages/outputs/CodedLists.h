#pragma once

#include "CodedValue.h"
#include "platform/ui/GridColumn.h"

class NumToTextCombo;

// How the output pages show lists of coded values, in one place: a stored
// code that a list lacks shows as an added "Unknown" entry carrying the code,
// and is written back unchanged until the operator picks another entry.
class CodedLists
{
public:
    // The policy of every grid value list of these pages.
    static constexpr GridColumn::Unoffered GridPolicy = GridColumn::Unoffered::ShowUnknown;
    // The policy of every drop-down list of their dialogs.
    static constexpr GridColumn::Unoffered DialogPolicy = GridColumn::Unoffered::ShowUnknown;

    static QList<GridValueItem> gridItems(const CodedValueList &list);
    // A grid column showing the list's text of the field's code.
    static GridColumn gridColumn(const QString &caption, const QString &field, const CodedValueList &list);
    // Fills a dialog's list in the given order and selects the value.
    static void fill(NumToTextCombo *combo, const CodedValueList &list, int value);
};
