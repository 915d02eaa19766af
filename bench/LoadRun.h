#pragma once

#include "BareStatements.h"
#include "DataGenerator.h"
#include "LoadPools.h"
#include "LoadResult.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

class ServerBench;
class Terminals;

// The load run: many terminals at once, each a kelta-host of its own on the benchmark's
// PostgreSQL server with the probe acting as its clerk (LoadTerminal.h), storing for a bounded
// time through the module's windows on boxes they compete for (LoadPools.h): every scanning
// terminal into the generated leftover requisition, each terminal storing pallets or batches
// into an open requisition of the generated data of its own (or all into the newest one).
// Then it checks the stock and the server, and gives the boxes back, so that the timed actions
// find the database as it was.
//
//   const LoadResult result = LoadRun(server, size, options).run();
class LoadRun
{
public:
    LoadRun(const ServerBench &server, const DatasetSize &size, const LoadOptions &options);
    LoadResult run();

private:
    // What a terminal stores (KindIndex), where, which of the terminals of its kind it is, and
    // for a batch the product and chamber it lists (0: every chamber).
    struct Role
    {
        int kind;
        int requisition;
        int member = 0;
        int members = 1;
        int product = 0;
        int chamber = 0;
    };
    QList<Role> assignRoles() const;
    QList<int> openRequisitions(int count) const;
    QStringList sequenceOf(const Role &role) const;
    QProcessEnvironment environmentOf(const Role &role, const QString &sequenceFile) const;

    std::unique_ptr<BareConnection> reader() const;
    void startTerminals(Terminals &terminals) const;
    // Every item after the generated ones deleted, its box free again; the pools removed.
    void giveBack() const;
    void writePools() const;
    qint64 deadlocks() const;
    // The terminals started, told to go and to stop; what they did noted in `result`.
    void drive(LoadResult &result) const;
    // What pool has too few boxes left to go on with, if one has.
    QString poolRunningLow(BareConnection &observer) const;
    // The longest any session has been waiting for a lock, now.
    static double longestLockWaitMs(BareConnection &observer);
    void collect(const Terminals &terminals, LoadResult &result) const;
    // Terminals still running (and the server's busy sessions then), or ended unasked.
    void noteEnds(const Terminals &terminals, LoadChecks &checks) const;
    void check(LoadResult &result) const;
    void compareItems(LoadResult &result) const;
    void runCheckDb(LoadChecks &checks) const;

    const ServerBench &m_server;
    DatasetSize m_size;
    LoadOptions m_options;
    LoadPools m_pools;
    QList<Role> m_roles;
    QTemporaryDir m_files;
};
