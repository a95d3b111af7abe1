/*
 * Runs the shared system group over the item table systemItems16.
 */
#include "SystemGroup16.h"

SystemGroup16::SystemGroup16()
    : SystemGroup(ItemTable::systemItems16())
{
}
