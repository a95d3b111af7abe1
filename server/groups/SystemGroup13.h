#pragma once

#include "SystemGroup.h"

// The system group of panel revisions 1.3 to 1.5.
class SystemGroup13 : public SystemGroup
{
public:
    SystemGroup13();
};
