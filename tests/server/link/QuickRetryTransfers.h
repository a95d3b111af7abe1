#pragma once

// Installs the server's group transfers with a short pause between the
// attempts of a database update that found the database locked, so that a
// test of a locked database runs in seconds. (A file of its own: the data
// groups' headers and the server core's cannot meet in one file.)
namespace QuickRetryTransfers
{
void install(int retryPauseMs);
}
