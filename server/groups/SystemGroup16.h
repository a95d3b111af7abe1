#pragma once

#include "SystemGroup.h"

// The system group of panel revision 1.6.
class SystemGroup16 : public SystemGroup
{
public:
    SystemGroup16();
};
