#pragma once

#include "OpcDataAdviseHolder.h"
#include "platform/opc/OpcGroupInterface.h"

#include <QMutex>
#include <atomic>
#include <map>
#include <memory>

// Where a group's results go: the client's IOPCDataCallback sinks and the
// advise sinks of its Data Access 1.0 data object. Called from the update
// thread, the asynchronous workers and the client's own calls; each set of
// sinks has its own lock, held while its sinks are called.
class OpcGroupSinks
{
public:
    enum class Delivery { DataChange, ReadComplete };

    // IOPCDataCallback sinks
    Opc::AdviseResult advise(std::shared_ptr<OpcDataCallback> sink);
    Opc::HResult unadvise(quint32 cookie);
    bool hasCallbacks() const;
    void setCallbacksEnabled(bool enable) { m_callbacksEnabled = enable; }
    bool callbacksEnabled() const { return m_callbacksEnabled.load(); }
    // The result is the last sink's (S_OK when none was called). A data
    // change without a transaction is only sent while callbacks are enabled.
    Opc::HResult send(Delivery delivery, quint32 transactionId, quint32 groupHandle,
        Opc::HResult masterQuality, const QList<Opc::ItemValue> &values);
    void sendWriteComplete(quint32 transactionId, quint32 groupHandle, Opc::HResult masterError,
        const QList<quint32> &clientHandles, const QList<Opc::HResult> &errors);
    void sendCancelComplete(quint32 transactionId, quint32 groupHandle);

    // Data-advise sinks
    Opc::AdviseResult dAdvise(
        const Opc::FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink);
    Opc::HResult dUnadvise(quint32 connection);
    OpcGroupInterface::EnumAdviseResult enumDAdvise() const;
    // As the holder's sendOnDataChange, or nothing when there is no data
    // advise or pending (asked under the advise lock) is false.
    std::optional<Opc::HResult> sendToAdvises(
        const std::function<bool()> &pending, const OpcDataAdviseHolder::GetData &getData);
    // Hands a stream to the advise of a Data Access 1.0 request's connection;
    // the stream is built (by makeStream, which returns an empty array when
    // nothing is to go out) only when that advise exists.
    void sendToConnection(
        quint32 connection, const std::function<QByteArray(Opc::FormatEtc *format)> &makeStream);

private:
    mutable QMutex m_callbackLock;
    std::map<quint32, std::shared_ptr<OpcDataCallback>> m_callbacks;
    quint32 m_nextCookie = 1;
    std::atomic<bool> m_callbacksEnabled { true };

    mutable QMutex m_adviseLock;
    std::unique_ptr<OpcDataAdviseHolder> m_adviseHolder;
};
