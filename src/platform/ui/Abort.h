#pragma once

#include "platform/ui/MessageService.h"

// Ends the current action without any message: the window has already told the user why.
// It is not a std::exception, so handlers of real errors never mistake it for one.
struct Abort
{};

[[noreturn]] inline void abortSilently() { throw Abort(); }

// Ends the current action with a message, which the event guard shows once the action has
// unwound: by then every transaction it opened is rolled back, so no other terminal waits on
// its locks while the clerk reads the message.
struct Refusal : Abort
{
    MessageService::Message message;
};

[[noreturn]] inline void refuseWith(MessageService::Message message) { throw Refusal{{}, std::move(message)}; }
