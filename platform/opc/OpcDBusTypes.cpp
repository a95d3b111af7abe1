/*
 * Defines how OPC data looks on D-Bus and converts it both ways. The stream operators fix the
 * layout of each structure, and registerTypes() makes them known to QtDBus, which has to happen
 * before such a value is sent or unpacked. The toDBus() and fromDBus() pairs translate between the
 * program's types and these structures, bridging what D-Bus lacks: empty values, single-precision
 * numbers and dates.
 */
#include "OpcDBusTypes.h"

#include "OpcVariant.h"

#include <QDBusMetaType>
#include <QDateTime>

using namespace Opc;

// The order of the fields is the wire format, here and in the operators below. Each reading
// operator must take them in the order its partner writes them, and a change has to be matched by
// the interface descriptions.
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::Value &v)
{
    arg.beginStructure();
    arg << v.vt << v.v;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::Value &v)
{
    arg.beginStructure();
    arg >> v.vt >> v.v;
    arg.endStructure();
    return arg;
}

// The value is written by the operator for Value, so it forms a structure inside this one.
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemValue &v)
{
    arg.beginStructure();
    arg << v.clientHandle << v.value << v.quality << v.time << v.error;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemValue &v)
{
    arg.beginStructure();
    arg >> v.clientHandle >> v.value >> v.quality >> v.time >> v.error;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemDef &v)
{
    arg.beginStructure();
    arg << v.accessPath << v.itemId << v.active << v.clientHandle << v.requestedType;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemDef &v)
{
    arg.beginStructure();
    arg >> v.accessPath >> v.itemId >> v.active >> v.clientHandle >> v.requestedType;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemResult &v)
{
    arg.beginStructure();
    arg << v.serverHandle << v.canonicalType << v.accessRights;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemResult &v)
{
    arg.beginStructure();
    arg >> v.serverHandle >> v.canonicalType >> v.accessRights;
    arg.endStructure();
    return arg;
}

// The last field is a list of numbers, which becomes an array inside the structure and may be
// empty.
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemAttributes &v)
{
    arg.beginStructure();
    arg << v.accessPath << v.itemId << v.active << v.clientHandle << v.serverHandle << v.accessRights
        << v.requestedType << v.canonicalType << v.euType << v.euInfo;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemAttributes &v)
{
    arg.beginStructure();
    arg >> v.accessPath >> v.itemId >> v.active >> v.clientHandle >> v.serverHandle >> v.accessRights
        >> v.requestedType >> v.canonicalType >> v.euType >> v.euInfo;
    arg.endStructure();
    return arg;
}

// Unlike the other structures, this one is streamed straight from the program's own type, so there
// is no conversion step to absorb a change of its fields.
QDBusArgument &operator<<(QDBusArgument &arg, const Opc::FormatEtc &v)
{
    arg.beginStructure();
    arg << v.format << v.targetDevice << v.aspect << v.index << v.tymed;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, Opc::FormatEtc &v)
{
    arg.beginStructure();
    arg >> v.format >> v.targetDevice >> v.aspect >> v.index >> v.tymed;
    arg.endStructure();
    return arg;
}

// Contains a FormatEtc as a nested structure, so that type has to be registered too.
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::StatData &v)
{
    arg.beginStructure();
    arg << v.format << v.advf << v.sink << v.connection;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::StatData &v)
{
    arg.beginStructure();
    arg >> v.format >> v.advf >> v.sink >> v.connection;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::Property &v)
{
    arg.beginStructure();
    arg << v.id << v.description << v.dataType;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::Property &v)
{
    arg.beginStructure();
    arg >> v.id >> v.description >> v.dataType;
    arg.endStructure();
    return arg;
}

