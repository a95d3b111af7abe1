/*
 * Keeps the rows of a query in memory as an editable set that several views can share. The rows,
 * fields and bookmarks live in one Shared block; each view adds a Cursor with its own filter,
 * sort, list of visible row indexes and position in that list. load() fills the block from a query
 * and openFile() from a file, after which refreshAll() rebuilds the cursors before it sends
 * signals. Edits touch the current values and status of a row, while the original values stay for
 * cancelBatch(). Deleted rows are marked rather than erased, so row indexes hold until the rows
 * are replaced.
 */
#include "RecordSet.h"

#include "DbLogging.h"
#include "RecordSetData.h"
#include "RecordSetShared.h"
#include "TableInfo.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace
{

DbError noCurrentRow()
{
    return DbError(DbErrorClass::Other, QStringLiteral("There is no current row (BOF or EOF)."));
}

// Told apart from noCurrentRow() because the cursor still rests on a row after deleteRecord(),
// until the next move.
DbError currentRowDeleted()
{
    return DbError(DbErrorClass::Other, QStringLiteral("The current row has been deleted."));
}

DbError noSuchField(const QString &field)
{
    return DbError(DbErrorClass::Other, QStringLiteral("The record set has no field \"%1\".").arg(field));
}

bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Bool is left out, unlike in isNumeric(): converted() asks this to find the integer columns in
// which a Bool is stored as a number.
bool isIntegerType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Null sorts before any value; text compares without regard to case, as the
// operators expect of a sorted list.
template<typename T> int compareNumbers(T x, T y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Returns a negative number, zero or a positive number. It tries the exact type first, then
// numbers, then QVariant's own order, and text last, so that mixed types get an answer too: an Int
// 9 comes before a LongLong 10, although "10" comes before "9" as text.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    // The common case of a sorted column: both of the column's type.
    if (a.typeId() == b.typeId()) {
        // Reading through constData() avoids a conversion at each comparison of a sort. The casts
        // hold only because both values were found to have the type of the case.
        switch (a.typeId()) {
        case QMetaType::Int:
            return compareNumbers(
                *static_cast<const int *>(a.constData()), *static_cast<const int *>(b.constData()));
        case QMetaType::LongLong:
            return compareNumbers(*static_cast<const qlonglong *>(a.constData()),
                *static_cast<const qlonglong *>(b.constData()));
        case QMetaType::QString:
            return QString::compare(*static_cast<const QString *>(a.constData()),
                *static_cast<const QString *>(b.constData()), Qt::CaseInsensitive);
        default:
            break;
        }
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    if (isNumeric(a) && isNumeric(b)) {
        // One floating-point operand makes the whole comparison floating-point, so 2 comes before
        // 2.5; toLongLong() would lose the fraction.
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double
            || a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float) {
            const double x = a.toDouble();
            const double y = b.toDouble();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const qlonglong x = a.toLongLong();
        const qlonglong y = b.toLongLong();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Dates, times and other types with an order of their own. A pair that QVariant cannot order
    // goes on to the comparison as text.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// Makes a value what the record set keeps: of the field's type, a typed null
// for no value. A value already of the type (the common case) is left alone.
void normalize(QVariant &value, QMetaType type)
{
    // An invalid type means that nothing is known about the field, so the value stays as the
    // driver gave it.
    if (!type.isValid() || value.metaType() == type)
        return;
    if (!value.isValid() || value.isNull()) {
        value = QVariant(type);
        return;
    }
    // The driver's 64-bit integers for 32-bit columns, the bulk of every
    // table, without QVariant's general conversion.
    if (type.id() == QMetaType::Int && value.typeId() == QMetaType::LongLong) {
        const qlonglong number = *static_cast<const qlonglong *>(value.constData());
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            value = QVariant(int(number));
            return;
        }
    }
    if (type.id() == QMetaType::QDateTime && value.typeId() == QMetaType::QString) {
        // Text that is no ISO date-time stays text: the user still sees what the database holds,
        // instead of a null.
        const QDateTime dateTime = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (dateTime.isValid())
            value = dateTime;
        return;
    }
    // Converted on a copy, because a failed convert() does not leave the variant's old value in
    // place. The driver's value is kept in that case.
    QVariant converted = value;
    if (converted.convert(type))
        value = std::move(converted);
}

} // namespace

// Decides whether a write changes anything. Two nulls are the same even when their types differ.
// Text is compared with regard to case, unlike in compareValues(), so writing "ABC" over "abc"
// counts as a change.
bool RecordSet::Shared::sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

// ---- Row ------------------------------------------------------------------

QVariant RecordSet::Row::value(const QString &field) const
{
    const int column = m_set->fieldIndex(field);
    if (column < 0)
        throw noSuchField(field);
    return value(column);
}

// Reads by row index and not through the cursor, so that a filter or search can look at a row
// while the cursor rests on another.
QVariant RecordSet::Row::value(int column) const
{
    const RecordSetRow &row = m_set->m_shared->content.rows.at(size_t(m_row));
    if (column < 0 || column >= row.current.size())
        throw DbError(DbErrorClass::Other, QStringLiteral("The record set has no field %1.").arg(column));
    return row.current.at(column);
}

RecordSet::RowStatus RecordSet::Row::status() const
{
    return m_set->m_shared->content.rows.at(size_t(m_row)).status;
}

RecordSet::Bookmark RecordSet::Row::bookmark() const
{
    return m_set->m_shared->content.rows.at(size_t(m_row)).bookmark;
}

// ---- Life -------------------------------------------------------------------

RecordSet::RecordSet(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_cursor(std::make_unique<Cursor>())
{
    // A view on this list hears of changes made through the other views on the same rows.
    m_shared->views.append(this);
}

RecordSet::~RecordSet()
{
    m_shared->views.removeOne(this);
}

// Moves this view to other shared rows. It leaves the old list before m_shared is replaced, since
// the replacement may free the old block. The cursor is not touched: its row indexes belong to the
// old rows, so the caller must reset or fill it.
void RecordSet::attach(std::shared_ptr<Shared> shared)
{
    m_shared->views.removeOne(this);
    m_shared = std::move(shared);
    m_shared->views.append(this);
}

// Loads into a new block before anything of this record set changes, so a failing query or a
// missing table leaves the present rows, sort and filter in place.
void RecordSet::open(DbConnection connection, const QString &sql, const QVariantList &params,
    const QString &updateTable, const QStringList &keyColumns)
{
    auto shared = std::make_shared<Shared>();
    shared->connection = connection;
    shared->content.sql = sql;
    shared->content.params = params;
    shared->content.updateTable = updateTable;
    shared->content.keyColumns = keyColumns;
    load(*shared);
    // Another query means other rows: leave the clones with the old ones.
    attach(std::move(shared));
    *m_cursor = Cursor();
    // The new cursor has no visible rows yet; this fills its list and puts it on the first row.
    refreshAll();
}

// Runs the stored query again for all views on these rows. Their sorts and filters are kept where
// they still fit, but pending changes are lost with the old rows.
void RecordSet::requery()
{
    if (!m_shared->isOpen)
        throw DbError(DbErrorClass::Other, QStringLiteral("The record set is not open."));
    // Filled apart from the shared rows, which stay as they are when the query throws.
    Shared fresh;
    fresh.connection = m_shared->connection;
    fresh.content.sql = m_shared->content.sql;
    fresh.content.params = m_shared->content.params;
    // These may come from the first load's own guess. Passed on, a table name counts as given by
    // the caller, so a table that has vanished meanwhile raises MissingTable.
    fresh.content.updateTable = m_shared->content.updateTable;
    fresh.content.keyColumns = m_shared->content.keyColumns;
    load(fresh);
    m_shared->content = std::move(fresh.content);
    m_shared->rebuildIndex();
    // load() numbered the rows from the temporary block's counter. Numbering them again from the
    // shared counter keeps a bookmark taken before the requery from naming some other row.
    m_shared->rebuildBookmarks();
    refreshAll();
}

// Attaches to an empty block instead of emptying the present one, so clones keep their rows and
// pending changes.
void RecordSet::close()
{
    attach(std::make_shared<Shared>());
    *m_cursor = Cursor();
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

bool RecordSet::isOpen() const
{
    return m_shared->isOpen;
}

DbConnection RecordSet::connection() const
{
    return m_shared->connection;
}

// Takes effect for every view on the shared rows. The rows in memory stay; the next requery()
// reads through the new connection.
void RecordSet::setConnection(DbConnection connection)
{
    m_shared->connection = std::move(connection);
}

QString RecordSet::updateTable() const
{
    return m_shared->content.updateTable;
}

QStringList RecordSet::keyColumns() const
{
    return m_shared->content.keyColumns;
}

// Reads the rows of the shared query. Every row is fetched before the
// catalog is asked about the table: a forward-only result must be read to
// its end before the connection runs another statement.
void RecordSet::load(Shared &shared)
{
    RecordSetContent &content = shared.content;
    if (!shared.connection.isOpen())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The record set has no open connection."), {}, content.sql);
    QSqlQuery query = shared.connection.exec(content.sql, content.params);
    // Copied out before the query is finished, because the field names and types are needed
    // further down.
    const QSqlRecord record = query.record();
    std::vector<QVariantList> raw;
    while (query.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            values.append(query.value(i));
        raw.push_back(std::move(values));
    }
    query.finish();

    // Remembered before a guess fills the name in: a missing table is an error only when the
    // caller named it.
    const bool named = !content.updateTable.isEmpty();
    if (!named)
        content.updateTable = inferredTable(record, content.sql);
    TableInfo table;
    if (!content.updateTable.isEmpty()) {
        table = TableInfo::read(shared.connection, content.updateTable);
        if (!table.exists() && named)
            throw DbError(DbErrorClass::MissingTable,
                QStringLiteral("The table \"%1\" does not exist.").arg(content.updateTable), {}, content.sql);
        // A guessed table that is not one (a catalog view of another schema)
        // leaves the rows read-only.
        content.updateTable = table.name;
    }

    content.fields.clear();
    for (int i = 0; i < record.count(); ++i) {
        RecordSetField field;
        field.name = record.fieldName(i);
        const int column = table.indexOf(field.name);
        // A column found by name takes the type of the catalog. One that the table does not have,
        // such as an expression, keeps the driver's type, and its values are left as they were
        // read.
        if (column >= 0) {
            field.inTable = true;
            field.type = table.columns.at(column).type;
            field.autoNumber = table.columns.at(column).autoNumber;
        } else {
            field.type = record.field(i).metaType();
        }
        content.fields.append(field);
    }
    // Needed before the key columns are looked up, since fieldIndex() answers from this index.
    shared.rebuildIndex();

    if (content.keyColumns.isEmpty()) {
        // The primary key is taken whole or not at all: with a key of two columns and a query that
        // selects one of them, the list stays empty.
        QStringList key;
        for (const QString &column : std::as_const(table.primaryKey)) {
            const int index = shared.fieldIndex(column);
            if (index < 0) {
                key.clear(); // a key column that the query left out: rows cannot be found again
                break;
            }
            key.append(content.fields.at(index).name);
        }
        content.keyColumns = key;
    } else {
        for (QString &column : content.keyColumns) {
            const int index = shared.fieldIndex(column);
            if (index < 0)
                throw DbError(DbErrorClass::Other,
                    QStringLiteral("The key column \"%1\" is not a field of the record set.").arg(column), {},
                    content.sql);
            // The lookup ignores case, so the caller's "ID" may have found a field "Id"; the
            // field's own spelling is kept from here on.
            column = content.fields.at(index).name;
        }
    }

    content.rows.clear();
    content.rows.reserve(raw.size());
    // Only the update table's columns take its types. SQLite's date-time
    // texts: each distinct text is converted once (the conversion asks the
    // system for the local time zone every time).
    enum class Kind { AsRead, OfTable, DateTime };
    // Settled once for each column, so that the loop over the rows need not look at field types
    // for each value.
    std::vector<Kind> kinds;
    for (const RecordSetField &field : std::as_const(content.fields)) {
        kinds.push_back(!field.inTable                    ? Kind::AsRead
                : field.type.id() == QMetaType::QDateTime ? Kind::DateTime
                                                          : Kind::OfTable);
    }
    // Converted date-times by their text. A column of 10000 rows with 30 distinct texts costs 30
    // conversions.
    QHash<QString, QVariant> dateTimes;
    for (QVariantList &values : raw) {
        RecordSetRow row;
        for (int i = 0; i < values.size(); ++i) {
            if (kinds[size_t(i)] == Kind::AsRead)
                continue;
            QVariant &value = values[i];
            if (kinds[size_t(i)] == Kind::DateTime && value.typeId() == QMetaType::QString
                && !value.isNull()) {
                // Taken before normalize() overwrites the value it comes from. A text that could
                // not be converted is remembered as well, and is not tried again.
                const QString text = value.toString();
                auto it = dateTimes.constFind(text);
                if (it == dateTimes.constEnd()) {
                    normalize(value, content.fields.at(i).type);
                    dateTimes.insert(text, value);
                } else {
                    value = it.value();
                }
            } else {
                normalize(value, content.fields.at(i).type);
            }
        }
        // Both lists start out equal. QList copies on write, so they share one block of memory
        // until a value of the row is changed.
        row.original = values;
        row.current = std::move(values);
        content.rows.push_back(std::move(row));
    }
    shared.rebuildBookmarks();
    // Set at the very end, so a load that throws on the way does not mark the block as open.
    shared.isOpen = true;
    qCDebug(lcDb) << "record set" << content.rows.size() << "rows of" << content.updateTable;
}

// The table a single-table SELECT reads, for a record set opened without an
// update table.
QString RecordSet::inferredTable(const QSqlRecord &record, const QString &sql)
{
    QString table;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.field(i).tableName();
        if (name.isEmpty())
            continue;
        // Columns of two different tables mean a join, which has no single table to write to, so
        // no table is inferred.
        if (!table.isEmpty() && table.compare(name, Qt::CaseInsensitive) != 0)
            return {};
        table = name;
    }
    if (!table.isEmpty())
        return table;
    // Used when the driver names no table. The name must be followed by WHERE, ORDER, ";" or the
    // end of the text: SELECT * FROM "my table" WHERE x = 1 gives my table, while SELECT * FROM a,
    // b gives nothing.
    static const QRegularExpression single(
        QLatin1String(
            R"re(^\s*SELECT\s.+?\sFROM\s+(?:"([^"]+)"|([A-Za-z_][A-Za-z0-9_]*))\s*(?:WHERE\b|ORDER\b|;|$))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = single.match(sql);
    if (!match.hasMatch())
        return {};
    // Group 1 holds a quoted name without its quotes, group 2 a plain one; a match fills one of
    // them.
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

// ---- Fields -----------------------------------------------------------------

int RecordSet::fieldCount() const
{
    return m_shared->content.fields.size();
}

// A column number out of range gets an empty answer here and in fieldType(), and false in
// isFieldUpdatable(), while value() and setValue() throw.
QString RecordSet::fieldName(int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return m_shared->content.fields.at(column).name;
}

int RecordSet::fieldIndex(const QString &field) const
{
    return m_shared->fieldIndex(field);
}

QMetaType RecordSet::fieldType(int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return m_shared->content.fields.at(column).type;
}

bool RecordSet::isFieldUpdatable(int column) const
{
    if (column < 0 || column >= fieldCount())
        return false;
    return m_shared->content.fields.at(column).isUpdatable();
}

// Gives an index into the shared rows, not a position in this view. A row deleted while it was
// current is still returned; -1 means that the cursor is before the first or past the last row.
int RecordSet::currentRow() const
{
    if (m_cursor->deletedCurrent >= 0)
        return m_cursor->deletedCurrent;
    if (m_cursor->position >= 0 && m_cursor->position < m_cursor->visible.size())
        return m_cursor->visible.at(m_cursor->position);
    return -1;
}

// The check in front of reading or writing field values. The deleted row is tested first, because
// currentRow() would return its index like that of any other row.
int RecordSet::readableRow() const
{
    if (m_cursor->deletedCurrent >= 0)
        throw currentRowDeleted();
    const int row = currentRow();
    if (row < 0)
        throw noCurrentRow();
    return row;
}

int RecordSet::checkedColumn(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw noSuchField(field);
    return column;
}

QVariant RecordSet::value(const QString &field) const
{
    return value(checkedColumn(field));
}

QVariant RecordSet::value(int column) const
{
    const int row = readableRow();
    if (column < 0 || column >= fieldCount())
        throw DbError(DbErrorClass::Other, QStringLiteral("The record set has no field %1.").arg(column));
    return m_shared->content.rows.at(size_t(row)).current.at(column);
}

QVariant RecordSet::originalValue(const QString &field) const
{
    const int column = checkedColumn(field);
    const int row = readableRow();
    // Not affected by setValue(). In a row made by addNew() this is a null of the field's type.
    return m_shared->content.rows.at(size_t(row)).original.at(column);
}

void RecordSet::setValue(const QString &field, const QVariant &value)
{
    setValue(checkedColumn(field), value);
}

// Changes the row in memory at once; there is no separate edit to finish. Sort and filter are not
// applied again, so the row keeps its place in each view until the visible list is next rebuilt.
void RecordSet::setValue(int column, const QVariant &value)
{
    const int row = readableRow();
    if (column < 0 || column >= fieldCount())
        throw DbError(DbErrorClass::Other, QStringLiteral("The record set has no field %1.").arg(column));
    const RecordSetField &field = m_shared->content.fields.at(column);
    if (!field.isUpdatable())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The field \"%1\" cannot be changed.").arg(field.name));
    const QVariant converted = RecordSet::Shared::converted(field, value);
    RecordSetRow &stored = m_shared->content.rows[size_t(row)];
    // Compared after the conversion: writing the text "5" to an Int field that holds 5 changes no
    // status and sends no signal.
    if (RecordSet::Shared::sameValue(stored.current.at(column), converted))
        return;
    stored.current[column] = converted;
    // An added row stays New however often it is written. A Modified row stays Modified even when
    // its original value is written back.
    if (stored.status == RowStatus::Unmodified)
        stored.status = RowStatus::Modified;
    // Found once: asking by the signal's text would parse it for every value.
    static const QMetaMethod dataChangedSignal = QMetaMethod::fromSignal(&RecordSet::dataChanged);
    static const QMetaMethod valueChangedSignal = QMetaMethod::fromSignal(&RecordSet::valueChanged);
    // Asked before the list of guarded pointers is built, so that filling many fields with nobody
    // listening stays cheap.
    const bool heard = std::any_of(
        m_shared->views.cbegin(), m_shared->views.cend(), [](const RecordSet *view) {
            return view->isSignalConnected(valueChangedSignal) || view->isSignalConnected(dataChangedSignal);
        });
    if (!heard)
        return;
    for (const QPointer<RecordSet> &view : m_shared->viewsToNotify()) {
        if (!view)
            continue;
        // Tested again for each signal, because a receiver may move a cursor or destroy a view.
        // valueChanged concerns the current row, dataChanged a row that the view shows anywhere.
        if (view->currentRow() == row)
            Q_EMIT view->valueChanged(column);
        if (view && view->isSignalConnected(dataChangedSignal)) {
            // Each view has its own order: the row may stand at position 0 in one and at 7 in
            // another. A view that does not show it gets no signal.
            const qsizetype position = view->m_cursor->visible.indexOf(row);
            if (position >= 0)
                Q_EMIT view->dataChanged(int(position), column);
        }
    }
}

// Brings a caller's value to the field's type or throws. normalize() is the lenient counterpart
// for values read from the database, which are kept when they do not convert.
QVariant RecordSet::Shared::converted(const RecordSetField &field, const QVariant &value)
{
    const QMetaType type = field.type;
    if (!value.isValid() || value.isNull() || !type.isValid())
        return value.isValid() ? value : QVariant(type);
    if (value.metaType() == type)
        return value;
    // An empty text written to a field that is not text means no value, so it is stored as a null
    // and not refused.
    if (type.id() != QMetaType::QString && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant(type);
    // Yes/No columns hold -1 for true.
    if (value.typeId() == QMetaType::Bool && isIntegerType(type)) {
        QVariant flag(value.toBool() ? -1 : 0);
        flag.convert(type);
        return flag;
    }
    QVariant result = value;
    bool ok = result.convert(type);
    // A conversion that reports success but yields an invalid date-time is refused too.
    if (ok && type.id() == QMetaType::QDateTime)
        ok = result.toDateTime().isValid();
    if (!ok)
        throw DbError(DbErrorClass::Other,
            QStringLiteral("The value \"%1\" does not fit the field \"%2\" (%3).")
                .arg(value.toString(), field.name, QString::fromLatin1(type.name())));
    return result;
}

RecordSet::RowStatus RecordSet::status() const
{
    // Asks currentRow() and not readableRow(), so the status of a current row that was just
    // deleted can still be read.
    const int row = currentRow();
    if (row < 0)
        throw noCurrentRow();
    return m_shared->content.rows.at(size_t(row)).status;
}

// ---- Navigation ---------------------------------------------------------------

int RecordSet::recordCount() const
{
    return int(m_cursor->visible.size());
}

// Position -1 lies before the first row and the number of visible rows lies past the last. An
// empty set is at BOF and EOF together; a cursor on a deleted row is at neither.
bool RecordSet::isBOF() const
{
    return m_cursor->deletedCurrent < 0 && (m_cursor->position < 0 || m_cursor->visible.isEmpty());
}

bool RecordSet::isEOF() const
{
    return m_cursor->deletedCurrent < 0
        && (m_cursor->position >= m_cursor->visible.size() || m_cursor->visible.isEmpty());
}

// The navigation methods, the searches and the sort and filter setters end here. The position is
// held between -1 and the number of rows: with 3 visible rows, 10 becomes 3, which is EOF. The
// signal is sent even if the position did not change.
void RecordSet::moveTo(int position)
{
    m_cursor->deletedCurrent = -1;
    m_cursor->position = std::clamp(position, -1, int(m_cursor->visible.size()));
    Q_EMIT currentChanged();
}

void RecordSet::moveFirst()
{
    moveTo(0);
}

void RecordSet::moveLast()
{
    moveTo(int(m_cursor->visible.size()) - 1);
}

void RecordSet::moveNext()
{
    // From a deleted row the position already names the row that followed it.
    if (m_cursor->deletedCurrent >= 0)
        moveTo(m_cursor->position);
    else
        moveTo(m_cursor->position + 1);
}

void RecordSet::movePrevious()
{
    // Works from a deleted row as well: the position then names the row that followed it, so one
    // less is the row before it.
    moveTo(m_cursor->position - 1);
}

void RecordSet::move(int rows)
{
    if (rows == 0)
        return; // values written to fields are pending changes at once: no edit is left to end
    // After a deletion the position already names the following row. Starting one lower makes
    // move(1) land on it, as moveNext() does: position 2 gives base 1, and 1 + 1 is 2.
    const int base = m_cursor->deletedCurrent >= 0 ? m_cursor->position - 1 : m_cursor->position;
    moveTo(base + rows);
}

int RecordSet::absolutePosition() const
{
    // Counts from 0 in this view's order. A deleted current row has no position to report,
    // although the cursor keeps one for the next move.
    if (m_cursor->deletedCurrent >= 0 || m_cursor->position < 0
        || m_cursor->position >= m_cursor->visible.size())
        return -1;
    return m_cursor->position;
}

void RecordSet::setAbsolutePosition(int position)
{
    // Refused here, where moveTo() would quietly take the nearest end.
    if (position < 0 || position >= m_cursor->visible.size())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The position %1 is outside the record set.").arg(position));
    moveTo(position);
}

// A bookmark names the row and not its place, so it holds through sorting and filtering, and for
// the clones too. It ends when the rows are replaced.
RecordSet::Bookmark RecordSet::bookmark() const
{
    const int row = currentRow();
    if (row < 0)
        return NoBookmark;
    return m_shared->content.rows.at(size_t(row)).bookmark;
}

void RecordSet::setBookmark(Bookmark bookmark)
{
    // From bookmark to row index, then to the position in this view. An unknown bookmark and a row
    // that this view does not show end in the same error, with the cursor where it was.
    const int row = m_shared->bookmarks.value(bookmark, -1);
    const qsizetype position = row < 0 ? -1 : m_cursor->visible.indexOf(row);
    if (position < 0)
        throw DbError(DbErrorClass::Other, QStringLiteral("The bookmark names no visible row."));
    moveTo(int(position));
}

// Reads without moving the cursor. The Row refers back to this record set, so it must not outlive
// it.
RecordSet::Row RecordSet::row(int position) const
{
    if (position < 0 || position >= m_cursor->visible.size())
        throw DbError(
            DbErrorClass::Other, QStringLiteral("The position %1 is outside the record set.").arg(position));
    return Row(this, m_cursor->visible.at(position));
}

// ---- Sort and filter ----------------------------------------------------------

void RecordSet::setSort(const QString &sort)
{
    // "Name DESC, [Nr]" gives two keys: Name descending, then Nr ascending. An empty text gives
    // none, which brings back the stored order. An unknown field throws before the cursor is
    // changed.
    QList<SortKey> keys;
    const QStringList parts = sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString text = part.trimmed();
        if (text.isEmpty())
            continue;
        bool descending = false;
        // White space is required in front of the word, so a field whose name merely ends in
        // "desc" keeps its full name.
        static const QRegularExpression direction(
            QLatin1String(R"(\s+(ASC|DESC)$)"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = direction.match(text);
        if (match.hasMatch()) {
            descending = match.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            text.chop(match.capturedLength());
        }
        text = text.trimmed();
        if ((text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
            || (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))))
            text = text.mid(1, text.size() - 2);
        const int column = fieldIndex(text);
        if (column < 0)
            throw DbError(DbErrorClass::Other, QStringLiteral("The sort names no field \"%1\".").arg(text));
        keys.append({ column, descending });
    }
    // Kept as a row index, because the position of the row changes with the order.
    const int keep = currentRow();
    Cursor next = *m_cursor;
    next.sort = sort.trimmed();
    next.sortKeys = keys;
    rebuildVisible(next); // a filter that throws leaves the record set as it was
    *m_cursor = std::move(next);
    // Sorting keeps the current row.
    const qsizetype position = keep < 0 ? -1 : m_cursor->visible.indexOf(keep);
    Q_EMIT rowsChanged();
    // With no current row, or a deleted one, there is nothing to return to and the first row
    // becomes current.
    moveTo(position >= 0 ? int(position) : 0);
}

QString RecordSet::sort() const
{
    return m_cursor->sort;
}

void RecordSet::setFilter(Predicate predicate)
{
    // Rows are tested now and at later rebuilds, not when a value changes. An empty predicate lets
    // every live row through; the present sort is applied again.
    Cursor next = *m_cursor;
    next.filter = std::move(predicate);
    rebuildVisible(next); // a predicate that throws leaves the record set as it was
    *m_cursor = std::move(next);
    Q_EMIT rowsChanged();
    moveTo(0);
}

void RecordSet::clearFilter()
{
    setFilter({});
}

bool RecordSet::isFiltered() const
{
    return bool(m_cursor->filter);
}

RecordSet::Predicate RecordSet::filter() const
{
    return m_cursor->filter;
}

bool RecordSet::find(const Predicate &predicate, bool fromStart)
{
    // Without fromStart the search begins at the current row itself. If that row matches, it is
    // found again, so a search for the next match must call moveNext() first.
    int start = fromStart ? 0 : std::max(m_cursor->position, 0);
    for (int i = start; i < m_cursor->visible.size(); ++i) {
        if (predicate(Row(this, m_cursor->visible.at(i)))) {
            moveTo(i);
            return true;
        }
    }
    // A search without a match leaves the cursor at EOF, not where it started.
    moveTo(int(m_cursor->visible.size()));
    return false;
}

// Lists the indexes of the live rows that pass the filter, then sorts the indexes; the rows
// themselves do not move. The cursor is written only at the end, so an exception from the filter
// leaves it whole. Its position is not adjusted: the caller must set it.
void RecordSet::rebuildVisible(Cursor &cursor) const
{
    const std::vector<RecordSetRow> &rows = m_shared->content.rows;
    QList<int> visible;
    visible.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].isLive())
            continue;
        if (cursor.filter && !cursor.filter(Row(this, int(i))))
            continue;
        visible.append(int(i));
    }
    if (!cursor.sortKeys.isEmpty()) {
        const QList<SortKey> keys = cursor.sortKeys;
        // A stable sort leaves rows that are equal in all keys in their stored order. A later key
        // counts only where the earlier ones are equal.
        std::stable_sort(visible.begin(), visible.end(), [&rows, &keys](int a, int b) {
            for (const SortKey &key : keys) {
                const int order = compareValues(
                    rows[size_t(a)].current.at(key.column), rows[size_t(b)].current.at(key.column));
                if (order != 0)
                    return key.descending ? order > 0 : order < 0;
            }
            // Equal rows must give false in both directions, as the sort requires a strict order.
            return false;
        });
    }
    cursor.visible = std::move(visible);
    cursor.deletedCurrent = -1;
}

// After the rows were replaced (open, requery, openFile, cancelBatch): every
// clone sorts and filters again and goes to its first row. A sort or filter
// that no longer fits the fields is dropped.
void RecordSet::refreshAll()
{
    const QList<QPointer<RecordSet>> views = m_shared->viewsToNotify();
    for (RecordSet *view : views) {
        Cursor &cursor = *view->m_cursor;
        // The keys hold column numbers. A key on column 5 would read past the end of a row if the
        // new rows have only 4 fields.
        for (const SortKey &key : std::as_const(cursor.sortKeys)) {
            if (key.column >= fieldCount()) {
                cursor.sortKeys.clear();
                cursor.sort.clear();
                break;
            }
        }
        // A filter may ask for a field that the new rows lack, and Row::value() throws for it. The
        // second rebuild runs without a filter.
        try {
            view->rebuildVisible(cursor);
        } catch (const DbError &error) {
            qCWarning(lcDb) << "filter dropped:" << error.text();
            cursor.filter = {};
            view->rebuildVisible(cursor);
        }
        cursor.position = 0;
    }
    // Signals only once every clone is consistent: a receiver may read any of them.
    for (const QPointer<RecordSet> &view : views) {
        if (view)
            Q_EMIT view->opened();
        if (view)
            Q_EMIT view->rowsChanged();
        if (view)
            Q_EMIT view->currentChanged();
    }
}

// The clone works on the same rows, so edits made through either are seen by both, while each
// moves, sorts and filters on its own. The visible list is copied as it stands, without running
// the filter again.
std::unique_ptr<RecordSet> RecordSet::clone() const
{
    auto copy = std::make_unique<RecordSet>();
    copy->attach(m_shared);
    copy->m_cursor->sort = m_cursor->sort;
    copy->m_cursor->sortKeys = m_cursor->sortKeys;
    copy->m_cursor->filter = m_cursor->filter;
    copy->m_cursor->visible = m_cursor->visible;
    copy->m_cursor->position = 0;
    return copy;
}

// ---- Pending changes ----------------------------------------------------------

void RecordSet::addNew()
{
    if (!m_shared->isOpen)
        throw DbError(DbErrorClass::Other, QStringLiteral("The record set is not open."));
    RecordSetRow row;
    // Every field starts as a null of its own type, so a field that is never set can be told from
    // one that was given a value.
    for (const RecordSetField &field : std::as_const(m_shared->content.fields))
        row.original.append(QVariant(field.type));
    row.current = row.original;
    row.status = RowStatus::New;
    // Stays true when the status changes: deleteRecord() and cancelBatch() see by it that the
    // database does not have this row.
    row.added = true;
    row.bookmark = m_shared->nextBookmark++;
    const int index = int(m_shared->content.rows.size());
    m_shared->content.rows.push_back(std::move(row));
    m_shared->bookmarks.insert(m_shared->content.rows.back().bookmark, index);
    QList<QPointer<RecordSet>> changed;
    for (RecordSet *view : std::as_const(m_shared->views)) {
        // The row goes to the end of this view and of those without a filter, whatever their sort.
        // Other filtered views take it up at their next rebuild, if it passes.
        if (view == this || !view->m_cursor->filter) {
            view->m_cursor->visible.append(index);
            changed.append(view);
        }
    }
    // The new row becomes current in this view only, ready for setValue(); the other views stay
    // where they are.
    m_cursor->deletedCurrent = -1;
    m_cursor->position = int(m_cursor->visible.size()) - 1;
    for (const QPointer<RecordSet> &view : changed) {
        if (view)
            Q_EMIT view->rowsChanged();
    }
    Q_EMIT currentChanged();
}

// Marks the current row as deleted and takes it out of the visible list of each view. It stays in
// the shared rows, so the indexes held by the views remain valid.
void RecordSet::deleteRecord()
{
    const int row = readableRow();
    RecordSetRow &stored = m_shared->content.rows[size_t(row)];
    stored.status = RowStatus::Deleted;
    if (stored.added)
        stored.gone = true; // never written: nothing to delete in the database
    QList<QPointer<RecordSet>> changed;
    for (RecordSet *view : std::as_const(m_shared->views)) {
        Cursor &cursor = *view->m_cursor;
        const qsizetype position = cursor.visible.indexOf(row);
        if (position < 0)
            continue;
        // Asked before the row is removed, since currentRow() reads the list that is about to
        // change.
        const bool wasCurrent = view->currentRow() == row;
        cursor.visible.removeAt(position);
        if (wasCurrent) {
            // The cursor stays on the deleted row while its position names the next one, which has
            // moved up. Deleting B from A, B, C leaves A, C and position 1, which is C.
            cursor.deletedCurrent = row;
            cursor.position = int(position);
        } else if (position < cursor.position) {
            // A row in front of the cursor went, so one less keeps the cursor on its row: removing
            // position 2 moves it from 5 to 4. A cursor at EOF stays at EOF in the same way.
            --cursor.position;
        }
        changed.append(view);
    }
    for (const QPointer<RecordSet> &view : changed) {
        if (view)
            Q_EMIT view->rowsChanged();
    }
}

bool RecordSet::hasPendingChanges() const
{
    // Goes through the shared rows, so changes made in a clone, or hidden by this view's filter,
    // count as well.
    for (const RecordSetRow &row : m_shared->content.rows) {
        if (row.isPending())
            return true;
    }
    return false;
}

void RecordSet::cancelBatch()
{
    for (RecordSetRow &row : m_shared->content.rows) {
        // Skipped so that an added row that was deleted again does not come back.
        if (row.gone)
            continue;
        // An added row has no earlier state to return to, so it is dropped. It keeps its slot,
        // because the other rows are found by index.
        if (row.added) {
            row.gone = true;
            row.status = RowStatus::Deleted;
            continue;
        }
        // Undoes edits and deletions alike: a deleted row that was not added here becomes
        // Unmodified again.
        row.current = row.original;
        row.status = RowStatus::Unmodified;
    }
    refreshAll();
}

// ---- Persistence ----------------------------------------------------------------

void RecordSet::save(const QString &path, SaveOptions options) const
{
    // Hands over all shared rows, not just those this view shows, together with this view's sort.
    RecordSetFile::write(path, m_shared->content, m_cursor->sort, options);
}

void RecordSet::openFile(const QString &path)
{
    RecordSetContent content = RecordSetFile::read(path); // a damaged file changes nothing
    m_cursor->sort.clear();
    m_cursor->sortKeys.clear();
    // Copied before the content is moved away.
    const QString sort = content.sort;
    // Replaces the content of the shared block itself, so clones get the file's rows too; open()
    // leaves them with the old ones.
    m_shared->content = std::move(content);
    m_shared->rebuildIndex();
    m_shared->rebuildBookmarks();
    m_shared->isOpen = true;
    refreshAll();
    // Applied last, because setSort() looks its fields up in the new index. A sort that fails is
    // logged and dropped, and the file stays open in stored order.
    if (!sort.isEmpty()) {
        try {
            setSort(sort);
        } catch (const DbError &error) {
            qCWarning(lcDb) << "sort of" << path << "dropped:" << error.text();
        }
    }
}

// ---- Shared rows ----------------------------------------------------------------

int RecordSet::Shared::fieldIndex(const QString &field) const
{
    // The name is lowered as in rebuildIndex(), which makes lookups ignore case; -1 means no such
    // field.
    return index.value(field.toLower(), -1);
}

void RecordSet::Shared::rebuildIndex()
{
    index.clear();
    for (int i = 0; i < content.fields.size(); ++i) {
        const QString key = content.fields.at(i).name.toLower();
        // When two fields have the same name, as in a join, the first one keeps it. The second can
        // be reached by its number only.
        if (!index.contains(key))
            index.insert(key, i);
    }
}

// A copy of the list for sending signals: a receiver may clone or destroy a view, which changes
// the original while it is being walked. A destroyed view turns to null in the copy.
QList<QPointer<RecordSet>> RecordSet::Shared::viewsToNotify() const
{
    QList<QPointer<RecordSet>> list;
    list.reserve(views.size());
    for (RecordSet *view : views)
        list.append(view);
    return list;
}

// The counter goes on and does not start over, so an old bookmark finds no row instead of a wrong
// one. Three rows numbered 10 to 12 become 13 to 15, and 11 is then unknown.
void RecordSet::Shared::rebuildBookmarks()
{
    bookmarks.clear();
    for (size_t i = 0; i < content.rows.size(); ++i) {
        content.rows[i].bookmark = nextBookmark++;
        bookmarks.insert(content.rows[i].bookmark, int(i));
    }
}
