#pragma once

#include "OpcTypes.h"

// A client's IOPCShutdown sink, connected through its server object.
class OpcShutdownCallback
{
public:
    virtual ~OpcShutdownCallback() = default;

    virtual Opc::HResult shutdownRequest(const QString &reason) = 0;
};
