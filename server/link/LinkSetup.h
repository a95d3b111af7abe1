#pragma once

// Connects the panel link to the server core: the core's document creates its
// ports (with their call sessions) and its job scheduler through the
// factories that this installs, and the server's log rows go through the log
// writer. KorvelServer calls it once at start-up, before the document is read.
namespace Link
{
void install();
}
