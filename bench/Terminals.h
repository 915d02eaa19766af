#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QProcess;

// Many kelta-host processes at once, each a terminal of its own, acting through the load
// probe (LoadTerminal.h): started together, told "go" once every one is ready, told "stop"
// when the time is up. Every line a terminal prints is kept with the moment it came.
class Terminals
{
public:
    struct Line
    {
        // ms since "go" (before it: negative).
        double atMs = 0;
        QString text;
    };
    struct Terminal
    {
        QString name;
        QList<Line> lines;
        QString errors;
        bool ended = false;
        // Ended by itself with status 0.
        bool endedWell = false;
    };

    explicit Terminals(const QString &program);
    ~Terminals();
    Terminals(const Terminals &) = delete;
    Terminals &operator=(const Terminals &) = delete;

    void start(const QString &name, const QStringList &arguments, const QProcessEnvironment &environment);

    // Returns once every terminal has printed "ready". Throws, with the terminal's own words,
    // when one ends first, or when `timeoutMs` pass.
    void awaitReady(int timeoutMs);

    // "go" to every terminal, "stop" `runMs` later, or sooner when `sample` (called every
    // `sampleMs` meanwhile) says so; returns when every one has ended, or `graceMs` after
    // "stop" (those still running are left running).
    void run(int runMs, int graceMs, int sampleMs, const std::function<bool()> &sampleSaysStop);

    // Ends the terminals still running.
    void killRunning();

    const std::vector<Terminal> &terminals() const { return m_terminals; }
    // ms from "go" to the last terminal's end (or to the end of the grace), and to "stop"
    // (negative when every terminal ended before).
    double ranMs() const { return m_ranMs; }
    double stoppedMs() const { return m_stoppedMs; }

private:
    void readLines(std::size_t index);
    bool allEnded() const;
    void tell(const QByteArray &line);
    void stop();
    double sinceGo() const;

    QString m_program;
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<Terminal> m_terminals;
    qint64 m_goNs = -1;
    double m_ranMs = 0;
    double m_stoppedMs = -1;
};
