#pragma once

#include "platform/ui/MessageRecorder.h"

#include "ErrorRecorder.h"
#include "ModalWatcher.h"
#include "ModuleFixture.h"
#include "SharedLookups.h"

#include <optional>

// What a suite that drives windows needs: the test database with the data module on it, the
// shared lookups, and recorders standing in for message boxes and the error window. A suite
// releases its windows before the fixture, which clears the globals they use; steps still
// waiting for a modal window are dropped with it.
class WindowFixture : public ModuleFixture
{
public:
    explicit WindowFixture(Content content = EmptySchema, const QString &user = QStringLiteral("OPERADOR"))
        : ModuleFixture(content, user)
    {}
    ~WindowFixture() { dropPendingModalSteps(); }

    MessageRecorder &messageBoxes() { return *m_messages; }
    // For a test of the dialogs themselves: messages show as real message boxes from now on.
    void useRealMessageBoxes() { m_messages.reset(); }
    ErrorRecorder &errorWindow() { return m_errors; }

private:
    std::optional<MessageRecorder> m_messages{std::in_place};
    ErrorRecorder m_errors;
    SharedLookups m_lookups;
};