namespace OpcDBus
{

void registerTypes()
{
    // The initialiser of a local static runs once, even when several threads arrive together;
    // later calls do nothing.
    static const bool done = [] {
        qDBusRegisterMetaType<Value>();
        // A list is a type of its own to QtDBus and needs its own registration beside that of its
        // element.
        qDBusRegisterMetaType<QList<Value>>();
        qDBusRegisterMetaType<ItemValue>();
        qDBusRegisterMetaType<QList<ItemValue>>();
        qDBusRegisterMetaType<ItemDef>();
        qDBusRegisterMetaType<QList<ItemDef>>();
        qDBusRegisterMetaType<ItemResult>();
        qDBusRegisterMetaType<QList<ItemResult>>();
        qDBusRegisterMetaType<ItemAttributes>();
        qDBusRegisterMetaType<QList<ItemAttributes>>();
        qDBusRegisterMetaType<Property>();
        qDBusRegisterMetaType<QList<Property>>();
        qDBusRegisterMetaType<Opc::FormatEtc>();
        qDBusRegisterMetaType<StatData>();
        qDBusRegisterMetaType<QList<StatData>>();
        qDBusRegisterMetaType<QList<quint32>>();
        qDBusRegisterMetaType<QList<qint32>>();
        qDBusRegisterMetaType<QList<quint16>>();
        qDBusRegisterMetaType<QList<double>>();
        return true;
    }();
    Q_UNUSED(done);
}

// An invalid time is sent as 0, since the wire type has no null. Otherwise the number counts
// milliseconds since 1970 in UTC.
qint64 toDBusTime(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// The value 1000 gives 00:00:01 UTC on 1 January 1970, while 0 gives an invalid QDateTime, the
// counterpart of toDBusTime().
QDateTime fromDBusTime(qint64 ms)
{
    return ms ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime();
}

// Sends the type code along with the value, because the D-Bus type alone does not tell a float
// from a double or a date from an integer.
Value toDBus(const QVariant &value)
{
    Value v;
    v.vt = OpcVariant::varType(value);
    switch (v.vt) {
    case VT_EMPTY:
        // A D-Bus variant must hold something, so an empty value carries a placeholder string. The
        // receiver goes by the type code and ignores it.
        v.v = QDBusVariant(QString());
        break;
    case VT_R4:
        // D-Bus knows only double; the code VT_R4 lets fromDBus() turn the number back into a
        // float.
        v.v = QDBusVariant(double(value.toFloat()));
        break;
    case VT_DATE:
        v.v = QDBusVariant(toDBusTime(value.toDateTime()));
        break;
    default:
        v.v = QDBusVariant(value);
    }
    return v;
}

// Goes by the type code, not by the type found in the variant, and converts to the former. A code
// without a case here gives an invalid QVariant, the same as VT_EMPTY.
QVariant fromDBus(const Value &value)
{
    const QVariant v = value.v.variant();
    switch (value.vt) {
    case VT_EMPTY:
        return {};
    case VT_I2:
        // fromValue keeps the 16-bit type in the QVariant, where a plain constructor would make it
        // an int. The cast keeps the low 16 bits, so 40000 would become -25536.
        return QVariant::fromValue<qint16>(qint16(v.toInt()));
    case VT_I4:
        return QVariant::fromValue<qint32>(v.toInt());
    case VT_R4:
        return QVariant::fromValue<float>(float(v.toDouble()));
    case VT_R8:
        return QVariant::fromValue<double>(v.toDouble());
    case VT_BSTR:
        return QVariant(v.toString());
    case VT_BOOL:
        return QVariant(v.toBool());
    case VT_UI2:
        return QVariant::fromValue<quint16>(quint16(v.toUInt()));
    case VT_DATE:
        return QVariant(fromDBusTime(v.toLongLong()));
    default:
        return {};
    }
}

ItemValue toDBus(const Opc::ItemValue &item)
{
    return ItemValue { item.clientHandle, toDBus(item.value), item.quality, toDBusTime(item.timeStamp),
        item.error };
}

Opc::ItemValue fromDBus(const ItemValue &item)
{
    return Opc::ItemValue { item.clientHandle, fromDBus(item.value), item.quality, fromDBusTime(item.time),
        item.error };
}

ItemDef toDBus(const Opc::ItemDef &def)
{
    return ItemDef { def.accessPath, def.itemId, def.active, def.clientHandle, def.requestedType };
}

Opc::ItemDef fromDBus(const ItemDef &def)
{
    return Opc::ItemDef { def.accessPath, def.itemId, def.active, def.clientHandle, def.requestedType };
}

ItemAttributes toDBus(const Opc::ItemAttributes &a)
{
    ItemAttributes d { a.accessPath, a.itemId, a.active, a.clientHandle, a.serverHandle, a.accessRights,
        a.requestedType, a.canonicalType, a.euType, {} };
    // Each entry is sent as a double. A missing euInfo gives an empty list here, and with it an
    // empty array on the wire.
    for (const QVariant &v : a.euInfo.toList())
        d.euInfo.append(v.toDouble());
    return d;
}

Opc::ItemAttributes fromDBus(const ItemAttributes &d)
{
    Opc::ItemAttributes a { d.accessPath, d.itemId, d.active, d.clientHandle, d.serverHandle, d.accessRights,
        d.requestedType, d.canonicalType, d.euType, {} };
    // An empty array leaves euInfo an invalid QVariant instead of an empty list, so that "no
    // information" survives the trip in both directions.
    if (!d.euInfo.isEmpty()) {
        QVariantList list;
        for (double x : d.euInfo)
            list.append(x);
        a.euInfo = list;
    }
    return a;
}

// Gives one entry per value in the same order, since callers match values with handles by
// position.
QList<Value> toDBus(const QVariantList &values)
{
    QList<Value> list;
    for (const QVariant &v : values)
        list.append(toDBus(v));
    return list;
}

QVariantList fromDBus(const QList<Value> &values)
{
    QVariantList list;
    // A value that cannot be converted still takes its place as an invalid QVariant, so those
    // after it keep their positions.
    for (const Value &v : values)
        list.append(fromDBus(v));
    return list;
}

} // namespace OpcDBus
