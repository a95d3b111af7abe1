/*
 * Turns a RecordSetContent into one block of bytes and back. On the way out, encoded() runs the
 * whole content through a Writer and write() puts the result on disk through a temporary file and
 * a rename. On the way in, read() checks the header with one Reader and decodes the payload with a
 * second. The payload carries no names or offsets for its parts, so encoded() and read() must
 * handle the same items in the same order and change together. Bookmarks are not stored, and rows
 * marked gone are left out.
 */
#include "DbLogging.h"
#include "RecordSetData.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The file is one header and one payload. The header names the format and
// the payload's length, so that a file cut short is refused even if it was
// not written through write() (whose rename never shows a half file). The
// payload is a compact little-endian encoding: values of the types a
// database returns are written without going through QVariant's stream
// operators, the rest (rare) through QDataStream.

namespace
{

constexpr quint32 Magic = 0x4B525331; // "KRS1"
// read() accepts this number only, so a change to the layout needs a new one, or old files would
// be decoded wrongly.
constexpr quint32 Version = 2;
// Magic at offset 0, version at 4, payload length at 8: 16 bytes in all. encoded() relies on the
// offset 8 when it fills in the length.
constexpr qsizetype HeaderSize = 4 + 4 + 8;

// What kind of value follows in the payload.
enum class Tag : quint8 {
    // These numbers are stored in files: an existing one must keep its meaning, and a new kind
    // needs a case in both Writer::value() and Reader::value().
    Invalid = 0, // QVariant()
    Null = 1, // a null of a built-in type; the type id follows
    Int = 2,
    LongLong = 3,
    Double = 4,
    String = 5,
    ByteArray = 6,
    Bool = 7,
    DateTime = 8,
    Streamed = 255, // any other value, through QDataStream
};

// Bits of the flags byte stored after each row's status, so their values are part of the format
// too.
enum RowFlag : quint8 {
    RowAdded = 0x1,
    RowUnchanged = 0x2, // current values are the values read: not written twice
};

// Returned rather than thrown, so that the throw stands at the call and the compiler sees that
// control ends there.
DbError damaged(const QString &path, const QString &why)
{
    return DbError(DbErrorClass::Other,
        QStringLiteral("The record-set file %1 cannot be read: %2").arg(path, why), {}, path);
}

DbError notWritten(const QString &path, const QString &why)
{
    return DbError(DbErrorClass::Other,
        QStringLiteral("Cannot write the record-set file %1: %2").arg(path, why), {}, path);
}

// Appends to a buffer that grows in large steps (a QByteArray append per
// value costs more than the encoding itself); finish() trims it.
class Writer
{
public:
    explicit Writer(qsizetype reserve)
    {
        // m_out.size() is the room available and m_size the part used. The minimum of 64 gives the
        // doubling in raw() something to start from.
        m_out.resize(qMax<qsizetype>(reserve, 64));
        m_data = m_out.data();
    }

    QByteArray finish()
    {
        // Cuts off the unused room. The buffer is moved out, so the writer is not to be used
        // afterwards.
        m_out.resize(m_size);
        return std::move(m_out);
    }

    template<typename T> void number(T value)
    {
        const T little = qToLittleEndian(value);
        raw(&little, qsizetype(sizeof(T)));
    }

    void raw(const void *data, qsizetype size)
    {
        // Doubles the room, or takes exactly what is needed if that is more. With 60 of 64 bytes
        // used, 10 more bytes grow it to 128, while 200 more grow it to 260.
        if (m_size + size > m_out.size()) {
            m_out.resize(qMax(m_out.size() * 2, m_size + size));
            // resize() may move the buffer, so the cached pointer has to be fetched again.
            m_data = m_out.data();
        }
        std::memcpy(m_data + m_size, data, size_t(size));
        m_size += size;
    }

    void string(const QString &text)
    {
        // A length of -1 marks a null string and 0 an empty one, so the difference survives a
        // round trip.
        if (text.isNull()) {
            number<qint32>(-1);
            return;
        }
        // The length counts UTF-16 units, not bytes: "abc" is stored as 3 followed by 6 bytes.
        number<qint32>(qint32(text.size()));
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            raw(text.constData(), text.size() * qsizetype(sizeof(QChar)));
        } else {
            for (QChar c : text)
                number<quint16>(c.unicode());
        }
    }

    void bytes(const QByteArray &data)
    {
        if (data.isNull()) {
            number<qint32>(-1);
            return;
        }
        number<qint32>(qint32(data.size()));
        raw(data.constData(), data.size());
    }

    void strings(const QStringList &list)
    {
        number<qint32>(qint32(list.size()));
        for (const QString &text : list)
            string(text);
    }

