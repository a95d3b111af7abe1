/*
 * Serializes item values and write results into little-endian byte arrays. For data streams,
 * data() first encodes every value through appendVariant while noting its offset, then writes the
 * group header, the item headers and finally the encoded values. That order is needed because the
 * headers hold the total size and the offsets, which strings make variable. One value that cannot
 * be encoded discards the whole stream.
 */
#include "OpcStream.h"

#include "OpcVariant.h"

#include <QtEndian>
#include <cstring>

using namespace Opc;

namespace OpcStream
{

namespace
{

// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr qint64 FileTimeEpochOffsetMs = 11644473600000LL;
// Milliseconds from 1899-12-30 (the automation date's day 0) to 1970-01-01.
constexpr qint64 OleDateEpochOffsetMs = 2209161600000LL;

template<typename T> void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Overwrites bytes in place without growing the array, so offset plus sizeof(T) must lie within
// it.
template<typename T> void putAt(QByteArray &out, int offset, T value)
{
    qToLittleEndian(value, out.data() + offset);
}

// The VARIANT of a value, and what follows it for a string.
bool appendVariant(QByteArray &out, const QVariant &value)
{
    const quint16 vt = OpcVariant::varType(value);
    // An invalid QVariant is a legitimate VT_EMPTY, but a valid one that maps to VT_EMPTY has no
    // representation here.
    if (value.isValid() && vt == VT_EMPTY)
        return false;
    QByteArray variant(VariantSize, '\0');
    putAt<quint16>(variant, 0, vt);
    QByteArray trailer;
    switch (vt) {
    case VT_EMPTY:
        break;
    case VT_I2:
        putAt<qint16>(variant, 8, value.value<qint16>());
        break;
    case VT_UI2:
        putAt<quint16>(variant, 8, value.value<quint16>());
        break;
    case VT_I4:
        putAt<qint32>(variant, 8, value.value<qint32>());
        break;
    case VT_R4:
        putAt<float>(variant, 8, value.value<float>());
        break;
    case VT_R8:
        putAt<double>(variant, 8, value.value<double>());
        break;
    case VT_BOOL:
        // A VARIANT boolean stores true as -1, all bits set, not 1.
        putAt<qint16>(variant, 8, value.toBool() ? qint16(-1) : qint16(0));
        break;
    case VT_DATE: {
        // Automation dates count days as a double: 1970-01-01 00:00 UTC gives 2209161600000 /
        // 86400000 = 25569.0.
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() + OleDateEpochOffsetMs;
        putAt<double>(variant, 8, double(ms) / 86400000.0);
        break;
    }
    case VT_BSTR: {
        // The pointer means nothing outside the server: 0, and the text
        // follows the VARIANT.
        const QString text = value.toString();
        // The length is in bytes and excludes the terminator: "AB" writes 4, and its whole entry
        // takes 16 + 4 + 4 + 2 = 26 bytes.
        put<quint32>(trailer, quint32(text.size() * 2));
        for (QChar c : text)
            put<quint16>(trailer, c.unicode());
        put<quint16>(trailer, 0);
        break;
    }
    default:
        return false;
    }
    // Appending only here leaves out untouched when the type is refused.
    out += variant;
    out += trailer;
    return true;
}

} // namespace

// Keep this list in step with the switch in appendVariant.
bool canHold(quint16 varType)
{
    switch (varType) {
    case VT_EMPTY:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_DATE:
    case VT_BSTR:
        return true;
    default:
        return false;
    }
}

quint64 toFileTime(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    return quint64(time.toMSecsSinceEpoch() + FileTimeEpochOffsetMs) * 10000u;
}

QByteArray data(
    quint32 clientGroup, quint32 transactionId, const QList<DataItem> &items, bool withTime, bool *ok)
{
    if (ok)
        *ok = false;
    const int itemHeader = withTime ? ItemHeaderTimeSize : ItemHeaderSize;
    QByteArray values;
    QList<quint32> offsets;
    // Offsets count from the start of the stream: two items with times put the first VARIANT at 20
    // + 2 * 20 = 60.
    const quint32 first = quint32(GroupHeaderSize + itemHeader * items.size());
    for (const DataItem &item : items) {
        offsets.append(first + quint32(values.size()));
        if (!appendVariant(values, item.value))
            return {};
    }
    QByteArray out;
    out.reserve(int(first) + values.size());
    put<quint32>(out, first + quint32(values.size()));
    put<quint32>(out, quint32(items.size()));
    put<quint32>(out, clientGroup);
    put<quint32>(out, transactionId);
    put<qint32>(out, S_OK);
    for (qsizetype i = 0; i < items.size(); ++i) {
        put<quint32>(out, items[i].clientHandle);
        put<quint32>(out, offsets[i]);
        put<quint16>(out, items[i].quality);
        // Fills the item header up to its 12 bytes, or 20 with the time.
        put<quint16>(out, 0);
        if (withTime)
            put<quint64>(out, toFileTime(items[i].timeStamp));
    }
    out += values;
    if (ok)
        *ok = true;
    return out;
}

QByteArray writeComplete(quint32 clientGroup, quint32 transactionId, const QList<WriteItem> &items)
{
    // Has no total size field, unlike data(): three items make 16 + 3 * 8 = 40 bytes.
    QByteArray out;
    put<quint32>(out, quint32(items.size()));
    put<quint32>(out, clientGroup);
    put<quint32>(out, transactionId);
    put<qint32>(out, S_OK);
    for (const WriteItem &item : items) {
        put<quint32>(out, item.clientHandle);
        put<qint32>(out, item.error);
    }
    return out;
}

} // namespace OpcStream
