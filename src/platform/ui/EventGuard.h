#pragma once

#include <QObject>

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

// The one way to connect a window's handler: the signal runs the member function through
// the guard (the signal's arguments are not passed on).
//
//   EventGuard::connect(B_Grava, &QToolButton::clicked, this, &TF_DetailGrid5::B_GravaClick);
template <typename Sender, typename Signal, typename Receiver, typename Owner>
QMetaObject::Connection connect(Sender *sender, Signal signal, Receiver *receiver, void (Owner::*handler)())
{
    return QObject::connect(sender, signal, receiver, [receiver, handler] { run([&] { (receiver->*handler)(); }); });
}

} // namespace EventGuard
