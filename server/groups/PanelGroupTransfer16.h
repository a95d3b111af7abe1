#pragma once

#include "PanelGroupTransfer.h"

// The group transfer of panel revision 1.6.
class PanelGroupTransfer16 : public PanelGroupTransfer
{
public:
    PanelGroupTransfer16();
};
