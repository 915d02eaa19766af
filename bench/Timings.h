#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

double median(QList<double> samples);

// Runs `function` `runs` times after one run that is not counted; the times in ms.
QList<double> timeRuns(int runs, const std::function<void()> &function);
// The same for a function that measures itself and returns its time in ms.
QList<double> sampleRuns(int runs, const std::function<double()> &measure);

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

// One row of the results: the module's median beside the bare statement's.
struct ActionResult
{
    QString action;
    QString bareKind;
    QList<double> module;
    QList<double> bare;
    double moduleMedian() const { return median(module); }
    double bareMedian() const { return median(bare); }
    double ratio() const { return bareMedian() > 0 ? moduleMedian() / bareMedian() : 0; }
};

// The results as a Markdown table, and as JSON with every sample.
QString resultTable(const QList<ActionResult> &results);
QByteArray resultJson(const QList<ActionResult> &results, const QString &dataset,
                      const QList<QPair<QString, double>> &extra);
