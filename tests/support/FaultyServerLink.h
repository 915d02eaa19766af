#pragma once

#include "FaultCountdown.h"

// A link to the PostgreSQL server that fails on command, under every connection of the test
// process: the statement `statements().failAt(n)` names is answered as the server answers one
// an administrator cancels ("canceling statement due to user request"); the connection stays,
// a transaction it was in is aborted. The suite's executable must export its symbols
// (ENABLE_EXPORTS), so that Qt's driver reaches the server through this link.
namespace FaultyServerLink {

FaultCountdown &statements();

} // namespace FaultyServerLink
