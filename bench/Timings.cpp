/*
 * Takes times in milliseconds, from functions called in this process or from whole processes, and
 * turns results built on such samples into Markdown tables and JSON. The measuring functions
 * return the single samples; medians and ratios are worked out from them when a table or the JSON
 * is written, so both rest on the same numbers. The functions share no state, and a process that
 * fails or hangs ends in an exception instead of a sample.
 */
#include "Timings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <stdexcept>

double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    // Sorts the function's own copy, so the caller's samples keep their order. 4, 1, 3, 2 become
    // 1, 2, 3, 4 with middle 2, which gives (2 + 3) / 2 = 2.5; three samples give the one at index
    // 1.
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double percentile(QList<double> samples, double fraction)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Less a hair: 0.99 × 200 is not exactly 198 in binary.
    const auto rank = qsizetype(std::ceil(fraction * double(samples.size()) - 1e-9));
    // The rank counts from 1: half of 5 samples is 2.5, rounded up to rank 3, index 2. The clamp
    // makes a fraction of 0 give the smallest sample instead of index -1.
    return samples[std::clamp<qsizetype>(rank, 1, samples.size()) - 1];
}

QList<double> timeRuns(int runs, const std::function<void()> &function)
{
    // Left out of the samples, so that first-time costs such as cold caches do not weigh on them.
    function();
    QList<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        function();
        samples.append(clock.nsecsElapsed() / 1e6);
    }
    return samples;
}

QList<QList<double>> sampleInTurn(int runs, const QList<std::function<double()>> &sides)
{
    QList<QList<double>> samples(sides.size());
    // One round more than `runs`: with 3 runs and two sides the calls go first, second, first,
    // second, four times over, and dropping the first round leaves 3 samples a side. `runs` must
    // not be negative, or removeFirst would meet an empty list.
    for (int run = 0; run <= runs; ++run)
        for (qsizetype side = 0; side < sides.size(); ++side)
            samples[side].append(sides[side]());
    for (QList<double> &side : samples)
        side.removeFirst();
    return samples;
}

QList<double> ProcessTiming::values(const QString &prefix) const
{
    QList<double> found;
    for (const QString &line : lines)
        if (line.startsWith(prefix + u' '))
            found.append(line.section(u' ', 1, 1).toDouble());
    return found;
}

ProcessTiming timeProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                          const QString &marker)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Without a marker there is no line to wait for: the output is discarded, the time holds no
    // reading of it, and `lines` stays empty.
    if (marker.isEmpty())
        process.setStandardOutputFile(QProcess::nullDevice());
    ProcessTiming timing;
    QElapsedTimer clock;
    // Started before the process, so the cost of creating it is part of the time.
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start " + program.toStdString());
    bool marked = marker.isEmpty();
    // The 60 s limit each silence, not the whole wait: every new piece of output starts them
    // again.
    while (!marked && process.waitForReadyRead(60'000)) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            timing.lines.append(line);
            // Only the first line with the marker sets the time. Lines that came in the same piece
            // after it are still kept.
            if (!marked && line.startsWith(marker)) {
                timing.ms = clock.nsecsElapsed() / 1e6;
                marked = true;
            }
        }
    }
    if (!process.waitForFinished(120'000)) {
        const QString action = environment.value(QStringLiteral("KELTA_BENCH_ACTION"));
        throw std::runtime_error(program.toStdString() + " did not finish"
                                 + (action.isEmpty() ? std::string() : " action " + action.toStdString())
                                 + " after: " + timing.lines.join(u' ').toStdString() + "\n"
                                 + process.readAllStandardError().toStdString());
    }
    // Without a marker the time runs to the end of the process.
    if (marker.isEmpty())
        timing.ms = clock.nsecsElapsed() / 1e6;
    // What came after the marker was buffered during the wait for the end. Splitting also yields a
    // last line without a newline, which canReadLine would not report.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            timing.lines.append(QString::fromUtf8(line).trimmed());
    // A marker seen in time is not enough: an exit code other than 0 discards the timing.
    if (!marked || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return timing;
}

namespace {

QString yesNo(bool holds) { return holds ? QStringLiteral("yes") : QStringLiteral("no"); }

// A goal of 0 is not set and is left out: ratio 3 with withinMs 50 gives "3×, ≤ 50 ms", neither
// gives a dash.
QString goalText(const Goal &goal)
{
    QStringList parts;
    if (goal.ratio > 0)
        parts.append(QStringLiteral("%1×").arg(goal.ratio));
    if (goal.withinMs > 0)
        parts.append(QStringLiteral("≤ %1 ms").arg(goal.withinMs));
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(", "));
}

} // namespace

