#pragma once

#include "OutputBusModule.h"

#include <QList>

class RecordSet;

// Reads the account's bus modules (a clone of the data source's BusModules
// record set, tblAccessoryModules rows) into the plain values the output
// editors work on, in record set order. A row whose DeviceID is not
// hexadecimal names no device that a mapping could hold and is left out.
class OutputBusModules
{
public:
    static QList<OutputBusModule> read(RecordSet *busModules);
};
