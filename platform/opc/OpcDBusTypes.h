#pragma once

#include "OpcTypes.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaType>

// How OPC values and records travel over D-Bus between KorvelServer and its
// clients: the bus name and paths, and one D-Bus struct per record. A value
// travels as its VARTYPE and a variant, so VT_EMPTY, VT_R4 and VT_DATE (which
// D-Bus has no type for) come back as they went.
namespace OpcDBus
{

inline const QString ServiceName = QStringLiteral("Orv.KorvelServer");
inline const QString ClassObjectPath = QStringLiteral("/Orv/KorvelServer");
inline const QString ClassObjectInterface = QStringLiteral("Orv.KorvelServer.ClassObject");
inline const QString ServerInterface = QStringLiteral("Orv.Opc.Server");
inline const QString GroupInterface = QStringLiteral("Orv.Opc.Group");
inline const QString DataObjectInterface = QStringLiteral("Orv.Opc.DataObject");
inline const QString CallbackInterface = QStringLiteral("Orv.Opc.DataCallback");
inline const QString AdviseSinkInterface = QStringLiteral("Orv.Opc.AdviseSink");
inline const QString ShutdownInterface = QStringLiteral("Orv.Opc.Shutdown");

struct Value {
    quint16 vt = 0;
    QDBusVariant v;
};

struct ItemValue {
    quint32 clientHandle = 0;
    Value value;
    quint16 quality = 0;
    qint64 time = 0; // ms since the epoch, UTC; 0 for none
    qint32 error = 0;
};

struct ItemDef {
    QString accessPath;
    QString itemId;
    bool active = true;
    quint32 clientHandle = 0;
    quint16 requestedType = 0;
};

struct ItemResult {
    quint32 serverHandle = 0;
    quint16 canonicalType = 0;
    quint32 accessRights = 0;
};

struct ItemAttributes {
    QString accessPath;
    QString itemId;
    bool active = false;
    quint32 clientHandle = 0;
    quint32 serverHandle = 0;
    quint32 accessRights = 0;
    quint16 requestedType = 0;
    quint16 canonicalType = 0;
    quint32 euType = 0;
    QList<double> euInfo;
};

struct Property {
    quint32 id = 0;
    QString description;
    quint16 dataType = 0;
};

// One advise of a group's data object, as EnumDAdvise lists it.
struct StatData {
    Opc::FormatEtc format;
    quint32 advf = 0;
    QDBusObjectPath sink;
    quint32 connection = 0;
};

// Registers the D-Bus types; safe to call more than once.
void registerTypes();

Value toDBus(const QVariant &value);
QVariant fromDBus(const Value &value);
ItemValue toDBus(const Opc::ItemValue &item);
Opc::ItemValue fromDBus(const ItemValue &item);
ItemDef toDBus(const Opc::ItemDef &def);
Opc::ItemDef fromDBus(const ItemDef &def);
ItemAttributes toDBus(const Opc::ItemAttributes &a);
Opc::ItemAttributes fromDBus(const ItemAttributes &a);

QList<Value> toDBus(const QVariantList &values);
QVariantList fromDBus(const QList<Value> &values);
qint64 toDBusTime(const QDateTime &time);
QDateTime fromDBusTime(qint64 ms);

} // namespace OpcDBus

Q_DECLARE_METATYPE(OpcDBus::Value)
Q_DECLARE_METATYPE(OpcDBus::ItemValue)
Q_DECLARE_METATYPE(OpcDBus::ItemDef)
Q_DECLARE_METATYPE(OpcDBus::ItemResult)
Q_DECLARE_METATYPE(OpcDBus::ItemAttributes)
Q_DECLARE_METATYPE(OpcDBus::Property)
Q_DECLARE_METATYPE(OpcDBus::StatData)
Q_DECLARE_METATYPE(Opc::FormatEtc)

QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::Value &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::Value &v);
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemValue &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemValue &v);
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemDef &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemDef &v);
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemResult &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemResult &v);
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::ItemAttributes &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::ItemAttributes &v);
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::Property &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::Property &v);
QDBusArgument &operator<<(QDBusArgument &arg, const Opc::FormatEtc &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, Opc::FormatEtc &v);
QDBusArgument &operator<<(QDBusArgument &arg, const OpcDBus::StatData &v);
const QDBusArgument &operator>>(const QDBusArgument &arg, OpcDBus::StatData &v);
