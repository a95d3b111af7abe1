#pragma once

#include "platform/db/RecordSet.h"

#include <QList>
#include <functional>

class RecordSetGridView;

// Deleting several rows a grid's operator selected, when each row decides on
// its own (a fixed access code is refused, each bus module has its own
// question): the rows are visited in selection order through a clone while
// the grid lets go of its record set. Afterwards the current row is the
// nearest row before the first one selected that is still there, or the
// first row, never a row that was just deleted.
namespace RowDeletion
{

enum class Decision { Delete, Keep, Stop };
// Called with the clone on the row; may ask the operator.
using Decide = std::function<Decision(RecordSet &row)>;

// Returns how many rows were deleted.
int deleteSelected(RecordSetGridView *grid, const QList<RecordSet::Bookmark> &chosen, const Decide &decide);

// Deletes the grid's current row and moves on to the row that followed it
// (or the last row).
void deleteCurrent(RecordSet *rows);

} // namespace RowDeletion
