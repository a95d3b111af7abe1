#include "PageGridColumns.h"

#include "common/KorvelError.h"
#include "common/TextDescriptor.h"
#include "platform/db/RecordSet.h"

#include <QAbstractButton>

namespace PageGridColumns {

GridColumn descriptorText(const QString &caption, const QString &field, std::shared_ptr<TextDescriptor> descriptor)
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

} // namespace PageGridColumns
