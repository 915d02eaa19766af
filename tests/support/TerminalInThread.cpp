/*
 * Runs the given statements on a second connection in a thread of its own, with a semaphore
 * telling the test when the rows are written and a join handing over the error text.
 */
#include "TerminalInThread.h"

#include "TestDatabase.h"

#include <exception>

// The thread starts here, after the semaphore and error text it uses, because m_thread is declared
// last.
TerminalInThread::TerminalInThread(const TestDatabase &database, QStringList statements,
                                   std::chrono::milliseconds holdFor)
    : m_thread(&TerminalInThread::run, this, std::cref(database), std::move(statements), holdFor)
{}

TerminalInThread::~TerminalInThread() { finish(); }

bool TerminalInThread::waitUntilWritten()
{
    // The permit goes straight back, so a second call does not block.
    m_written.acquire();
    m_written.release();
    return m_error.isEmpty();
}

QString TerminalInThread::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}

void TerminalInThread::run(const TestDatabase &database, const QStringList &statements,
                           std::chrono::milliseconds holdFor)
{
    try {
        const auto terminal = database.anotherTerminal();
        terminal->db().startTransaction();
        for (const QString &statement : statements)
            terminal->exec(statement);
        m_written.release();
        std::this_thread::sleep_for(holdFor);
        terminal->db().commit();
    } catch (const std::exception &error) {
        m_error = QString::fromUtf8(error.what());
        // Without this release a failed statement would leave waitUntilWritten() blocked forever.
        m_written.release();
    }
}
