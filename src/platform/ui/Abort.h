#pragma once

// Ends the current action without any message: the window has already told the user why.
// It is not a std::exception, so handlers of real errors never mistake it for one.
struct Abort
{};

[[noreturn]] inline void abortSilently() { throw Abort(); }
