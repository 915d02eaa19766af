#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the database engine. The message is the engine's own text,
// unchanged, so that the error window can ask the database how to present it.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &engineText) : std::runtime_error(engineText.toStdString()), m_text(engineText)
    {}

    const QString &text() const { return m_text; }

private:
    QString m_text;
};
