#pragma once

#include "platform/ui/GridColumn.h"

#include <QSet>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class RecordSet;
class RecordSetGridView;
class TextDescriptor;

// The grid helpers of the pages that the platform grid cannot know: the add
// and delete buttons that follow the number of rows, the deletion of the
// selected rows with the page's questions, and a new row's free number.
namespace PageGridColumns
{

// The add button only while there are fewer rows than the limit, the delete
// button only while there is a row.
void updateRowButtons(const RecordSet *rows, QAbstractButton *add, QAbstractButton *remove, int limit);

// The question asked before one row is deleted, made from that row (its
// name or number), e.g. "Delete access code 12?".
using RowQuestion = std::function<QString(const RecordSet &row)>;

// How a page deletes the rows of its grid: its questions and titles, and
// what it says of each row. The operator picks the rows with the record
// selectors.
struct RowDeletion {
    // Asked before one row is deleted; none: no question.
    RowQuestion oneRow;
    QString oneRowTitle;
    // Asked once before several rows are deleted; empty: no question.
    QString severalRows;
    QString severalRowsTitle;
    // Asked of each row before it goes (for one row before the question,
    // for several after it): false keeps the row. A page that refuses a row
    // tells the operator why, a page that asks row by row asks here.
    std::function<bool(const RecordSet &row)> mayDelete;
    // Without a selected row: the current row is taken, or nothing happens.
    bool currentRowWhenNoneSelected = false;
};

// Deletes the grid's selected rows. One row: it becomes current, and it is
// deleted; the row that followed it (or the last row) is current afterwards.
// Several: the rows are deleted in selection order through a clone while
// the grid lets go of its record set, a row that cannot be deleted being
// passed over; afterwards the current row is the nearest surviving row
// above the first one selected, else that row when it stayed, else the
// first row. Returns how many rows were deleted.
int deleteRows(RecordSetGridView *grid, const RowDeletion &deletion);

// The same with one question per case under one title; without a selected
// row the current row is deleted.
int deleteRows(RecordSetGridView *grid, const RowQuestion &oneRowQuestion, const QString &severalQuestion,
    const QString &title = {});

// The lowest number from `from` to `to` that is not taken; none when every
// one is.
std::optional<int> lowestFree(const QSet<int> &taken, int from, int to = INT_MAX);

// The lowest number from `from` to `to` that no row holds in field (rows
// as the record set's filter shows them); none when every one is taken.
std::optional<int> lowestFreeNumber(const RecordSet *rows, const QString &field, int from, int to = INT_MAX);

} // namespace PageGridColumns
