/*
 * Sets up the two engines being timed, embedded and server, behind the same calls: a bare
 * connection, the time of the engine's command-line client, and for the server the arguments that
 * point the host program at it. ServerBench has its data put in place when it is built, and its
 * later calls reach that database through the cluster's socket folder.
 */
#include "BenchEngines.h"

#include "BareServer.h"
#include "PostgresCluster.h"
#include "ServerData.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Shared by the data setup, the host's arguments, the bare connection and psql, so that they reach
// the same database.
const QString serverDatabase = QStringLiteral("bench");

} // namespace

QString hostProgram() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelta-host")); }

QProcessEnvironment probedHostEnvironment(const BenchEngine &engine, const QString &action)
{
    QProcessEnvironment environment = engine.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // insert() replaces a value already there, so this library is the only one preloaded. It is
    // looked for beside the running program.
    environment.insert(
        QStringLiteral("LD_PRELOAD"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkelta_bench_probe.so")));
    environment.insert(QStringLiteral("KELTA_BENCH_ACTION"), action);
    return environment;
}

std::unique_ptr<BareConnection> EmbeddedBench::bare(BareConnection::Access access) const
{
    return std::make_unique<BareEngine>(m_folder, access);
}

double EmbeddedBench::timeClient(const QString &sql) const
{
    // The time covers the whole process: its start and the attaching of the schemas as well as the
    // query.
    return timeProcess(QStringLiteral("sqlite3"),
                       {QStringLiteral("-readonly"), QDir(m_folder).filePath(QStringLiteral("main.db")),
                        BareStatements::attachSchemas(m_folder) + sql + u';'},
                       QProcessEnvironment::systemEnvironment())
        .ms;
}

ServerBench::ServerBench(const QString &embeddedFolder, const QString &host)
    : m_cluster(std::make_unique<PostgresCluster>(embeddedFolder + QStringLiteral("-pg")))
{
    // Done in the constructor because the other methods take the database for granted.
    ServerData::ensure(*m_cluster, serverDatabase, embeddedFolder, host);
}

ServerBench::~ServerBench() = default;

QStringList ServerBench::serverArguments() const
{
    // The server is given as socket folder, slash, database: /tmp/pg becomes /tmp/pg/bench.
    return {QStringLiteral("--driver"), QStringLiteral("QPSQL"),
            QStringLiteral("--server"), m_cluster->socketFolder() + u'/' + serverDatabase,
            QStringLiteral("--user"),   ServerData::user()};
}

QStringList ServerBench::hostArguments() const { return serverArguments(); }

QStringList ServerBench::sqlArguments() const { return commandArguments(QStringLiteral("sql")); }

QStringList ServerBench::commandArguments(const QString &command) const
{
    // The command comes first, ahead of the options.
    return QStringList{command} + serverArguments();
}

QProcessEnvironment ServerBench::environment() const { return ServerData::hostEnvironment(); }

std::unique_ptr<BareConnection> ServerBench::bare(BareConnection::Access access) const
{
    // Opens a new connection at each call, owned by the caller.
    return std::make_unique<BareServer>(
        QStringLiteral("host=%1 dbname=%2 user=%3").arg(m_cluster->socketFolder(), serverDatabase, ServerData::user()),
        access);
}

double ServerBench::timeClient(const QString &sql) const
{
    // Unaligned rows without a header, as sqlite3 prints them.
    return timeProcess(QStringLiteral("psql"),
                       ServerData::psqlArguments(*m_cluster, serverDatabase)
                           + QStringList{QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-c"), sql},
                       QProcessEnvironment::systemEnvironment())
        .ms;
}
