#include "PageGridColumns.h"

#include "common/KorvelError.h"
#include "common/TextDescriptor.h"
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

GridColumn descriptorText(
    const QString &caption, const QString &field, std::shared_ptr<TextDescriptor> descriptor)
{
    auto display = [descriptor](const QVariant &stored) -> QString {
        if (stored.isNull() || stored.toString().isEmpty())
            return {};
        descriptor->setTextDescriptorList(stored.toString());
        return descriptor->text();
    };
    auto parse = [descriptor](const QString &typed, QString *) -> std::optional<QVariant> {
        if (typed.isEmpty())
            return QVariant();
        descriptor->setText(typed);
        try {
            const QString list = descriptor->textDescriptorList();
            return list.isEmpty() ? QVariant() : QVariant(list);
        } catch (const KorvelError &) {
            return std::nullopt;
        }
    };
    return GridColumn::descriptorText(caption, field, display, parse);
}

void updateRowButtons(const RecordSet *rows, QAbstractButton *add, QAbstractButton *remove, int limit)
{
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

int deleteRows(RecordSetGridView *grid, const RowQuestion &oneRowQuestion, const QString &severalQuestion,
    const QString &title)
{
    RecordSetModel *model = grid ? grid->recordSetModel() : nullptr;
    RecordSet *rows = model ? model->recordSet() : nullptr;
    if (!rows || !rows->isOpen() || rows->recordCount() == 0)
        return 0;
    grid->commitPendingEdit();
    QList<RecordSet::Bookmark> chosen = grid->selectedBookmarks();
    if (chosen.size() <= 1) {
        if (rows->isBOF() || rows->isEOF())
            return 0;
        if (chosen.size() == 1 && chosen.first() != rows->bookmark())
            rows->setBookmark(chosen.first());
        if (!confirmed(oneRowQuestion(*rows), title))
            return 0;
        rows->deleteRecord();
        // The deleted row stays current until the cursor moves: move on.
        rows->moveNext();
        if (rows->isEOF() && rows->recordCount() > 0)
            rows->moveLast();
        return 1;
    }
    if (!confirmed(severalQuestion, title))
        return 0;
    // The row to show afterwards: the nearest one above the first selected that stays.
    const QSet<RecordSet::Bookmark> doomed(chosen.begin(), chosen.end());
    RecordSet::Bookmark after = RecordSet::NoBookmark;
    for (int row = model->rowOf(chosen.first()) - 1; row >= 0; --row) {
        const RecordSet::Bookmark candidate = model->bookmarkAt(row);
        if (!doomed.contains(candidate)) {
            after = candidate;
            break;
        }
    }
    int deleted = 0;
    model->detach();
    {
        const auto clone = rows->clone();
        for (RecordSet::Bookmark bookmark : std::as_const(chosen)) {
            try {
                clone->setBookmark(bookmark);
                clone->deleteRecord();
                ++deleted;
            } catch (const DbError &error) {
                qCWarning(lcPages) << "could not delete a row:" << error.text();
            }
        }
    }
    model->attach();
    if (after != RecordSet::NoBookmark)
        rows->setBookmark(after);
    else if (rows->recordCount() > 0)
        rows->moveFirst();
    return deleted;
}

std::optional<int> lowestFreeNumber(const RecordSet *rows, const QString &field, int from, int to)
{
    QSet<qint64> taken;
    if (rows && rows->isOpen()) {
        const auto clone = rows->clone();
        for (clone->moveFirst(); !clone->isEOF(); clone->moveNext()) {
            const QVariant value = clone->value(field);
            if (!value.isNull())
                taken.insert(value.toLongLong());
        }
    }
    for (qint64 n = from; n <= to; ++n) {
        if (!taken.contains(n))
            return int(n);
    }
    return std::nullopt;
}

} // namespace PageGridColumns
