#pragma once

// Connects the panel link to the server core: the core's document creates its
// ports through the factory that this installs. KorvelServer calls it once at
// start-up, before the document is read.
namespace Link
{
void install();
}
