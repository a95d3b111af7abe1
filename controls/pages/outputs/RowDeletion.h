#pragma once

#include "platform/db/RecordSet.h"

#include <QString>
#include <functional>

class RecordSetGridView;

// Deletes the rows the operator selected with a grid's record selectors,
// after a question; the output pages ask one row and several rows under
// different titles. Without a selected row nothing happens. Several rows are
// deleted through a clone while the grid lets go of its record set; the row
// before the first selected one is current afterwards (the first row when
// there is none). A row that cannot be deleted is passed over. Returns how
// many rows were deleted.
namespace RowDeletion
{

struct Questions {
    std::function<QString(const RecordSet &row)> oneRow;
    QString oneRowTitle;
    QString severalRows;
    QString severalRowsTitle;
};

int deleteSelected(RecordSetGridView *grid, const Questions &questions);

} // namespace RowDeletion
