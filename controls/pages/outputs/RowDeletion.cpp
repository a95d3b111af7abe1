/*
 * Asks, deletes and then picks a new current row, on one of two paths. A single row is deleted in
 * the grid's own record set, which moves on to a neighbour. Several rows go through a clone
 * between the model's detach() and attach(), and the new position is set after that.
 */
#include "RowDeletion.h"

#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOutputPages, "korvel.pages.outputs")

namespace RowDeletion
{

namespace
{
bool confirmed(const QString &question, const QString &title)
{
    return MessageBoxService::instance()->messageBox(
               question, int(MessageBoxService::YesNo) | int(MessageBoxService::Question), title)
        == MessageBoxService::Yes;
}
} // namespace

int deleteSelected(RecordSetGridView *grid, const Questions &questions)
{
    RecordSetModel *model = grid ? grid->recordSetModel() : nullptr;
    RecordSet *rows = model ? model->recordSet() : nullptr;
    if (!rows || !rows->isOpen() || rows->recordCount() == 0)
        return 0;
    const QList<RecordSet::Bookmark> chosen = grid->selectedBookmarks();
    if (chosen.isEmpty())
        return 0;
    grid->commitPendingEdit();
    if (chosen.size() == 1) {
        try {
            rows->setBookmark(chosen.first());
            // The row is made current first, because the question's text is built from it.
            if (!confirmed(questions.oneRow(*rows), questions.oneRowTitle))
                return 0;
            rows->deleteRecord();
            rows->moveNext();
            // Deleting the last row leaves the position past the end, so it steps back to the new
            // last row.
            if (rows->isEOF() && rows->recordCount() > 0)
                rows->moveLast();
            grid->clearSelection();
            return 1;
        } catch (const DbError &error) {
            qCWarning(lcOutputPages) << "could not delete a row:" << error.text();
            return 0;
        }
    }
    if (!confirmed(questions.severalRows, questions.severalRowsTitle))
        return 0;
    // The selection need not be in row order: for rows 5, 3 and 4 the lowest is 3, so row 2 is
    // remembered by its bookmark, as row numbers shift.
    int firstRow = model->rowOf(chosen.first());
    for (RecordSet::Bookmark bookmark : chosen)
        firstRow = std::min(firstRow, model->rowOf(bookmark));
    const RecordSet::Bookmark before = firstRow > 0 ? model->bookmarkAt(firstRow - 1) : RecordSet::NoBookmark;
    int deleted = 0;
    model->detach();
    {
        const auto clone = rows->clone();
        for (RecordSet::Bookmark bookmark : chosen) {
            // Caught per row, so one failure neither ends the loop nor skips attach().
            try {
                clone->setBookmark(bookmark);
                clone->deleteRecord();
                ++deleted;
            } catch (const DbError &error) {
                qCWarning(lcOutputPages) << "could not delete a row:" << error.text();
            }
        }
    }
    model->attach();
    grid->clearSelection();
    if (before != RecordSet::NoBookmark && model->rowOf(before) >= 0)
        rows->setBookmark(before);
    else if (rows->recordCount() > 0)
        rows->moveFirst();
    return deleted;
}

} // namespace RowDeletion
