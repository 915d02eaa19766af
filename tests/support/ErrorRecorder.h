#pragma once

#include "platform/db/DatabaseError.h"
#include "platform/ui/EventGuard.h"

#include <QStringList>

// Stands in for the error window while it lives: records the text of every error that
// escapes a window's handler.
class ErrorRecorder
{
public:
    ErrorRecorder()
    {
        EventGuard::setExceptionHandler([this](const std::exception &error) {
            const auto *database = dynamic_cast<const DatabaseError *>(&error);
            m_errors.append(database ? database->text() : QString::fromUtf8(error.what()));
        });
    }
    ~ErrorRecorder() { EventGuard::setExceptionHandler({}); }
    ErrorRecorder(const ErrorRecorder &) = delete;
    ErrorRecorder &operator=(const ErrorRecorder &) = delete;

    const QStringList &errors() const { return m_errors; }

private:
    QStringList m_errors;
};
