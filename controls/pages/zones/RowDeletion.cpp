/*
 * Visits the chosen rows through a clone of the grid's record set and lets a callback decide on
 * each one. The model is detached for the whole loop and attached again before the current row is
 * moved, so the grid never follows a half-finished deletion. Both entry points return quietly when
 * there is nothing to delete.
 */
#include "RowDeletion.h"

#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcRowDeletion, "korvel.pages")

namespace RowDeletion
{

int deleteSelected(RecordSetGridView *grid, const QList<RecordSet::Bookmark> &chosen, const Decide &decide)
{
    RecordSetModel *model = grid ? grid->recordSetModel() : nullptr;
    RecordSet *rows = model ? model->recordSet() : nullptr;
    if (!rows || chosen.isEmpty())
        return 0;
    grid->commitPendingEdit();
    // The rows above the first chosen one, nearest first: one of them that
    // survives becomes current.
    QList<RecordSet::Bookmark> above;
    // This list has to be built before any row goes, while row numbers still match the grid: a
    // first chosen row of 3 gives the bookmarks of rows 2, 1 and 0.
    for (int row = model->rowOf(chosen.first()) - 1; row >= 0; --row)
        above << model->bookmarkAt(row);

    QSet<RecordSet::Bookmark> deleted;
    model->detach();
    {
        const auto clone = rows->clone();
        for (RecordSet::Bookmark bookmark : chosen) {
            try {
                clone->setBookmark(bookmark);
                const Decision decision = decide(*clone);
                if (decision == Decision::Stop)
                    break;
                if (decision == Decision::Delete) {
                    clone->deleteRecord();
                    deleted.insert(bookmark);
                }
            } catch (const DbError &error) {
                // A failed delete ends the loop as Stop does; rows deleted before it stay deleted
                // and are counted.
                qCWarning(lcRowDeletion) << "could not delete a row:" << error.text();
                break;
            }
        }
    }
    model->attach();
    try {
        RecordSet::Bookmark after = RecordSet::NoBookmark;
        for (RecordSet::Bookmark candidate : std::as_const(above)) {
            if (!deleted.contains(candidate)) {
                after = candidate;
                break;
            }
        }
        // With no survivor above, the first chosen row itself becomes current if it was kept.
        if (after == RecordSet::NoBookmark && !deleted.contains(chosen.first()))
            after = chosen.first();
        if (after != RecordSet::NoBookmark)
            rows->setBookmark(after);
        else if (rows->recordCount() > 0)
            rows->moveFirst();
    } catch (const DbError &error) {
        qCWarning(lcRowDeletion) << "could not move to the row after a delete:" << error.text();
    }
    return int(deleted.size());
}

void deleteCurrent(RecordSet *rows)
{
    if (!rows || rows->isBOF() || rows->isEOF())
        return;
    rows->deleteRecord();
    rows->moveNext();
    if (rows->isEOF() && rows->recordCount() > 0)
        rows->moveLast();
}

} // namespace RowDeletion
