#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct LoadOptions
{
    int seconds = 60;
    int terminals = 20;
    // Every pallet and batch into the newest requisition, as clerks adding to one requisition
    // at once; otherwise each terminal stores into an open requisition of its own.
    bool oneRequisition = false;
};

// What the terminals of one kind of store did in the load run.
struct StoreKind
{
    QString name;
    // What the report calls the store.
    QString description;
    int terminals = 0;
    // Each store's time, and each lost race's (from the click to the message).
    QList<double> storedMs;
    QList<double> lostMs;
    // Stores, and attempts whatever their end, that ended within the run's time (the rates
    // count these).
    int storedInTime = 0;
    int attemptsInTime = 0;
    // Boxes the stores took, as the terminals counted them.
    qint64 boxes = 0;
    // Attempts whose first message was any other than a lost race's.
    int refused = 0;
    // Terminals that ran out of boxes before the end.
    int exhausted = 0;
};

// What one terminal did.
struct TerminalSummary
{
    QString name;
    QString kind;
    int requisition = 0;
    int stored = 0;
    int lost = 0;
    int refused = 0;
};

// The stock and the server after the run.
struct LoadChecks
{
    int checkDbStatus = -1;
    QStringList checkDb;
    qint64 boxesOnTwoItems = 0;
    // Items written since the run began, against the boxes the terminals saw stored; the
    // requisitions where the two differ.
    qint64 itemsWritten = 0;
    QStringList itemsDiffering;
    qint64 deadlocks = 0;
    double longestLockWaitMs = 0;
    // Terminals still storing after the grace that follows the end: "name: its last line".
    QStringList hung;
    // Terminals that ended otherwise than told to or out of boxes: "name: last line, errors".
    QStringList failed;
    // The server's busy sessions then.
    QStringList busySessions;
    qint64 leftoversFree = 0;
    qint64 palletBoxesFree = 0;
};

struct LoadResult
{
    LoadOptions options;
    QString dataset;
    // The pools' sizes.
    int leftoverBoxes = 0;
    int palletBoxes = 0;
    // ms from "go" to the last terminal's end, and to "stop" (or to the last end, if sooner):
    // the rates count the stores that ended before it.
    double ranMs = 0;
    double windowMs = 0;
    // Why the terminals were told to stop before the time was up (a pool ran low).
    QString endedEarly;
    QList<StoreKind> kinds;
    QList<TerminalSummary> terminals;
    // Boxes the terminals saw stored, per requisition.
    QMap<int, qint64> boxesStored;
    // Messages that are errors of the run ("kind: text"), and further messages shown after a
    // lost race's, with how many times each showed.
    QMap<QString, int> errors;
    QMap<QString, int> afterLostRace;
    LoadChecks checks;

    double rateSeconds() const { return windowMs / 1000; }
    qint64 totalBoxesStored() const;
    // Every fact the run is to keep holds (no timing among them).
    bool holds() const;
};

// The result as Markdown (stores per kind, then the checks) and as JSON with every sample.
QString loadReport(const LoadResult &result);
QByteArray loadJson(const LoadResult &result);
