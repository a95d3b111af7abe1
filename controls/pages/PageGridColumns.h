#pragma once

#include "platform/ui/GridColumn.h"

#include <climits>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class RecordSet;
class RecordSetGridView;
class TextDescriptor;

// The grid helpers of the pages that the platform grid cannot know:
// panel text columns shown and edited through a text descriptor, and the
// add and delete buttons that follow the number of rows.
namespace PageGridColumns
{

// A panel text column: the stored descriptor list is shown as its words,
// and typed words are stored as a descriptor list (Null for an empty text).
// An edit whose words the vocabulary lacks is cancelled after the
// descriptor has told the operator which word it is.
GridColumn descriptorText(
    const QString &caption, const QString &field, std::shared_ptr<TextDescriptor> descriptor);

// The add button only while there are fewer rows than the limit, the delete
// button only while there is a row.
void updateRowButtons(const RecordSet *rows, QAbstractButton *add, QAbstractButton *remove, int limit);

// The question asked before one row is deleted, made from that row (its
// name or number), e.g. "Delete access code 12?".
using RowQuestion = std::function<QString(const RecordSet &row)>;

// Deletes the grid's selected rows (or its current row when none is
// selected) after the operator answers Yes. One row: the row's own
// question, then the current row is deleted. Several: severalQuestion, then
// the rows are deleted through a clone while the grid lets go of its record
// set; afterwards the current row is the nearest surviving row before the
// first one selected, or the first row. Returns how many rows were deleted.
int deleteRows(RecordSetGridView *grid, const RowQuestion &oneRowQuestion, const QString &severalQuestion,
    const QString &title = {});

// The lowest number from `from` to `to` that no row holds in field; none
// when every one is taken.
std::optional<int> lowestFreeNumber(const RecordSet *rows, const QString &field, int from, int to = INT_MAX);

} // namespace PageGridColumns
