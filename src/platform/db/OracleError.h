#pragma once

#include <QString>

#include <stdexcept>

// An error an Oracle built-in raises (ORA-01722, ORA-01821, ...), or the embedded engine's
// refusal of what it does not support; the engine function reports it as its SQL error.
class OracleError : public std::runtime_error
{
public:
    explicit OracleError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString &message() const { return m_message; }

    static OracleError unsupported(const QString &what)
    {
        return OracleError(QStringLiteral("The embedded database does not support %1").arg(what));
    }

private:
    QString m_message;
};
