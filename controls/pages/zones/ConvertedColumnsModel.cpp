/*
 * Puts a display and a parse function between the grid and the stored values of chosen columns,
 * and colours cells by row. data() turns the stored value into shown text; setData() parses typed
 * text and hands the base class the stored form, or emits editRefused. Both find their functions
 * by column number, which the setters resolve once from the caption, so the columns must be set
 * first and keep their order.
 */
#include "ConvertedColumnsModel.h"

#include "common/KorvelErrors.h"
#include "common/TextDescriptor.h"

#include <stdexcept>

ConvertedColumnsModel::ConvertedColumnsModel(QObject *parent)
    : PageRowModel(parent)
{
}

void ConvertedColumnsModel::setConversion(
    const QString &caption, GridColumn::DisplayFunction display, GridColumn::ParseFunction parse)
{
    const int c = columnOfCaption(caption);
    if (c < 0)
        throw std::invalid_argument(QStringLiteral("no column %1 to convert").arg(caption).toStdString());
    m_conversions.insert(c, Conversion { std::move(display), std::move(parse) });
}

void ConvertedColumnsModel::setRowBackground(
    const QString &caption, std::function<QColor(int row)> background)
{
    const int c = columnOfCaption(caption);
    if (c < 0)
        throw std::invalid_argument(QStringLiteral("no column %1 to colour").arg(caption).toStdString());
    m_backgrounds.insert(c, std::move(background));
}

QVariant ConvertedColumnsModel::data(const QModelIndex &index, int role) const
{
    // A row's colour comes before the base class's own; an invalid QColor means no colour and
    // falls through.
    if (role == Qt::BackgroundRole && index.isValid() && index.row() < rowCount()) {
        if (const auto colour = m_backgrounds.constFind(index.column()); colour != m_backgrounds.constEnd()) {
            const QColor background = colour.value()(index.row());
            if (background.isValid())
                return background;
        }
    }
    const auto conversion
        = index.isValid() ? m_conversions.constFind(index.column()) : m_conversions.constEnd();
    if (conversion == m_conversions.constEnd() || !conversion->display || index.row() >= rowCount())
        return PageRowModel::data(index, role);
    const GridColumn::Kind kind = column(index.column()).kind;
    // Columns of these kinds are edited by their code, so the editor gets the base class's value
    // and not the converted name.
    const bool codeEdited = kind == GridColumn::Kind::Number || kind == GridColumn::Kind::ValueList
        || kind == GridColumn::Kind::PopupList || kind == GridColumn::Kind::Options;
    if (role == Qt::DisplayRole || (role == Qt::EditRole && !codeEdited))
        return conversion->display(PageRowModel::data(index, StoredValueRole));
    return PageRowModel::data(index, role);
}

bool ConvertedColumnsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const auto conversion
        = index.isValid() ? m_conversions.constFind(index.column()) : m_conversions.constEnd();
    if (role != Qt::EditRole || conversion == m_conversions.constEnd() || !conversion->parse)
        return PageRowModel::setData(index, value, role);
    // A locked cell is turned away before parse runs, because parse may show a message of its own.
    if (index.row() >= rowCount() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    QString error;
    const std::optional<QVariant> stored = conversion->parse(value.toString(), &error);
    // No value means refused, while a Null QVariant inside the optional is a valid result and is
    // passed on.
    if (!stored) {
        Q_EMIT editRefused(index.row(), index.column(), error);
        return false;
    }
    return PageRowModel::setData(index, *stored, StoredValueRole);
}

void ConvertedColumnsModel::setPanelText(
    const QString &caption, Descriptor descriptor, GridColumn::TypedTextFunction typed)
{
    // The descriptor function is asked on each call, so a vocabulary replaced later is picked up.
    // The object is shared working space: setting the list and reading the text belong together.
    auto display = [descriptor](const QVariant &stored) -> QString {
        TextDescriptor *words = descriptor();
        if (stored.isNull() || stored.toString().isEmpty())
            return {};
        if (!words)
            return stored.toString();
        words->setTextDescriptorList(stored.toString());
        return words->text();
    };
    // typed may refuse or rewrite the entry first; text that is empty after that becomes Null,
    // with or without a vocabulary.
    auto parse = [descriptor, typed](const QString &entry, QString *error) -> std::optional<QVariant> {
        QString text = entry;
        if (typed) {
            const std::optional<QString> taken = typed(entry, error);
            if (!taken)
                return std::nullopt;
            text = *taken;
        }
        TextDescriptor *words = descriptor();
        if (text.isEmpty())
            return QVariant();
        if (!words)
            return QVariant(text);
        words->setText(text);
        try {
            const QString list = words->textDescriptorList();
            return list.isEmpty() ? QVariant() : QVariant(list);
        } catch (const KorvelError &) {
            // The descriptor has named the word it does not know.
            return std::nullopt;
        }
    };
    setConversion(caption, display, parse);
}