    // Writes one tag byte and then whatever that tag calls for. A value that no case takes, or
    // that breaks out of its case, falls through to the QDataStream form at the end.
    void value(const QVariant &value)
    {
        const int type = value.typeId();
        if (type == QMetaType::UnknownType) {
            tag(Tag::Invalid);
            return;
        }
        // In Qt 6 this tells only whether the variant itself is null. A variant holding a null
        // QString is not, and goes through Tag::String with length -1.
        const bool null = value.isNull();
        // Ids from QMetaType::User up are handed out at run time and may differ in the next
        // process, so nulls of such types go through the stream, which stores the type's name.
        if (null && type < QMetaType::User) {
            tag(Tag::Null);
            number<quint32>(quint32(type));
            return;
        }
        if (!null) {
            switch (type) {
            case QMetaType::Int:
                tag(Tag::Int);
                number<qint32>(*static_cast<const int *>(value.constData()));
                return;
            case QMetaType::LongLong:
                tag(Tag::LongLong);
                number<qint64>(*static_cast<const qlonglong *>(value.constData()));
                return;
            case QMetaType::Double: {
                tag(Tag::Double);
                quint64 bits;
                // The bit pattern is copied, not converted, so every double comes back exactly,
                // NaN and negative zero included.
                std::memcpy(&bits, value.constData(), sizeof bits);
                number<quint64>(bits);
                return;
            }
            case QMetaType::QString:
                tag(Tag::String);
                string(*static_cast<const QString *>(value.constData()));
                return;
            case QMetaType::QByteArray:
                tag(Tag::ByteArray);
                bytes(*static_cast<const QByteArray *>(value.constData()));
                return;
            case QMetaType::Bool:
                tag(Tag::Bool);
                number<quint8>(*static_cast<const bool *>(value.constData()) ? 1 : 0);
                return;
            case QMetaType::QDateTime: {
                const QDateTime &dateTime = *static_cast<const QDateTime *>(value.constData());
                // A zone (rather than local time, UTC or an offset) goes through the stream.
                if (!dateTime.isValid() || dateTime.timeSpec() == Qt::TimeZone)
                    break;
                tag(Tag::DateTime);
                // Date and time are stored as the clock shows them, with the spec beside them. A
                // local time read under another time zone therefore keeps its clock reading, not
                // its instant.
                number<qint64>(dateTime.date().toJulianDay());
                number<qint32>(dateTime.time().msecsSinceStartOfDay());
                number<quint8>(quint8(dateTime.timeSpec()));
                number<qint32>(dateTime.timeSpec() == Qt::OffsetFromUTC ? dateTime.offsetFromUtc() : 0);
                return;
            }
            default:
                break;
            }
        }
        QByteArray streamed;
        {
            QDataStream stream(&streamed, QIODevice::WriteOnly);
            // Pinned so that a later Qt still writes the same encoding; Reader::value() sets the
            // same version and must stay in step.
            stream.setVersion(QDataStream::Qt_6_4);
            stream << value;
        }
        tag(Tag::Streamed);
        // The length prefix lets the reader cut out exactly this value, whatever the stream
        // operators consume.
        bytes(streamed);
    }

    void values(const QVariantList &list)
    {
        number<qint32>(qint32(list.size()));
        for (const QVariant &v : list)
            value(v);
    }

private:
    void tag(Tag t) { number<quint8>(quint8(t)); }

    QByteArray m_out;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

// Reads what Writer wrote; any read past the end or a value that makes no
// sense throws, naming what was being read.
class Reader
{
public:
    // Keeps pointers into the caller's bytes without owning them, so the buffer must outlive the
    // reader. What the methods return are copies.
    Reader(const QString &path, const char *begin, const char *end)
        : m_path(path)
        , m_at(begin)
        , m_end(end)
    {
    }

    bool atEnd() const { return m_at == m_end; }

    template<typename T> T number()
    {
        T value;
        // Copied rather than read through a cast pointer, as items follow each other without
        // padding and may lie at any address.
        std::memcpy(&value, take(sizeof(T)), sizeof(T));
        return qFromLittleEndian(value);
    }

    QString string()
    {
        const qint32 size = number<qint32>();
        if (size < 0)
            return {};
        // Widened before doubling, so a large damaged length cannot overflow 32 bits. take() also
        // checks it against the bytes left before any memory is allocated for the text.
        const char *data = take(qsizetype(size) * 2);
        QString text(size, Qt::Uninitialized);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(text.data(), data, size_t(size) * 2);
        } else {
            for (qint32 i = 0; i < size; ++i)
                text[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
        }
        return text;
    }

    QByteArray bytes()
    {
        const qint32 size = number<qint32>();
        if (size < 0)
            return {};
        const char *data = take(size);
        return QByteArray(data, size);
    }

    QStringList strings()
    {
        const qint32 count = count32();
        QStringList list;
        list.reserve(count);
        for (qint32 i = 0; i < count; ++i)
            list.append(string());
        return list;
    }

