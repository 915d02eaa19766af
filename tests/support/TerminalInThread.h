#pragma once

#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>

class TestDatabase;

// Another workstation saving at the same moment: on a thread and a connection of its own it
// runs `statements` in one transaction and keeps that transaction open for `holdFor` before
// it commits, so that this terminal's save meets its rows uncommitted and must wait for them.
class TerminalInThread
{
public:
    TerminalInThread(const TestDatabase &database, QStringList statements, std::chrono::milliseconds holdFor);
    // Waits for the other terminal's commit.
    ~TerminalInThread();
    TerminalInThread(const TerminalInThread &) = delete;
    TerminalInThread &operator=(const TerminalInThread &) = delete;

    // Returns once the statements ran, their transaction still open; false when they failed.
    bool waitUntilWritten();
    // Waits for the commit and returns what failed on the other terminal, empty when nothing did.
    QString finish();

private:
    void run(const TestDatabase &database, const QStringList &statements, std::chrono::milliseconds holdFor);

    QSemaphore m_written;
    QString m_error;
    std::thread m_thread;
};
