/*
 * Builds the benchmark's server database from the embedded one, once, and finds it again by name
 * on later runs. The host's own init-db prepares a database under a temporary name; the tables
 * then stream into it one by one as CSV, from sqlite3 to psql, and sequences and statistics
 * follow. Only a completed load is renamed to the final name, so that name's presence means the
 * data is whole. A failed statement or program throws std::runtime_error and leaves the temporary
 * database for the next run to drop.
 */
#include "ServerData.h"

#include "hostdb/HostDatabase.h"
#include "hostdb/HostServerDatabase.h"
#include "platform/db/DayNumber.h"

#include "BareStatements.h"
#include "PostgresCluster.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <stdexcept>

namespace {

void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().databaseText()).toStdString());
}

// The name is compared exactly, while ensure writes it unquoted, which PostgreSQL folds to lower
// case: only a lower-case name is found again.
bool exists(const QSqlDatabase &admin, const QString &database)
{
    QSqlQuery query(admin);
    query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    query.addBindValue(database);
    if (!query.exec())
        throw std::runtime_error(query.lastError().databaseText().toStdString());
    return query.next();
}

// A named connection, closed and removed when it goes.
class Connection
{
public:
    Connection(const PostgresCluster &cluster, const QString &name, const QString &database)
        : m_name(name),
          m_db(cluster.open(name, database))
    {}
    ~Connection()
    {
        m_db.close();
        // Qt wants no handle left on a connection when it is removed, so the member lets go of it
        // first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    const QSqlDatabase &db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

void waitFor(QProcess &process, const QString &what)
{
    // Waits without a time limit. A program that could not be started fails here too, as
    // waitForFinished then returns false.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (what + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed())
                .toStdString());
}

// The server argument joins the socket's folder and the database with a slash: /tmp/pg and
// bench_loading give /tmp/pg/bench_loading. The database must exist already.
void initialise(const PostgresCluster &cluster, const QString &database, const QString &host)
{
    QProcess process;
    process.setProcessEnvironment(ServerData::hostEnvironment());
    process.start(host,
                  {QStringLiteral("init-db"), QStringLiteral("--driver"), QStringLiteral("QPSQL"),
                   QStringLiteral("--server"), cluster.socketFolder() + u'/' + database, QStringLiteral("--user"),
                   ServerData::user(), QStringLiteral("--empty")});
    waitFor(process, QStringLiteral("kelta-host init-db"));
}

// A column as the embedded engine gives it for the server's CSV: a day number as the
// wall-clock time it stands for (to the second, as the host's own copy writes it), a blob in
// the server's hex form.
QString csvValue(const HostServerDatabase::EmbeddedColumn &column)
{
    if (column.isDate()) {
        // The Julian day at midnight of the day numbers' first day.
        const double epoch = DayNumber::epoch().toJulianDay() - 0.5;
        // SQLite reads a bare number as a Julian day, which begins at noon, hence the half day.
        // Were the first day 1970-01-01, the epoch would be 2440587.5, and day number 1.25 would
        // give 1970-01-02 06:00:00. A null date stays null.
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', %1 + %2)").arg(column.name).arg(epoch, 0, 'f', 1);
    }
    // The bytes 0A FF become \x0AFF, which the server reads as a bytea value.
    if (column.isBlob())
        return QStringLiteral("'\\x' || hex(%1)").arg(column.name);
    return column.name;
}

// The two programs are joined by a pipe, so the rows never pass through this process. COPY matches
// fields to columns by position, so values and names are built in the same loop and must keep the
// same order.
void copyTable(const PostgresCluster &cluster, const QString &database, const QString &folder, const QString &table,
               const QList<HostServerDatabase::EmbeddedColumn> &columns)
{
    QStringList values;
    QStringList names;
    for (const HostServerDatabase::EmbeddedColumn &column : columns) {
        values.append(csvValue(column));
        // A quoted name is matched exactly, and unquoted names in a PostgreSQL schema are stored
        // in lower case. The quotes also allow column names that are reserved words.
        names.append(u'"' + column.name.toLower() + u'"');
    }
    QProcess reader;
    QProcess writer;
    // Has to be set before either program starts. psql runs its -c commands in one session, so the
    // replication role still holds for the \copy; it also suspends foreign key checks, so the
    // tables may come in any order.
    reader.setStandardOutputProcess(&writer);
    reader.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-readonly"), QStringLiteral("-csv"), QDir(folder).filePath(QStringLiteral("main.db")),
                  BareStatements::attachSchemas(folder)
                      + QStringLiteral("SELECT %1 FROM %2;").arg(values.join(QStringLiteral(", ")), table)});
    // The rows are as the host's rules left them: the rules are not run again.
    writer.start(QStringLiteral("psql"),
                 ServerData::psqlArguments(cluster, database)
                     + QStringList{QStringLiteral("-c"), QStringLiteral("SET session_replication_role = replica"),
                                   QStringLiteral("-c"),
                                   QStringLiteral("\\copy %1 (%2) FROM pstdin WITH (FORMAT csv)")
                                       .arg(table, names.join(QStringLiteral(", ")))});
    // The writer first: when it fails, the reader fails too, for want of anyone reading.
    waitFor(writer, QStringLiteral("psql writing ") + table);
    // Checked as well, because a reader that breaks off can look to psql like the ordinary end of
    // the rows.
    waitFor(reader, QStringLiteral("sqlite3 reading ") + table);
}

