#pragma once

#include <QJsonArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

double median(QList<double> samples);
// The sample that `fraction` of the samples do not exceed (nearest rank: 0.99 of 200 samples
// is the 198th smallest); 0 without samples.
double percentile(QList<double> samples, double fraction);

// Runs `function` `runs` times after one run that is not counted; the times in ms.
QList<double> timeRuns(int runs, const std::function<void()> &function);
// The samples of each of `sides`, taken in turn, one of each per run after one uncounted run
// of each: a moment the machine is busy weighs on every side alike.
QList<QList<double>> sampleInTurn(int runs, const QList<std::function<double()>> &sides);

// One process, timed from its start to a line it prints that begins with `marker` (to its
// end when `marker` is empty). `lines` gets every line it printed.
struct ProcessTiming
{
    double ms = 0;
    QStringList lines;
    // The numbers on lines that begin with `prefix` ("reload 12.5").
    QList<double> values(const QString &prefix) const;
};
ProcessTiming timeProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                          const QString &marker = {});

// What an action is to achieve: at most `ratio` times the bare statement's median, and when
// `withinMs` is set, at most that many milliseconds (0: no such goal).
struct Goal
{
    double ratio = 0;
    double withinMs = 0;
};

// One row of the results: the module's median beside the bare statement's.
struct ActionResult
{
    QString action;
    QString bareKind;
    QList<double> module;
    QList<double> bare;
    Goal goal;
    double moduleMedian() const { return median(module); }
    double bareMedian() const { return median(bare); }
    double ratio() const { return bareMedian() > 0 ? moduleMedian() / bareMedian() : 0; }
    bool holds() const
    {
        return (goal.ratio == 0 || ratio() <= goal.ratio) && (goal.withinMs == 0 || moduleMedian() <= goal.withinMs);
    }
};

// The memory the rows of a longer list take: the resident memory of the module with the long
// list painted less that with the short one, against the size of the rows' values.
struct MemoryResult
{
    double shortRows = 0;
    double shortDataBytes = 0;
    double shortResidentKb = 0;
    double longRows = 0;
    double longDataBytes = 0;
    double longResidentKb = 0;
    double goalRatio = 2;
    double extraResidentBytes() const { return (longResidentKb - shortResidentKb) * 1024; }
    double extraDataBytes() const { return longDataBytes - shortDataBytes; }
    double ratio() const { return extraDataBytes() > 0 ? extraResidentBytes() / extraDataBytes() : 0; }
    bool holds() const { return ratio() < goalRatio; }
};

// One engine's results: its actions, the memory of its lists and the figures noted on the way.
struct EngineResults
{
    QString name;
    QString title;
    QList<ActionResult> actions;
    MemoryResult memory;
    QList<QPair<QString, double>> figures;
};

// The results as Markdown tables (one engine's; every engine's side by side, the same actions
// in the same order), and as JSON with every sample of every engine.
QString resultTable(const QList<ActionResult> &results);
QString memoryTable(const MemoryResult &memory);
QString comparisonTable(const QList<EngineResults> &engines);
QByteArray resultJson(const QList<EngineResults> &engines, const QString &dataset);
// Samples as a JSON array, as every JSON of the benchmark holds them.
QJsonArray samplesJson(const QList<double> &values);
