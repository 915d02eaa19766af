#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class PostgresCluster;

// The benchmark's database on a PostgreSQL server: the rows of the generated embedded
// database, so that both engines time the same data.
namespace ServerData {

// The superuser the benchmark connects as: the host's session, the bare side and the load.
QString user();

// The environment kelta-host reaches the cluster in.
QProcessEnvironment hostEnvironment();

// The arguments that make `psql` reach `database` on the cluster.
QStringList psqlArguments(const PostgresCluster &cluster, const QString &database);

// Makes `database` hold the rows of the embedded database in `embeddedFolder`, unless it is
// there already: the host schema by `host init-db --empty`, then every table's rows as the
// `sqlite3` and `psql` programs copy them (dates as the server's, the host's rules off), the
// sequences set past them, the server's statistics gathered. A load cut short leaves no
// `database` behind. Draws a progress line on standard error.
void ensure(const PostgresCluster &cluster, const QString &database, const QString &embeddedFolder,
            const QString &host);

} // namespace ServerData
