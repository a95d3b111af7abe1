/*
 * Runs the shared system group over the item table systemItems13.
 */
#include "SystemGroup13.h"

SystemGroup13::SystemGroup13()
    : SystemGroup(ItemTable::systemItems13())
{
}
