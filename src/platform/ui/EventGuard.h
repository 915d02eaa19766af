#pragma once

#include <exception>
#include <functional>

// No exception may cross Qt's event loop. Every handler that Qt calls (slots, event
// handlers, timers) runs its work through `run`: a silent abort just ends the action, any
// other exception goes to the application's exception handler (the error window once the
// module is synchronised).
namespace EventGuard {

using Handler = std::function<void(const std::exception &)>;

void setExceptionHandler(Handler handler);
void handle(const std::exception &error);

// Runs `action`; false when it was aborted or failed.
bool run(const std::function<void()> &action);

} // namespace EventGuard
