/*
 * Keeps a page's add and delete buttons in step with its row count, deletes the rows selected in a
 * grid, and finds a free number for a new row. Up to one selected row is deleted on the grid's own
 * record set; several go through a clone while the model is detached. A DbError from deleting a
 * row is logged, not passed to the caller. The number search walks a clone too, leaving the grid's
 * cursor alone.
 */
#include "PageGridColumns.h"

#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QAbstractButton>
#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcPages)

namespace PageGridColumns
{

void updateRowButtons(const RecordSet *rows, QAbstractButton *add, QAbstractButton *remove, int limit)
{
    // A null or closed record set counts as no rows, which disables remove. With a limit of 8,
    // seven rows still allow an add and eight do not.
    const int count = rows && rows->isOpen() ? rows->recordCount() : 0;
    if (add)
        add->setEnabled(count < limit);
    if (remove)
        remove->setEnabled(count > 0);
}

namespace
{
bool confirmed(const QString &question, const QString &title)
{
    return MessageBoxService::instance()->messageBox(
               question, int(MessageBoxService::YesNo) | int(MessageBoxService::Question), title)
        == MessageBoxService::Yes;
}
} // namespace

int deleteRows(RecordSetGridView *grid, const RowDeletion &deletion)
{
    RecordSetModel *model = grid ? grid->recordSetModel() : nullptr;
    RecordSet *rows = model ? model->recordSet() : nullptr;
    if (!rows || !rows->isOpen() || rows->recordCount() == 0)
        return 0;
    grid->commitPendingEdit();
    const QList<RecordSet::Bookmark> chosen = grid->selectedBookmarks();
    if (chosen.isEmpty() && !deletion.currentRowWhenNoneSelected)
        return 0;
    if (chosen.size() <= 1) {
        try {
            if (chosen.size() == 1 && chosen.first() != rows->bookmark())
                rows->setBookmark(chosen.first());
            if (rows->isBOF() || rows->isEOF())
                return 0;
            if (deletion.mayDelete && !deletion.mayDelete(*rows))
                return 0;
            if (deletion.oneRow && !confirmed(deletion.oneRow(*rows), deletion.oneRowTitle))
                return 0;
            rows->deleteRecord();
            // The deleted row stays current until the cursor moves: move on.
            rows->moveNext();
            // Deleting the last of five rows takes the cursor past the end, so it goes back to the
            // new last row. An emptied record set is left at its end.
            if (rows->isEOF() && rows->recordCount() > 0)
                rows->moveLast();
            return 1;
        } catch (const DbError &error) {
            qCWarning(lcPages) << "could not delete a row:" << error.text();
            return 0;
        }
    }
    if (!deletion.severalRows.isEmpty() && !confirmed(deletion.severalRows, deletion.severalRowsTitle))
        return 0;
    // The rows above the first one selected, nearest first: the first of
    // them that survives becomes current.
    QList<RecordSet::Bookmark> above;
    // This needs the row numbers as they are before any row goes. If the first selected row is row
    // 3, it collects rows 2, 1 and 0; selected rows among them are passed over after the deletion.
    for (int row = model->rowOf(chosen.first()) - 1; row >= 0; --row)
        above << model->bookmarkAt(row);
    QSet<RecordSet::Bookmark> deleted;
    model->detach();
    {
        const auto clone = rows->clone();
        for (RecordSet::Bookmark bookmark : chosen) {
            // Caught inside the loop, a failure ends only this row's turn. Only rows really
            // deleted enter the set that is searched and counted below.
            try {
                clone->setBookmark(bookmark);
                if (deletion.mayDelete && !deletion.mayDelete(*clone))
                    continue;
                clone->deleteRecord();
                deleted.insert(bookmark);
            } catch (const DbError &error) {
                qCWarning(lcPages) << "could not delete a row:" << error.text();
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
        // No row above survived. With rows 0 and 1 selected and row 0 kept by mayDelete, row 0
        // becomes current; had both gone, moveFirst() picks the first row left.
        if (after == RecordSet::NoBookmark && !deleted.contains(chosen.first()))
            after = chosen.first();
        if (after != RecordSet::NoBookmark)
            rows->setBookmark(after);
        else if (rows->recordCount() > 0)
            rows->moveFirst();
    } catch (const DbError &error) {
        qCWarning(lcPages) << "could not move to the row after a delete:" << error.text();
    }
    return int(deleted.size());
}

int deleteRows(RecordSetGridView *grid, const RowQuestion &oneRowQuestion, const QString &severalQuestion,
    const QString &title)
{
    RowDeletion deletion;
    deletion.oneRow = oneRowQuestion;
    deletion.oneRowTitle = title;
    deletion.severalRows = severalQuestion;
    deletion.severalRowsTitle = title;
    deletion.currentRowWhenNoneSelected = true;
    return deleteRows(grid, deletion);
}

// With 1, 2 and 4 taken and from at 1, the answer is 3. If from is above to, the answer is none.
std::optional<int> lowestFree(const QSet<int> &taken, int from, int to)
{
    // 64 bits: `to` may be the largest int.
    for (qint64 n = from; n <= to; ++n) {
        if (!taken.contains(int(n)))
            return int(n);
    }
    return std::nullopt;
}

std::optional<int> lowestFreeNumber(const RecordSet *rows, const QString &field, int from, int to)
{
    QSet<int> taken;
    if (rows && rows->isOpen()) {
        const auto clone = rows->clone();
        for (clone->moveFirst(); !clone->isEOF(); clone->moveNext()) {
            const QVariant value = clone->value(field);
            // A null would convert to 0 and make that number look taken.
            if (!value.isNull())
                taken.insert(value.toInt());
        }
    }
    return lowestFree(taken, from, to);
}

} // namespace PageGridColumns
