#pragma once

#include "RecordGroup.h"

// The bus-module texts (tblBusModuleText): each entry names a bus device by
// its 24-bit id and holds the text the panel shows for it. Transferred with
// the accessory modules.
class BusModuleTextGroup : public RecordGroup
{
public:
    BusModuleTextGroup();
};
