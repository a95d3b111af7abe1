#pragma once

#include "platform/opc/OpcTypes.h"

#include <QList>
#include <QMutex>
#include <QVariantList>
#include <optional>

// The asynchronous requests of one group waiting for a worker, in the order
// they came; a cancel marks a waiting request, which its worker then only
// reports as cancelled.
class OpcRequestQueue
{
public:
    enum class Kind { Read, Write, Refresh };
    struct Request {
        Kind kind = Kind::Read;
        quint32 cancelId = 0;
        bool cancelled = false;
        quint32 transactionId = 0;
        quint32 connection = 0; // the data-advise connection of a 1.0 request
        quint32 source = Opc::SourceDevice;
        QList<quint32> handles;
        QVariantList values;
    };

    // A new cancel id, unique in the process (never 0).
    static quint32 nextCancelId();

    void push(Request request);
    std::optional<Request> take();
    // S_OK when a waiting request had that cancel id, else E_FAIL.
    Opc::HResult cancel(quint32 cancelId);

private:
    QMutex m_lock;
    QList<Request> m_requests;
};
