#pragma once

#include "RecordGroup.h"

// The physical output mapping of each partition's three fixed outputs
// (interior, exterior, strobe) in tblFixedOutputs: five bytes the server
// copies without reading them.
class FixedOutputGroup : public RecordGroup
{
public:
    FixedOutputGroup();
};
