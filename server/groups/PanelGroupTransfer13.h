#pragma once

#include "PanelGroupTransfer.h"

// The group transfer of panel revisions 1.3 to 1.5.
class PanelGroupTransfer13 : public PanelGroupTransfer
{
public:
    PanelGroupTransfer13();
};
