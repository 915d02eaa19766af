/*
 * Starts many processes of one program side by side, steers them with lines written to their
 * standard input and collects what each one prints. The index captured in start ties a process in
 * m_processes to its record in m_terminals, so both vectors grow together. Calls go in the order
 * start for each terminal, awaitReady, then run; killRunning ends what is left. Output and ends
 * arrive as signals, handled while waitUntil runs an event loop.
 */
#include "Terminals.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// A terminal's standard error kept for the report: Qt's warnings could fill any buffer.
constexpr qsizetype keptErrorCharacters = 16'000;

// Runs the event loop until `done` holds, or `timeoutMs` pass: whether it holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Asked before the loop starts, so a condition that already holds does not wait for the first
    // 20 ms poll.
    if (!done())
        loop.exec();
    // Asked afresh, since the time limit ends the loop too: a condition met just after the last
    // poll still counts.
    return done();
}

bool isReady(const Terminals::Terminal &terminal)
{
    for (const Terminals::Line &line : terminal.lines)
        if (line.text == QLatin1String("ready"))
            return true;
    return false;
}

} // namespace

Terminals::Terminals(const QString &program) : m_program(program) { m_clock.start(); }

// Members are destroyed in reverse order, the records before the processes, and the processes'
// handlers write to the records. The processes must therefore end here, while both exist.
Terminals::~Terminals() { killRunning(); }

void Terminals::start(const QString &name, const QStringList &arguments, const QProcessEnvironment &environment)
{
    const std::size_t index = m_processes.size();
    // The record is there before the process starts, as the handlers below write to it. They hold
    // the index and not a reference, because a later push_back may move the records.
    m_terminals.push_back({name, {}, {}, false, false});
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    QProcess *started = process.get();
    QObject::connect(started, &QProcess::readyReadStandardOutput, started, [this, index] { readLines(index); });
    QObject::connect(started, &QProcess::readyReadStandardError, started, [this, index, started] {
        QString &errors = m_terminals[index].errors;
        errors += QString::fromLocal8Bit(started->readAllStandardError());
        errors = errors.right(keptErrorCharacters);
    });
    QObject::connect(started, &QProcess::finished, started, [this, index](int exitCode, QProcess::ExitStatus status) {
        // Takes the lines still buffered before the terminal counts as ended; otherwise awaitReady
        // could miss a "ready" printed just before the end.
        readLines(index);
        m_terminals[index].ended = true;
        m_terminals[index].endedWell = status == QProcess::NormalExit && exitCode == 0;
    });
    // A process that cannot start never emits finished, so its end is recorded here. A crash is
    // followed by finished and is left to that handler.
    QObject::connect(started, &QProcess::errorOccurred, started, [this, index, started](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_terminals[index].errors += started->errorString();
        m_terminals[index].ended = true;
    });
    m_processes.push_back(std::move(process));
    started->start(m_program, arguments);
}

void Terminals::readLines(std::size_t index)
{
    QProcess &process = *m_processes[index];
    while (process.canReadLine())
        m_terminals[index].lines.append({sinceGo(), QString::fromUtf8(process.readLine()).trimmed()});
}

// Nanoseconds to ms: "go" at 5,000,000,000 and now 5,012,500,000 give 12.5. Before "go" it is a
// flat -1.
double Terminals::sinceGo() const { return m_goNs < 0 ? -1 : (m_clock.nsecsElapsed() - m_goNs) / 1e6; }

bool Terminals::allEnded() const
{
    for (const Terminal &terminal : m_terminals)
        if (!terminal.ended)
            return false;
    return true;
}

void Terminals::awaitReady(int timeoutMs)
{
    // A terminal that printed "ready" and then ended is no failure here.
    const auto endedFirst = [this]() -> const Terminal * {
        for (const Terminal &terminal : m_terminals)
            if (terminal.ended && !isReady(terminal))
                return &terminal;
        return nullptr;
    };
    const bool ready = waitUntil(
        [&] { return endedFirst() || std::all_of(m_terminals.begin(), m_terminals.end(), isReady); }, timeoutMs);
    // Looked for before the time limit is reported, so that a terminal's own words win over the
    // general message.
    if (const Terminal *failed = endedFirst()) {
        QStringList printed;
        for (const Line &line : failed->lines)
            printed.append(line.text);
        throw std::runtime_error((failed->name + QStringLiteral(" ended before it was ready: ") + printed.join(u' ')
                                  + u'\n' + failed->errors)
                                     .toStdString());
    }
    if (!ready)
        throw std::runtime_error("the terminals were not all ready after " + std::to_string(timeoutMs / 1000) + " s");
}

void Terminals::tell(const QByteArray &line)
{
    for (std::size_t i = 0; i < m_processes.size(); ++i)
        if (!m_terminals[i].ended)
            m_processes[i]->write(line + '\n');
}

void Terminals::stop()
{
    // The time limit and the sampler may both ask: the first one sets the moment and sends "stop",
    // later ones change nothing.
    if (m_stoppedMs >= 0)
        return;
    m_stoppedMs = sinceGo();
    tell("stop");
}

void Terminals::run(int runMs, int graceMs, int sampleMs, const std::function<bool()> &sampleSaysStop)
{
    // Noted before "go" is written, so no answer to it can carry a time before zero.
    m_goNs = m_clock.nsecsElapsed();
    tell("go");
    QTimer timeUp;
    timeUp.setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    timeUp.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeUp, &QTimer::timeout, [this] { stop(); });
    timeUp.start(runMs);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (sampleSaysStop())
            stop();
    });
    sampler.start(sampleMs);
    // With runMs 10000 and graceMs 5000, a sample that stops the run at 4000 ends the wait soon
    // after 9000; without one it lasts at most about 15000.
    waitUntil([&] { return allEnded() || (m_stoppedMs >= 0 && sinceGo() > m_stoppedMs + graceMs); }, runMs + graceMs);
    m_ranMs = sinceGo();
}

void Terminals::killRunning()
{
    for (std::size_t i = 0; i < m_processes.size(); ++i) {
        if (m_terminals[i].ended)
            continue;
        m_processes[i]->kill();
        // Waiting lets the finished handler take the last lines. The flag is then set by hand for
        // a process that outlasts the 5 s.
        m_processes[i]->waitForFinished(5000);
        m_terminals[i].ended = true;
    }
}
