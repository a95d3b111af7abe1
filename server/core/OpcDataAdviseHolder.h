#pragma once

#include "platform/opc/OpcGroupInterface.h"

#include <functional>
#include <optional>

// The data-advise holder of a group's Data Access 1.0 data object: the
// advise sinks with their formats, numbered from 1 in the order they came.
// Not locked itself: the group holds its data-advise lock around every use.
class OpcDataAdviseHolder
{
public:
    using StatData = OpcGroupInterface::StatData;
    // Builds the stream of one advise's format (the group's GetData).
    using GetData = std::function<Opc::DataResult(const Opc::FormatEtc &)>;

    quint32 advise(const Opc::FormatEtc &format, quint32 advf, std::shared_ptr<OpcAdviseSink> sink);
    // S_OK, or OLE_E_NOCONNECTION for a number that is not registered.
    Opc::HResult unadvise(quint32 connection);
    QList<StatData> advises() const { return m_advises; }
    std::optional<StatData> find(quint32 connection) const;

    // Asks getData for each advise's stream and hands it to the advise's
    // sink; an advise whose stream cannot be built (a format it cannot give,
    // a value the stream cannot hold) gets nothing and is no failure. The
    // result is the last sink's (S_OK when none was called).
    Opc::HResult sendOnDataChange(const GetData &getData);

private:
    QList<StatData> m_advises;
    quint32 m_next = 1;
};
