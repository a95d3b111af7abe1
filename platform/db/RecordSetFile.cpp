#include "RecordSetData.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr quint32 Magic = 0x4B525331; // "KRS1"
constexpr quint32 Version = 1;

DbError damaged(const QString &path, const QString &why)
{
    return DbError(DbErrorClass::Other,
                   QStringLiteral("The record-set file %1 cannot be read: %2").arg(path, why), {}, path);
}

} // namespace

void RecordSetFile::write(const QString &path, const RecordSetContent &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(DbErrorClass::Other,
                      QStringLiteral("Cannot write the record-set file %1: %2").arg(path, file.errorString()), {}, path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QDataStream out(&file);
    out << Magic << Version;
    out.setVersion(QDataStream::Qt_6_4);
    out << content.sql << content.params << content.updateTable << content.keyColumns << content.sort;
    out << qint32(content.fields.size());
    for (const RecordSetField &field : content.fields) {
        out << field.name << QByteArray(field.type.name()) << field.inTable << field.autoNumber;
    }
    qint32 rowCount = 0;
    for (const RecordSetRow &row : content.rows) {
        if (!row.gone)
            ++rowCount;
    }
    out << rowCount;
    for (const RecordSetRow &row : content.rows) {
        if (row.gone)
            continue;
        out << quint8(row.status) << row.added << row.original << row.current;
    }
    if (out.status() != QDataStream::Ok || !file.commit())
        throw DbError(DbErrorClass::Other,
                      QStringLiteral("Cannot write the record-set file %1: %2").arg(path, file.errorString()), {}, path);
}

RecordSetContent RecordSetFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(DbErrorClass::Other,
                      QStringLiteral("Cannot open the record-set file %1: %2").arg(path, file.errorString()), {}, path);
    const qint64 size = file.size();
    QDataStream in(&file);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic)
        throw damaged(path, QStringLiteral("it is not a record-set file"));
    if (version != Version)
        throw damaged(path, QStringLiteral("format version %1 is not supported").arg(version));
    in.setVersion(QDataStream::Qt_6_4);

    RecordSetContent content;
    in >> content.sql >> content.params >> content.updateTable >> content.keyColumns >> content.sort;
    qint32 fieldCount = -1;
    in >> fieldCount;
    if (in.status() != QDataStream::Ok || fieldCount < 0 || fieldCount > size)
        throw damaged(path, QStringLiteral("the field list is damaged"));
    for (qint32 i = 0; i < fieldCount; ++i) {
        RecordSetField field;
        QByteArray typeName;
        in >> field.name >> typeName >> field.inTable >> field.autoNumber;
        field.type = QMetaType::fromName(typeName);
        if (in.status() != QDataStream::Ok || !field.type.isValid())
            throw damaged(path, QStringLiteral("field %1 is damaged").arg(i + 1));
        content.fields.append(field);
    }
    qint32 rowCount = -1;
    in >> rowCount;
    if (in.status() != QDataStream::Ok || rowCount < 0 || rowCount > size)
        throw damaged(path, QStringLiteral("the row count is damaged"));
    content.rows.reserve(size_t(rowCount));
    for (qint32 i = 0; i < rowCount; ++i) {
        RecordSetRow row;
        quint8 status = 0;
        in >> status >> row.added >> row.original >> row.current;
        if (in.status() != QDataStream::Ok || status > quint8(RecordSet::RowStatus::Deleted)
            || row.original.size() != fieldCount || row.current.size() != fieldCount)
            throw damaged(path, QStringLiteral("row %1 is damaged").arg(i + 1));
        row.status = RecordSet::RowStatus(status);
        content.rows.push_back(std::move(row));
    }
    if (!in.atEnd())
        throw damaged(path, QStringLiteral("it has data after its last row"));
    return content;
}
