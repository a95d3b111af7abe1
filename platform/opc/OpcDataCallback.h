#pragma once

#include "OpcTypes.h"

// A client's IOPCDataCallback sink, called by a group: changes found by the
// update thread and refresh results (OnDataChange), read completions and
// write and cancel completions of asynchronous requests.
class OpcDataCallback
{
public:
    virtual ~OpcDataCallback() = default;

    virtual Opc::HResult onDataChange(quint32 transactionId, quint32 groupClientHandle,
        Opc::HResult masterQuality, Opc::HResult masterError, const QList<Opc::ItemValue> &items)
        = 0;
    virtual Opc::HResult onReadComplete(quint32 transactionId, quint32 groupClientHandle,
        Opc::HResult masterQuality, Opc::HResult masterError, const QList<Opc::ItemValue> &items)
        = 0;
    virtual Opc::HResult onWriteComplete(quint32 transactionId, quint32 groupClientHandle,
        Opc::HResult masterError, const QList<quint32> &clientHandles, const QList<Opc::HResult> &errors)
        = 0;
    virtual Opc::HResult onCancelComplete(quint32 transactionId, quint32 groupClientHandle) = 0;
};
