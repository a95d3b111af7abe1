/*
 * Translates between stored descriptor lists and readable words at the edge of the model. A column
 * is registered with a function that supplies its descriptor; data then turns the stored list into
 * words and setData turns words back into a list, both through the descriptor that function
 * returns. Columns without an entry keep the base behaviour.
 */
#include "PanelTextRowModel.h"

#include "common/KorvelError.h"
#include "common/TextDescriptor.h"

PanelTextRowModel::PanelTextRowModel(QObject *parent)
    : PageRowModel(parent)
{
}

void PanelTextRowModel::setPanelText(int column, Vocabulary vocabulary)
{
    m_texts.insert(column, std::move(vocabulary));
}

QVariant PanelTextRowModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (const auto text = m_texts.constFind(index.column()); text != m_texts.constEnd()) {
            const QVariant stored = PageRowModel::data(index, StoredValueRole);
            TextDescriptor *descriptor = text.value()();
            if (stored.isNull() || stored.toString().isEmpty())
                return QString();
            if (!descriptor)
                return stored.toString();
            // The descriptor can be shared between cells, so it is loaded anew for each one and
            // read at once.
            descriptor->setTextDescriptorList(stored.toString());
            return descriptor->text();
        }
    }
    return PageRowModel::data(index, role);
}

bool PanelTextRowModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const auto text = m_texts.constFind(index.column());
    if (!index.isValid() || role != Qt::EditRole || text == m_texts.constEnd())
        return PageRowModel::setData(index, value, role);
    // Checked before the conversion, so a locked cell cannot trigger the message about an unknown
    // word.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString typed = value.toString();
    QVariant stored;
    if (!typed.isEmpty()) {
        TextDescriptor *descriptor = text.value()();
        if (!descriptor) {
            Q_EMIT editRefused(index.row(), index.column(), QString());
            return false;
        }
        descriptor->setText(typed);
        try {
            const QString list = descriptor->textDescriptorList();
            if (!list.isEmpty())
                stored = list;
        } catch (const KorvelError &) {
            // The descriptor has named the word it lacks.
            Q_EMIT editRefused(index.row(), index.column(), QString());
            return false;
        }
    }
    // The list is already in stored form, and an empty text arrives here as Null.
    return PageRowModel::setData(index, stored, StoredValueRole);
}
