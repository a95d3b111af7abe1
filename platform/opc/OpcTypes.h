#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// The result codes, qualities, value types and records of the OPC Data
// Access 2.0 custom interfaces, as the server and its clients exchange them.
// Values are QVariants of the canonical types: QString (VT_BSTR), qint16
// (VT_I2), bool (VT_BOOL), qint32 (VT_I4), float (VT_R4), double (VT_R8);
// an invalid QVariant is VT_EMPTY.
namespace Opc
{

using HResult = qint32;

constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_NOTIMPL = qint32(0x80004001u);
constexpr HResult E_FAIL = qint32(0x80004005u);
constexpr HResult E_OUTOFMEMORY = qint32(0x8007000Eu);
constexpr HResult E_INVALIDARG = qint32(0x80070057u);
constexpr HResult OPC_E_INVALIDHANDLE = qint32(0xC0040001u);
constexpr HResult OPC_E_BADTYPE = qint32(0xC0040004u);
constexpr HResult OPC_E_BADRIGHTS = qint32(0xC0040006u);
constexpr HResult OPC_E_UNKNOWNITEMID = qint32(0xC0040007u);
constexpr HResult OPC_E_INVALIDITEMID = qint32(0xC0040008u);
constexpr HResult OPC_E_DUPLICATENAME = qint32(0xC004000Cu);
constexpr HResult OPC_E_INVALID_PID = qint32(0xC0040203u);
// Results of the Data Access 1.0 data object.
constexpr HResult OLE_E_ADVISENOTSUPPORTED = qint32(0x80040003u);
constexpr HResult OLE_E_NOCONNECTION = qint32(0x80040004u);
constexpr HResult DV_E_FORMATETC = qint32(0x80040064u);
constexpr HResult DV_E_TYMED = qint32(0x80040069u);

inline bool succeeded(HResult hr)
{
    return hr >= 0;
}
inline bool failed(HResult hr)
{
    return hr < 0;
}

// VARTYPE values of the canonical and requested types.
enum VarType : quint16 {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI2 = 18,
};

// Qualities (the low eight bits of an OPC quality word).
enum Quality : quint16 {
    QualityBad = 0x00,
    QualityOutOfService = 0x1C, // 28
    QualityUncertain = 0x40, // 64
    QualityGood = 0xC0, // 192
};

enum AccessRights : quint32 { Readable = 1, Writeable = 2 };
enum DataSource : quint32 { SourceCache = 1, SourceDevice = 2 };
enum BrowseType : quint32 { Branch = 1, Leaf = 2, Flat = 3 };
enum BrowseDirection : quint32 { BrowseUp = 1, BrowseDown = 2, BrowseTo = 3 };
enum NamespaceType : quint32 { Hierarchical = 1, FlatSpace = 2 };
enum ServerState : quint32 { StatusRunning = 1 };

constexpr quint32 LocaleSystemDefault = 0x0800;

// Property ids of IOPCItemProperties.
enum PropertyId : quint32 {
    PropCanonicalType = 1,
    PropValue = 2,
    PropQuality = 3,
    PropTimestamp = 4,
    PropAccessRights = 5,
    PropScanRate = 6,
    PropHighEU = 102,
    PropLowEU = 103,
};

// The clipboard formats of the Data Access 1.0 streams, named as they are
// registered.
inline const QString FormatData = QStringLiteral("OPCSTMFORMATDATA");
inline const QString FormatDataTime = QStringLiteral("OPCSTMFORMATDATATIME");
inline const QString FormatWriteComplete = QStringLiteral("OPCSTMFORMATWRITECOMPLETE");

constexpr quint32 AspectContent = 1; // DVASPECT_CONTENT
constexpr quint32 TymedHGlobal = 1; // TYMED_HGLOBAL

// A FORMATETC: the format by its registered name, whether a target device is
// given, the aspect, the index and the medium.
struct FormatEtc {
    QString format;
    bool targetDevice = false;
    quint32 aspect = AspectContent;
    qint32 index = -1;
    quint32 tymed = TymedHGlobal;

    bool operator==(const FormatEtc &) const = default;
};

struct ItemDef {
    QString accessPath;
    QString itemId;
    bool active = true;
    quint32 clientHandle = 0;
    quint16 requestedType = VT_EMPTY;
};

struct ItemResult {
    quint32 serverHandle = 0;
    quint16 canonicalType = VT_EMPTY;
    quint32 accessRights = 0;
};

// One item of a read, a data change or a read completion.
struct ItemValue {
    quint32 clientHandle = 0;
    QVariant value;
    quint16 quality = QualityBad;
    QDateTime timeStamp;
    HResult error = S_OK;
};

struct ItemAttributes {
    QString accessPath;
    QString itemId;
    bool active = false;
    quint32 clientHandle = 0;
    quint32 serverHandle = 0;
    quint32 accessRights = 0;
    quint16 requestedType = VT_EMPTY;
    quint16 canonicalType = VT_EMPTY;
    quint32 euType = 0;
    QVariant euInfo; // for analog items a QVariantList of the low and high limits
};

struct ServerStatus {
    QDateTime startTime;
    QDateTime currentTime;
    QDateTime lastUpdateTime; // invalid until a group first sends a data change
    quint32 serverState = StatusRunning;
    quint32 groupCount = 0;
    quint32 bandWidth = 0;
    quint16 majorVersion = 1;
    quint16 minorVersion = 1;
    quint16 buildNumber = 1;
    QString vendorInfo;
};

struct GroupState {
    quint32 updateRate = 0;
    bool active = false;
    QString name;
    qint32 timeBias = 0;
    float percentDeadband = 0;
    quint32 locale = LocaleSystemDefault;
    quint32 clientHandle = 0;
    quint32 serverHandle = 0;
};

struct ItemProperty {
    quint32 id = 0;
    QString description;
    quint16 dataType = VT_EMPTY;
};

// Per-item errors with the call's own result.
struct Errors {
    HResult result = S_OK;
    QList<HResult> errors;
};

struct AddItemsResult {
    HResult result = S_OK;
    QList<ItemResult> items;
    QList<HResult> errors;
};

struct ReadResult {
    HResult result = S_OK;
    QList<ItemValue> items;
    QList<HResult> errors;
};

struct AsyncResult {
    HResult result = S_OK;
    quint32 cancelId = 0; // Data Access 2.0 requests
    quint32 transactionId = 0; // Data Access 1.0 requests
    QList<HResult> errors;
};

struct SetStateResult {
    HResult result = S_OK;
    quint32 revisedUpdateRate = 0;
};

struct AdviseResult {
    HResult result = S_OK;
    quint32 cookie = 0;
};

// GetData: the stream in global memory.
struct DataResult {
    HResult result = S_OK;
    QByteArray stream;
};

struct PropertiesResult {
    HResult result = S_OK;
    QList<ItemProperty> properties;
};

struct PropertyValuesResult {
    HResult result = S_OK;
    QVariantList values;
    QList<HResult> errors;
};

struct LookupResult {
    HResult result = S_OK;
    QStringList itemIds;
    QList<HResult> errors;
};

struct StringsResult {
    HResult result = S_OK;
    QStringList strings;
};

struct StringResult {
    HResult result = S_OK;
    QString text;
};

} // namespace Opc
