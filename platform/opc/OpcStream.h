#pragma once

#include "OpcTypes.h"

#include <QByteArray>
#include <QDateTime>

// The Data Access 1.0 streams, byte for byte and little-endian: a group
// header, one header per item and, for the data formats, each value's
// 16-byte VARIANT at its offset (a string's VARIANT holds 0 where the
// pointer would be and is followed by the string's byte length, its UTF-16
// characters and a 2-byte terminator).
namespace OpcStream
{

struct DataItem {
    quint32 clientHandle = 0;
    QVariant value; // already of the delivered type; invalid is VT_EMPTY
    quint16 quality = 0;
    QDateTime timeStamp; // invalid writes a zero FILETIME
};

struct WriteItem {
    quint32 clientHandle = 0;
    Opc::HResult error = Opc::S_OK;
};

constexpr int GroupHeaderSize = 20;
constexpr int ItemHeaderSize = 12;
constexpr int ItemHeaderTimeSize = 20;
constexpr int VariantSize = 16;
constexpr int WriteHeaderSize = 16;
constexpr int WriteItemSize = 8;

// True when a value of this VARTYPE can be written into a stream.
bool canHold(quint16 varType);

// OPCSTMFORMATDATA (withTime false) or OPCSTMFORMATDATATIME. ok is false,
// and the result empty, when a value has a type the stream cannot hold.
QByteArray data(quint32 clientGroup, quint32 transactionId, const QList<DataItem> &items, bool withTime,
    bool *ok = nullptr);
// OPCSTMFORMATWRITECOMPLETE.
QByteArray writeComplete(quint32 clientGroup, quint32 transactionId, const QList<WriteItem> &items);

// 100-ns intervals since 1601-01-01 UTC; 0 for an invalid time.
quint64 toFileTime(const QDateTime &time);

} // namespace OpcStream
