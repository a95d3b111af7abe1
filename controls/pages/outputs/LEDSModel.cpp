/*
 * Supplies the two LED grid cells that do not map to one field: the module, stored as hex text,
 * and the subject, split over two bytes. Reading goes from the stored fields through moduleId and
 * subject to a number, which data hands to the editor and the text functions turn into words.
 * Editing goes the other way: setData turns the choice into field values and writeField stores
 * them through a clone. The module list is shared state that grows while rows are being read.
 */
#include "LEDSModel.h"

namespace
{
const QString ModuleField = QStringLiteral("LEDModuleID");
const QString FunctionField = QStringLiteral("LEDFunction");
} // namespace

LEDSModel::LEDSModel(QObject *parent)
    : PageRowModel(parent)
{
}

// Tells no view of the change, so the counts are best set before the record set is bound, as the
// page does.
void LEDSModel::setSubjectCounts(int sensors, int outputs, int partitions)
{
    m_sensors = sensors;
    m_outputs = outputs;
    m_partitions = partitions;
}

// A function without a subject counts 0, which leaves "None" alone in the list and makes setData
// store 0.
int LEDSModel::subjectCount(int function) const
{
    switch (function) {
    case 1:
    case 2:
    case 3:
        return m_sensors;
    case 4:
    case 5:
        return m_outputs;
    case 6:
    case 7:
        return m_partitions;
    default:
        return 0;
    }
}

// Compares as numbers, not as text: "0000FF" and " ff" both give 255. Null, blank, non-hex or
// longer than eight characters gives nothing.
std::optional<qint64> LEDSModel::moduleId(const QVariant &stored)
{
    const QString text = stored.toString().trimmed();
    if (stored.isNull() || text.isEmpty() || text.size() > 8)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 16);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Although const, this may add to the mutable module list: an id met for the first time gets its
// entry here, and later calls find it. moduleItems depends on that.
QString LEDSModel::moduleText(int row) const
{
    const std::optional<qint64> id = moduleId(value(row, ModuleField));
    if (!id)
        return {};
    for (const GridValueItem &entry : std::as_const(m_modules)) {
        if (entry.value.toLongLong() == *id)
            return entry.text;
    }
    const QString text = m_unlisted ? m_unlisted(*id) : QString::number(*id);
    m_modules.append({ *id, text });
    return text;
}

std::optional<int> LEDSModel::subject(int row) const
{
    // Only two bytes are understood; anything in the upper two leaves the cell empty.
    if (value(row, QStringLiteral("LEDData3")).toInt() != 0
        || value(row, QStringLiteral("LEDData4")).toInt() != 0)
        return std::nullopt;
    // LEDData2 = 1 and LEDData1 = 44 give 1 * 256 + 44 = 300.
    return value(row, QStringLiteral("LEDData2")).toInt() * 256
        + value(row, QStringLiteral("LEDData1")).toInt();
}

QString LEDSModel::subjectText(int row) const
{
    const std::optional<int> number = subject(row);
    if (!number)
        return {};
    return *number == 0 ? QStringLiteral("None") : QString::number(*number);
}

QVariant LEDSModel::data(const QModelIndex &index, int role) const
{
    // The texts are the page's declarations; the editor stands on the stored id or number.
    if (!index.isValid() || (index.column() != ModuleColumn && index.column() != DataColumn)
        || (role != Qt::EditRole && role != StoredValueRole))
        return PageRowModel::data(index, role);
    if (index.column() == ModuleColumn) {
        const std::optional<qint64> id = moduleId(value(index.row(), ModuleField));
        return id ? QVariant(*id) : QVariant();
    }
    const std::optional<int> number = subject(index.row());
    return number ? QVariant(*number) : QVariant();
}

bool LEDSModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (index.column() != ModuleColumn && index.column() != DataColumn))
        return PageRowModel::setData(index, value, role);
    if (role != Qt::EditRole && role != StoredValueRole)
        return false;
    bool ok = false;
    const qint64 chosen = value.toLongLong(&ok);
    if (!ok) {
        // A typed text that is neither an entry nor a number.
        Q_EMIT editRefused(index.row(), index.column(),
            QStringLiteral("'%1' is not a number.").arg(value.toString().trimmed()));
        return false;
    }
    if (index.column() == ModuleColumn) {
        // Nothing is written yet: the row keeps its module until the listener has an id and calls
        // writeField itself.
        if (chosen == AddIdValue) {
            Q_EMIT addIdChosen(index.row());
            return true;
        }
        writeField(index.row(), ModuleField, moduleIdText(chosen));
        return true;
    }
    // A subject beyond the list becomes its last number.
    const int last = subjectCount(this->value(index.row(), FunctionField).toInt());
    // With 64 sensors and a zone function, 300 becomes 64 and -5 becomes 0.
    const int number = int(std::clamp<qint64>(chosen, 0, last));
    // The reverse of subject(): 300 is stored as 44 here and 1 in LEDData2.
    writeField(index.row(), QStringLiteral("LEDData1"), number % 256);
    writeField(index.row(), QStringLiteral("LEDData2"), number / 256);
    return true;
}

Qt::ItemFlags LEDSModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = PageRowModel::flags(index);
    // The two cells are made editable on top of what the base class allows, but never in a
    // read-only model.
    if (index.isValid() && (index.column() == ModuleColumn || index.column() == DataColumn) && !isReadOnly())
        flags |= Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return flags;
}

QList<GridValueItem> LEDSModel::moduleItems(int row) const
{
    // Called for its side effect, not its text: it makes sure that the list holds the row's own
    // module.
    moduleText(row);
    return m_modules;
}

QList<GridValueItem> LEDSModel::subjectItems(int row) const
{
    QList<GridValueItem> items { { 0, QStringLiteral("None") } };
    const int count = subjectCount(value(row, FunctionField).toInt());
    for (int n = 1; n <= count; ++n)
        items.append({ n, QString::number(n) });
    return items;
}

void LEDSModel::writeField(int row, const QString &field, const QVariant &value)
{
    RecordSet *rows = recordSet();
    // Taken before the pending edit is committed, so that the write goes to the record that stood
    // at this row when the call came.
    const RecordSet::Bookmark bookmark = bookmarkAt(row);
    if (!rows || bookmark == RecordSet::NoBookmark)
        return;
    commitPendingEdit();
    const std::unique_ptr<RecordSet> writer = rows->clone();
    // The clone must be able to stand on the record whatever its filter, and moving it leaves the
    // grid's cursor alone.
    writer->clearFilter();
    writer->setBookmark(bookmark);
    // An equal value is not written again.
    if (writer->value(field) != value)
        writer->setValue(field, value);
    // The whole row is announced, as the module and Data cells are built from fields that no
    // column shows by itself.
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
}
