#pragma once

#include <QLoggingCategory>

// "korvel.opc": the OPC objects, the bus transport and the client side.
// Defined once (OpcLogging.cpp) for every program that links the OPC layer.
Q_DECLARE_LOGGING_CATEGORY(lcOpc)