QString resultTable(const QList<ActionResult> &results)
{
    QString table = QStringLiteral("| Action | Module (ms) | Bare statement (ms) | Ratio | Goal | Holds |\n"
                                   "|---|---:|---:|---:|---:|---|\n");
    for (const ActionResult &result : results) {
        // holds() is true when no goal is set, so such a row shows a dash rather than a "yes" that
        // means nothing.
        const bool hasGoal = result.goal.ratio > 0 || result.goal.withinMs > 0;
        // Each arg call fills the lowest place marker left, so the calls must keep the order of
        // the numbers.
        table += QStringLiteral("| %1 | %2 | %3 (%4) | %5× | %6 | %7 |\n")
                     .arg(result.action)
                     .arg(result.moduleMedian(), 0, 'f', 1)
                     .arg(result.bareMedian(), 0, 'f', 1)
                     .arg(result.bareKind)
                     .arg(result.ratio(), 0, 'f', 2)
                     .arg(goalText(result.goal), hasGoal ? yesNo(result.holds()) : QStringLiteral("—"));
    }
    return table;
}

QString memoryTable(const MemoryResult &memory)
{
    const double mb = 1024 * 1024;
    // Resident memory growing from 100000 to 120480 KB is 20.0 MB more; against 16 MB more data
    // the ratio is 1.25, which holds under a goal of 2. The row counts are doubles, made whole so
    // that a million is not printed as 1e+06.
    return QStringLiteral("| Memory | Rows more | Resident more (MB) | Their data (MB) | Ratio | Goal | Holds |\n"
                          "|---|---:|---:|---:|---:|---:|---|\n"
                          "| list of %1 rows against %2 rows | %3 | %4 | %5 | %6× | under %7× | %8 |\n")
        .arg(qlonglong(memory.longRows))
        .arg(qlonglong(memory.shortRows))
        .arg(qlonglong(memory.longRows - memory.shortRows))
        .arg(memory.extraResidentBytes() / mb, 0, 'f', 1)
        .arg(memory.extraDataBytes() / mb, 0, 'f', 1)
        .arg(memory.ratio(), 0, 'f', 2)
        .arg(memory.goalRatio)
        .arg(yesNo(memory.holds()));
}

QString comparisonTable(const QList<EngineResults> &engines)
{
    // The heading and the rule below it grow together, three cells an engine: two engines make
    // seven columns.
    QString table = QStringLiteral("| Action |");
    QString rule = QStringLiteral("|---|");
    for (const EngineResults &engine : engines) {
        table += QStringLiteral(" %1 module (ms) | %1 bare (ms) | %1 ratio |").arg(engine.name);
        rule += QStringLiteral("---:|---:|---:|");
    }
    table += u'\n' + rule + u'\n';
    // Needs at least one engine. Rows are matched by position and labelled from the first engine,
    // so the others must have as many actions, in the same order.
    for (qsizetype i = 0; i < engines.first().actions.size(); ++i) {
        table += QStringLiteral("| %1 |").arg(engines.first().actions[i].action);
        for (const EngineResults &engine : engines) {
            const ActionResult &result = engine.actions[i];
            table += QStringLiteral(" %1 | %2 | %3× |")
                         .arg(result.moduleMedian(), 0, 'f', 1)
                         .arg(result.bareMedian(), 0, 'f', 1)
                         .arg(result.ratio(), 0, 'f', 2);
        }
        table += u'\n';
    }
    return table;
}

QJsonArray samplesJson(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

namespace {

QJsonObject engineJson(const EngineResults &engine)
{
    QJsonArray actions;
    // The medians stand beside the unrounded samples they come from, so other statistics can be
    // drawn from the same result.
    for (const ActionResult &result : engine.actions)
        actions.append(QJsonObject{{QStringLiteral("action"), result.action},
                                   {QStringLiteral("bare_kind"), result.bareKind},
                                   {QStringLiteral("module_median_ms"), result.moduleMedian()},
                                   {QStringLiteral("bare_median_ms"), result.bareMedian()},
                                   {QStringLiteral("ratio"), result.ratio()},
                                   {QStringLiteral("goal_ratio"), result.goal.ratio},
                                   {QStringLiteral("goal_within_ms"), result.goal.withinMs},
                                   {QStringLiteral("holds"), result.holds()},
                                   {QStringLiteral("module_ms"), samplesJson(result.module)},
                                   {QStringLiteral("bare_ms"), samplesJson(result.bare)}});
    QJsonObject figures;
    // The names become keys: of two figures with the same name the later one stays.
    for (const auto &[name, value] : engine.figures)
        figures.insert(name, value);
    return QJsonObject{{QStringLiteral("title"), engine.title},
                       {QStringLiteral("actions"), actions},
                       {QStringLiteral("figures"), figures}};
}

} // namespace

QByteArray resultJson(const QList<EngineResults> &engines, const QString &dataset)
{
    QJsonObject byEngine;
    // Keyed by name, so engines need distinct names, or the later one replaces the earlier.
    // QJsonObject sorts its keys, so the order of the list is not kept.
    for (const EngineResults &engine : engines)
        byEngine.insert(engine.name, engineJson(engine));
    return QJsonDocument(QJsonObject{{QStringLiteral("dataset"), dataset}, {QStringLiteral("engines"), byEngine}})
        .toJson();
}
