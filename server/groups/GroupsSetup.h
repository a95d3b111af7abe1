#pragma once

// Lets the panel link create the group transfer of a call without knowing
// the data groups: installs the factory that picks the transfer for a
// panel's type and revision. KorvelServer calls it once at start-up.
namespace Groups
{
void install();
}
