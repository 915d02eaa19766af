#include "Timings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <stdexcept>

double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

QList<double> timeRuns(int runs, const std::function<void()> &function)
{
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

QList<double> sampleRuns(int runs, const std::function<double()> &measure)
{
    measure();
    QList<double> samples;
    for (int i = 0; i < runs; ++i)
        samples.append(measure());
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
    if (marker.isEmpty())
        process.setStandardOutputFile(QProcess::nullDevice());
    ProcessTiming timing;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start " + program.toStdString());
    bool marked = marker.isEmpty();
    while (!marked && process.waitForReadyRead(60'000)) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            timing.lines.append(line);
            if (!marked && line.startsWith(marker)) {
                timing.ms = clock.nsecsElapsed() / 1e6;
                marked = true;
            }
        }
    }
    if (!process.waitForFinished(120'000))
        throw std::runtime_error(program.toStdString() + " did not finish");
    if (marker.isEmpty())
        timing.ms = clock.nsecsElapsed() / 1e6;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            timing.lines.append(QString::fromUtf8(line).trimmed());
    if (!marked || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return timing;
}

QString resultTable(const QList<ActionResult> &results)
{
    QString table = QStringLiteral("| Action | Module (ms) | Bare statement (ms) | Ratio |\n|---|---:|---:|---:|\n");
    for (const ActionResult &result : results)
        table += QStringLiteral("| %1 | %2 | %3 (%4) | %5× |\n")
                     .arg(result.action)
                     .arg(result.moduleMedian(), 0, 'f', 1)
                     .arg(result.bareMedian(), 0, 'f', 1)
                     .arg(result.bareKind)
                     .arg(result.ratio(), 0, 'f', 2);
    return table;
}

QByteArray resultJson(const QList<ActionResult> &results, const QString &dataset,
                      const QList<QPair<QString, double>> &extra)
{
    QJsonArray actions;
    for (const ActionResult &result : results) {
        QJsonArray module;
        QJsonArray bare;
        for (double sample : result.module)
            module.append(sample);
        for (double sample : result.bare)
            bare.append(sample);
        actions.append(QJsonObject{{QStringLiteral("action"), result.action},
                                   {QStringLiteral("bare_kind"), result.bareKind},
                                   {QStringLiteral("module_median_ms"), result.moduleMedian()},
                                   {QStringLiteral("bare_median_ms"), result.bareMedian()},
                                   {QStringLiteral("ratio"), result.ratio()},
                                   {QStringLiteral("module_ms"), module},
                                   {QStringLiteral("bare_ms"), bare}});
    }
    QJsonObject figures;
    for (const auto &[name, value] : extra)
        figures.insert(name, value);
    return QJsonDocument(QJsonObject{{QStringLiteral("dataset"), dataset},
                                     {QStringLiteral("actions"), actions},
                                     {QStringLiteral("figures"), figures}})
        .toJson();
}