    QVariant value()
    {
        switch (Tag(number<quint8>())) {
        case Tag::Invalid:
            return {};
        case Tag::Null: {
            const QMetaType type(int(number<quint32>()));
            // The id comes from the file and may belong to no type known here.
            if (!type.isValid())
                throw damaged(m_path, QStringLiteral("a value has an unknown type"));
            return QVariant(type);
        }
        case Tag::Int:
            return QVariant(int(number<qint32>()));
        case Tag::LongLong:
            return QVariant(qlonglong(number<qint64>()));
        case Tag::Double: {
            const quint64 bits = number<quint64>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return QVariant(d);
        }
        case Tag::String:
            return QVariant(string());
        case Tag::ByteArray:
            return QVariant(bytes());
        case Tag::Bool:
            return QVariant(number<quint8>() != 0);
        case Tag::DateTime: {
            const qint64 day = number<qint64>();
            const qint32 msecs = number<qint32>();
            const quint8 spec = number<quint8>();
            const qint32 offset = number<qint32>();
            // Rejects Qt::TimeZone and anything above it: the writer sends zoned values through
            // the stream, so such a spec cannot be one it wrote.
            if (spec > quint8(Qt::OffsetFromUTC))
                throw damaged(m_path, QStringLiteral("a date-time is damaged"));
            return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs),
                Qt::TimeSpec(spec), offset));
        }
        case Tag::Streamed: {
            const QByteArray streamed = bytes();
            QDataStream stream(streamed);
            stream.setVersion(QDataStream::Qt_6_4);
            QVariant v;
            stream >> v;
            if (stream.status() != QDataStream::Ok)
                throw damaged(m_path, QStringLiteral("a value is damaged"));
            return v;
        }
        }
        // Reached when the tag byte matches no enumerator, for example 9.
        throw damaged(m_path, QStringLiteral("a value has an unknown kind"));
    }

    QVariantList values()
    {
        const qint32 count = count32();
        QVariantList list;
        list.reserve(count);
        for (qint32 i = 0; i < count; ++i)
            list.append(value());
        return list;
    }

    // A count of items that each take at least one byte.
    qint32 count32()
    {
        const qint32 count = number<qint32>();
        // Since each item takes a byte or more, a count above the bytes left must be wrong: 1000
        // with 20 bytes to go is refused. This also keeps a damaged count from making the callers
        // reserve huge lists.
        if (count < 0 || count > m_end - m_at)
            throw damaged(m_path, QStringLiteral("a count is out of range"));
        return count;
    }

private:
    const char *take(qsizetype size)
    {
        // Compares with what is left instead of advancing first, so m_at never passes m_end. Reads
        // of the payload and header all come through here.
        if (size < 0 || size > m_end - m_at)
            throw damaged(m_path, QStringLiteral("it ends too early"));
        const char *at = m_at;
        m_at += size;
        return at;
    }

    QString m_path;
    const char *m_at;
    const char *m_end;
};

QByteArray encoded(const RecordSetContent &content, const QString &sort)
{
    // Only a starting size, to save regrowth: a row of 5 fields is put at 2 + 12 * 5 = 62 bytes.
    // Long texts make the writer grow as needed.
    qsizetype estimate = HeaderSize + 256;
    for (const RecordSetRow &row : content.rows)
        estimate += 2 + 12 * row.original.size();
    Writer w(estimate);
    w.number<quint32>(Magic);
    w.number<quint32>(Version);
    w.number<quint64>(0); // the payload's length, filled in below

    w.string(content.sql);
    w.values(content.params);
    w.string(content.updateTable);
    w.strings(content.keyColumns);
    w.string(sort);
    w.number<qint32>(qint32(content.fields.size()));
    for (const RecordSetField &field : content.fields) {
        w.string(field.name);
        // The type goes by name, as ids of registered types can change between runs. An invalid
        // type has no name and is stored as null bytes.
        w.bytes(QByteArray(field.type.name()));
        w.number<quint8>(quint8((field.inTable ? 0x1 : 0) | (field.autoNumber ? 0x2 : 0)));
    }
    // The count precedes the rows, so it is taken in a pass of its own. Both loops must skip the
    // same rows, or read() would lose its place.
    qint32 rowCount = 0;
    for (const RecordSetRow &row : content.rows) {
        if (!row.gone)
            ++rowCount;
    }
    w.number<qint32>(rowCount);
    for (const RecordSetRow &row : content.rows) {
        if (row.gone)
            continue;
        // Rows read and not edited share their lists of values.
        const bool unchanged = row.current.isSharedWith(row.original);
        w.number<quint8>(quint8(row.status));
        w.number<quint8>(quint8((row.added ? RowAdded : 0) | (unchanged ? RowUnchanged : 0)));
        w.values(row.original);
        if (!unchanged)
            w.values(row.current);
    }
    QByteArray out = w.finish();
    // The header does not count itself: an output of 1000 bytes stores 984.
    const quint64 payload = qToLittleEndian(quint64(out.size() - HeaderSize));
    std::memcpy(out.data() + 8, &payload, sizeof payload);
    return out;
}

} // namespace

