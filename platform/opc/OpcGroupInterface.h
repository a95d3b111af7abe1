#pragma once

#include "OpcAdviseSink.h"
#include "OpcDataCallback.h"
#include "OpcTypes.h"

#include <memory>
#include <optional>

// The OPC Data Access 2.0 group interfaces (IOPCItemMgt, IOPCGroupStateMgt,
// IOPCPublicGroupStateMgt, IOPCSyncIO, IOPCAsyncIO, IOPCAsyncIO2, the
// IOPCDataCallback connection point and the Data Access 1.0 data object) as
// one C++ interface. Out-parameters of
// the custom interface come back as result records; an enumerator comes
// back as the list it would walk. Server handles of items are nonzero.
class OpcGroupInterface
{
public:
    virtual ~OpcGroupInterface() = default;

    // IOPCItemMgt
    virtual Opc::AddItemsResult addItems(const QList<Opc::ItemDef> &items) = 0;
    virtual Opc::HResult validateItems(const QList<Opc::ItemDef> &items) = 0;
    virtual Opc::Errors removeItems(const QList<quint32> &serverHandles) = 0;
    virtual Opc::Errors setActiveState(const QList<quint32> &serverHandles, bool active) = 0;
    virtual Opc::Errors setClientHandles(
        const QList<quint32> &serverHandles, const QList<quint32> &clientHandles)
        = 0;
    virtual Opc::Errors setDatatypes(
        const QList<quint32> &serverHandles, const QList<quint16> &requestedTypes)
        = 0;
    virtual QList<Opc::ItemAttributes> itemAttributes() = 0;

    // IOPCGroupStateMgt
    virtual Opc::GroupState state() = 0;
    virtual Opc::SetStateResult setState(std::optional<quint32> updateRate, std::optional<bool> active,
        std::optional<qint32> timeBias, std::optional<float> percentDeadband, std::optional<quint32> locale,
        std::optional<quint32> clientHandle)
        = 0;
    virtual Opc::HResult setName(const QString &name) = 0;
    struct CloneResult {
        Opc::HResult result = Opc::S_OK;
        std::shared_ptr<OpcGroupInterface> group;
    };
    virtual CloneResult cloneGroup(const QString &name) = 0;

    // IOPCPublicGroupStateMgt: the server's groups are never public.
    virtual bool isPublic() = 0;
    virtual Opc::HResult moveToPublic() = 0;

    // IOPCSyncIO
    virtual Opc::ReadResult read(quint32 source, const QList<quint32> &serverHandles) = 0;
    virtual Opc::Errors write(const QList<quint32> &serverHandles, const QVariantList &values) = 0;

    // IOPCAsyncIO (Data Access 1.0): the transaction id comes from the group.
    virtual Opc::AsyncResult asyncRead10(
        quint32 connection, quint32 source, const QList<quint32> &serverHandles)
        = 0;
    virtual Opc::AsyncResult asyncWrite10(
        quint32 connection, const QList<quint32> &serverHandles, const QVariantList &values)
        = 0;
    virtual Opc::AsyncResult refresh10(quint32 connection, quint32 source) = 0;
    virtual Opc::HResult cancel10(quint32 transactionId) = 0;

    // IOPCAsyncIO2
    virtual Opc::AsyncResult asyncRead(quint32 transactionId, const QList<quint32> &serverHandles) = 0;
    virtual Opc::AsyncResult asyncWrite(
        quint32 transactionId, const QList<quint32> &serverHandles, const QVariantList &values)
        = 0;
    virtual Opc::AsyncResult refresh2(quint32 source, quint32 transactionId) = 0;
    virtual Opc::HResult cancel2(quint32 cancelId) = 0;
    virtual Opc::HResult setEnable(bool enable) = 0;
    virtual bool enable() = 0;

    // The IOPCDataCallback connection point.
    virtual Opc::AdviseResult advise(std::shared_ptr<OpcDataCallback> sink) = 0;
    virtual Opc::HResult unadvise(quint32 cookie) = 0;

    // The Data Access 1.0 data object. GetDataHere, GetCanonicalFormatEtc,
    // SetData and EnumFormatEtc are not implemented by any group.
    virtual Opc::DataResult getData(const Opc::FormatEtc &format) = 0;
    virtual Opc::HResult queryGetData(const Opc::FormatEtc &format) = 0;
    virtual Opc::AdviseResult dAdvise(
        const Opc::FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink)
        = 0;
    virtual Opc::HResult dUnadvise(quint32 connection) = 0;
    struct StatData {
        Opc::FormatEtc format;
        quint32 advf = 0;
        std::shared_ptr<OpcAdviseSink> sink;
        quint32 connection = 0;
    };
    struct EnumAdviseResult {
        Opc::HResult result = Opc::S_OK;
        QList<StatData> advises;
    };
    virtual EnumAdviseResult enumDAdvise() = 0;
};
