#pragma once

#include "DataGroup.h"

// The one panel command: clear the panel's history (event) buffer.
class ClearHistoryGroup : public DataGroup
{
public:
    ClearHistoryGroup();

    bool BuildCommands(BatchList &batches) override;
};