void RecordSetFile::write(
    const QString &path, const RecordSetContent &content, const QString &sort, RecordSet::SaveOptions options)
{
    // Encoded in full before any file is created, so the disk work starts with the final bytes and
    // their size known.
    const QByteArray bytes = encoded(content, sort);

    // Written under a name of its own (created 0600) and renamed over the
    // file only once complete: whatever stops the write, the file at path is
    // the previous one or none, never a part of the new one.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        throw notWritten(path, file.errorString());
    // flush() hands Qt's own buffer to the system; without it fdatasync() below could miss part of
    // the data.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw notWritten(path, file.errorString());
    // The data must reach the disk before the rename, or a power loss could leave the new name on
    // incomplete contents. NoSync gives up that guarantee for speed.
    if (!options.testFlag(RecordSet::NoSync) && ::fdatasync(file.handle()) != 0)
        throw notWritten(path, QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary name is path plus a suffix, so both lie in one directory and the rename can
    // replace the old file in one step.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw notWritten(path, QString::fromLocal8Bit(std::strerror(errno)));
    // Until here each throw lets the destructor remove the temporary file. After the rename that
    // name is no longer ours to delete.
    file.setAutoRemove(false);
    qCDebug(lcDb) << "record set saved to" << path << bytes.size() << "bytes";
}

RecordSetContent RecordSetFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(DbErrorClass::Other,
            QStringLiteral("Cannot open the record-set file %1: %2").arg(path, file.errorString()), {}, path);
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even on failure, so the error has to be asked for separately.
    if (file.error() != QFileDevice::NoError)
        throw damaged(path, file.errorString());

    Reader header(path, bytes.constData(), bytes.constData() + qMin(bytes.size(), HeaderSize));
    // The size is tested first, so a file under 16 bytes gets this message rather than the
    // reader's "ends too early".
    if (bytes.size() < HeaderSize || header.number<quint32>() != Magic)
        throw damaged(path, QStringLiteral("it is not a record-set file"));
    const quint32 version = header.number<quint32>();
    if (version != Version)
        throw damaged(path, QStringLiteral("format version %1 is not supported").arg(version));
    // Must match exactly, so both a file cut short and one with extra bytes are refused before any
    // decoding.
    if (header.number<quint64>() != quint64(bytes.size() - HeaderSize))
        throw damaged(path, QStringLiteral("its length does not match its header"));

    Reader in(path, bytes.constData() + HeaderSize, bytes.constData() + bytes.size());
    RecordSetContent content;
    content.sql = in.string();
    content.params = in.values();
    content.updateTable = in.string();
    content.keyColumns = in.strings();
    content.sort = in.string();
    const qint32 fieldCount = in.count32();
    for (qint32 i = 0; i < fieldCount; ++i) {
        RecordSetField field;
        field.name = in.string();
        // No name: a column the driver gave no type (a NULL literal).
        const QByteArray typeName = in.bytes();
        field.type = QMetaType::fromName(typeName);
        const quint8 flags = in.number<quint8>();
        field.inTable = flags & 0x1;
        field.autoNumber = flags & 0x2;
        // An empty name is a legitimate untyped column. A name that yields no type is damage, or a
        // type not registered in this process.
        if (!typeName.isEmpty() && !field.type.isValid())
            throw damaged(path, QStringLiteral("field %1 is damaged").arg(i + 1));
        content.fields.append(field);
    }
    const qint32 rowCount = in.count32();
    content.rows.reserve(size_t(rowCount));
    for (qint32 i = 0; i < rowCount; ++i) {
        // gone stays false and bookmark stays NoBookmark, as neither is in the file.
        RecordSetRow row;
        const quint8 status = in.number<quint8>();
        const quint8 flags = in.number<quint8>();
        row.added = flags & RowAdded;
        row.original = in.values();
        // Copying the list shares its data, so the row still counts as unchanged in encoded() if
        // it is saved again.
        row.current = (flags & RowUnchanged) ? row.original : in.values();
        // Checked before the cast below, and every row must have one value per field in both
        // lists, so that a column index fits each row.
        if (status > quint8(RecordSet::RowStatus::Deleted) || row.original.size() != fieldCount
            || row.current.size() != fieldCount)
            throw damaged(path, QStringLiteral("row %1 is damaged").arg(i + 1));
        row.status = RecordSet::RowStatus(status);
        content.rows.push_back(std::move(row));
    }
    if (!in.atEnd())
        throw damaged(path, QStringLiteral("it has data after its last row"));
    return content;
}
