#pragma once

#include "OpcTypes.h"

// A client's advise sink of a group's Data Access 1.0 data object: a data
// change, a read or refresh completion or a write completion arrives as one
// stream in the format of the advise.
class OpcAdviseSink
{
public:
    virtual ~OpcAdviseSink() = default;

    virtual Opc::HResult onDataChange(const Opc::FormatEtc &format, const QByteArray &stream) = 0;
};