// The carriage return rewrites one line, and padding the name to 50 characters wipes a longer one
// before it. The line is ended only when done reaches total, so that call comes last.
void progress(const QString &table, qsizetype done, qsizetype total)
{
    std::fprintf(stderr, "\rloading onto the server [%3lld/%lld] %-50s", qlonglong(done), qlonglong(total),
                 qPrintable(table));
    if (done == total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

void copyRows(const PostgresCluster &cluster, const QString &database, const QString &folder)
{
    // The inner block ends the handles before the embedded connection is removed by name. It also
    // closes the server connection, without which ensure could not rename the database.
    const QString embeddedName = QStringLiteral("bench-embedded");
    {
        const QSqlDatabase embedded = HostDatabase::open(embeddedName, folder, QStringLiteral("SYSTEM"));
        // One list serves both the emptying and the copying, so each emptied table is filled
        // again. A single TRUNCATE names them all because PostgreSQL refuses to empty a table that
        // another one outside the statement references.
        const QStringList tables = HostServerDatabase::embeddedTables(embedded);
        const Connection server(cluster, QStringLiteral("bench-load"), database);
        // The rows the schema's creation wrote are in the embedded database too.
        run(server.db(), QStringLiteral("TRUNCATE ") + tables.join(QStringLiteral(", ")));
        for (qsizetype i = 0; i < tables.size(); ++i) {
            progress(tables[i], i, tables.size());
            copyTable(cluster, database, folder, tables[i], HostServerDatabase::embeddedColumns(embedded, tables[i]));
        }
        progress(QStringLiteral("sequences and statistics"), tables.size(), tables.size());
        // Rows copied with their numbers do not advance the server's sequences, so these are set
        // separately, after the rows.
        for (const QString &restart : HostServerDatabase::sequenceRestarts(embedded))
            run(server.db(), restart);
        // Gives the planner statistics on the loaded rows at once, not whenever autovacuum comes
        // by. VACUUM cannot run inside a transaction, so none may be open here.
        run(server.db(), QStringLiteral("VACUUM ANALYZE"));
    }
    // The false fetches the handle without opening it again; this temporary is gone before the
    // next line removes the connection.
    QSqlDatabase::database(embeddedName, false).close();
    QSqlDatabase::removeDatabase(embeddedName);
}

} // namespace

QString ServerData::user() { return PostgresCluster::superuser(); }

QProcessEnvironment ServerData::hostEnvironment()
{
    // A copy: the variable is set for the child process, not for this one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The cluster's superuser logs in through its private socket without a password.
    environment.insert(QStringLiteral("KELTA_DB_PASSWORD"), QString());
    return environment;
}

// -X keeps a user's psqlrc from changing the outcome, and ON_ERROR_STOP makes a failed command end
// psql with a non-zero code, which waitFor turns into an exception. Callers append their own -c
// commands.
QStringList ServerData::psqlArguments(const PostgresCluster &cluster, const QString &database)
{
    return {QStringLiteral("-X"), QStringLiteral("-q"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), cluster.socketFolder(),
            QStringLiteral("-U"), user(),
            QStringLiteral("-d"), database};
}

void ServerData::ensure(const PostgresCluster &cluster, const QString &database, const QString &embeddedFolder,
                        const QString &host)
{
    // Connected to the postgres database, since a session can neither drop nor rename the database
    // it is in.
    const Connection admin(cluster, QStringLiteral("bench-admin"), QStringLiteral("postgres"));
    // An existing database is taken as it is, without comparing it to the embedded folder: it has
    // to be dropped for changed data to be loaded.
    if (exists(admin.db(), database))
        return;
    const QString loading = database + QStringLiteral("_loading");
    // Clears what a load that broke off left behind.
    run(admin.db(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(loading));
    run(admin.db(), QStringLiteral("CREATE DATABASE %1").arg(loading));
    initialise(cluster, loading, host);
    copyRows(cluster, loading, embeddedFolder);
    // Comes last and needs every other session on the database closed; copyRows has ended its own
    // and waited for each psql.
    run(admin.db(), QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(loading, database));
}
