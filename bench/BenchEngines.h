#pragma once

#include "BareStatements.h"
#include "Timings.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class PostgresCluster;

// Where the actions run: the engine's database, how kelta-host and the engine's own client
// program reach it, and its bare connection. The actions are the same on every engine.
class BenchEngine
{
public:
    virtual ~BenchEngine() = default;

    // The name of the --engine option and of the JSON ("embedded", "postgres"), and the
    // table's title.
    virtual QString name() const = 0;
    virtual QString title() const = 0;

    // kelta-host's arguments that open the database: for the module, and for `sql` (before
    // its statement).
    virtual QStringList hostArguments() const = 0;
    virtual QStringList sqlArguments() const = 0;
    // The environment kelta-host runs in.
    virtual QProcessEnvironment environment() const { return QProcessEnvironment::systemEnvironment(); }

    // The bare side in the benchmark's process: a connection of the engine's own client
    // library, and what the table calls it.
    virtual std::unique_ptr<BareConnection>
    bare(BareConnection::Access access = BareConnection::Access::Read) const = 0;
    virtual QString bareKind() const = 0;
    virtual BareStatements::Dates dates() const = 0;

    // The engine's command-line client: what the table calls it, and the time of one
    // process of it printing the rows of `sql`.
    virtual QString clientKind() const = 0;
    virtual double timeClient(const QString &sql) const = 0;

    // What an action whose goal on the embedded engine is `embedded` is to achieve here.
    virtual Goal goal(const Goal &embedded) const { return embedded; }
};

// kelta-host, beside the benchmark.
QString hostProgram();

// The environment kelta-host runs in on `engine` with the benchmark's probe acting as the
// user (KELTA_BENCH_ACTION `action`, see PaintProbe.cpp), on the offscreen platform.
QProcessEnvironment probedHostEnvironment(const BenchEngine &engine, const QString &action);

// The generated embedded database in its folder.
class EmbeddedBench : public BenchEngine
{
public:
    explicit EmbeddedBench(const QString &folder) : m_folder(folder) {}

    QString name() const override { return QStringLiteral("embedded"); }
    QString title() const override { return QStringLiteral("Embedded engine (SQLite)"); }
    QStringList hostArguments() const override { return {QStringLiteral("--database"), m_folder}; }
    QStringList sqlArguments() const override { return {QStringLiteral("sql"), m_folder}; }
    std::unique_ptr<BareConnection> bare(BareConnection::Access access) const override;
    QString bareKind() const override { return QStringLiteral("bare engine API"); }
    BareStatements::Dates dates() const override { return BareStatements::Dates::DayNumbers; }
    QString clientKind() const override { return QStringLiteral("sqlite3 process"); }
    double timeClient(const QString &sql) const override;

private:
    QString m_folder;
};

// The same rows on a PostgreSQL server of the benchmark's own: a cluster whose data is kept
// beside the embedded database's folder (FOLDER-pg) and made from it when it is not there.
class ServerBench : public BenchEngine
{
public:
    // `host` is kelta-host, which creates the host schema on the server.
    ServerBench(const QString &embeddedFolder, const QString &host);
    ~ServerBench() override;

    QString name() const override { return QStringLiteral("postgres"); }
    QString title() const override { return QStringLiteral("PostgreSQL"); }
    QStringList hostArguments() const override;
    QStringList sqlArguments() const override;
    QProcessEnvironment environment() const override;
    std::unique_ptr<BareConnection> bare(BareConnection::Access access) const override;
    QString bareKind() const override { return QStringLiteral("bare libpq"); }
    BareStatements::Dates dates() const override { return BareStatements::Dates::Timestamps; }
    QString clientKind() const override { return QStringLiteral("psql process"); }
    double timeClient(const QString &sql) const override;
    // On a server every action is to stay within twice its bare statements.
    Goal goal(const Goal &) const override { return Goal{2, 0}; }
    // kelta-host's arguments for an administration command on the server ("check-db").
    QStringList commandArguments(const QString &command) const;

private:
    QStringList serverArguments() const;

    std::unique_ptr<PostgresCluster> m_cluster;
};
