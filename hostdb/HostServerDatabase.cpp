/*
 * Builds the host schema inside a PostgreSQL database and opens sessions on it. Creation runs as
 * one transaction: extensions, translated tables and server routines go in first, then rows copied
 * from a throwaway embedded database, then the sequence positions, and the triggers at the end.
 * Opening a session connects, checks that the schema is there and then prepares the connection's
 * temporary tables. The helpers turn a failed statement into a DatabaseError, and that exception
 * is what makes creation roll back.
 */
#include "hostdb/HostServerDatabase.h"

#include "hostdb/HostRoutines.h"
#include "hostdb/HostSchemaDdl.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DayNumber.h"
#include "platform/db/EmbeddedDatabase.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <stdexcept>

namespace HostServerDatabase {
namespace {

const char *passwordVariable = "KELTA_DB_PASSWORD";

// Runs one statement whose result nobody reads. Callers loop over ordered lists of statements, and
// the throw stops the loop at the first failure.
void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DatabaseError(query.lastError().databaseText());
}

// Gives the first column of each row as text, a null as an empty string. No rows give an empty
// list, which callers use as an existence test.
QStringList column(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DatabaseError(query.lastError().databaseText());
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// The embedded engine keeps a date as a day number; the server reads its wall-clock text.
QVariant serverValue(const QVariant &value, bool isDate)
{
    if (!isDate || value.isNull())
        return value;
    return DayNumber::toDateTime(value.toDouble()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads and inserts by column name, so the two engines need not hold the columns in the same
// order. Names, selected values and placeholders share one index: columns a and b give `INSERT
// INTO t (a,b) VALUES (?,?)`, prepared once and bound again for each row.
void copyTable(const QSqlDatabase &from, const QSqlDatabase &to, const QString &table)
{
    const QList<EmbeddedColumn> columns = embeddedColumns(from, table);
    QStringList names;
    for (const EmbeddedColumn &column : columns)
        names.append(column.name);
    QSqlQuery rows(from);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), table)))
        throw DatabaseError(rows.lastError().databaseText());
    QSqlQuery insert(to);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')));
    while (rows.next()) {
        for (int i = 0; i < names.size(); ++i)
            insert.bindValue(i, serverValue(rows.value(i), columns[i].isDate()));
        if (!insert.exec())
            throw DatabaseError(QStringLiteral("%1: %2").arg(table, insert.lastError().databaseText()));
    }
}

// The rows of an embedded database made from the same scripts, with the same options:
// the demo data is written relative to today by the embedded engine's own functions, and
// the role password is stored in the same salted form. Tables the scripts themselves fill
// are left as the schema's creation filled them; sequences draw on from the same numbers.
void copyRows(const QSqlDatabase &server, const HostDatabase::CreateOptions &options)
{
    // The folder and the database files in it are deleted when this object goes out of scope, so
    // the connection to them is closed before the function ends.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw DatabaseError(QStringLiteral("No temporary folder for the host's rows"));
    HostDatabase::create(folder.path(), options);
    // Qt keeps connections under process-wide names, and adding a name again replaces the earlier
    // connection; the random part keeps this one apart.
    const QString connectionName = QStringLiteral("hostdb-rows-%1").arg(QUuid::createUuid().toString());
    try {
        // Declared inside the try block so that this handle is gone before removeDatabase runs on
        // either path; Qt wants no handle in use by then.
        const QSqlDatabase embedded = HostDatabase::open(connectionName, folder.path(), QStringLiteral("SYSTEM"));
        for (const QString &table : embeddedTables(embedded))
            if (column(server, QStringLiteral("SELECT count(*) FROM %1").arg(table)).value(0) == u"0")
                copyTable(embedded, server, table);
        for (const QString &restart : sequenceRestarts(embedded))
            run(server, restart);
    } catch (...) {
        // Passing false looks the connection up without opening it, and the temporary handle dies
        // with the statement.
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void build(const QSqlDatabase &db, const HostDatabase::CreateOptions &options)
{
    run(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS orafce"));
    for (const QString &statement : HostSchemaDdl::hostSchemasOnPostgres().statements)
        run(db, statement);
    // pgcrypto is installed into the schema kelta, so it has to wait until the statements above
    // have created that schema.
    run(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA kelta"));
    for (const QString &statement : HostRoutines::serverDefinitions())
        run(db, statement);
    copyRows(db, options);
    // The rules come last: the rows copied are already as the rules left them.
    for (const QString &statement :
         HostSchemaDdl::triggersOnPostgres(HostDatabase::script(QStringLiteral("rules.sql"))))
        run(db, statement);
}

} // namespace

// The order of the result is the order in which copyRows fills the server. The table
// sequence_state is left out because sequenceRestarts carries its contents over as statements.
QStringList embeddedTables(const QSqlDatabase &embedded)
{
    QStringList tables;
    for (const QString &schema : EmbeddedDatabase::schemaNames())
        // In creation order, so that a referenced row is there first.
        for (const QString &table : column(embedded,
                                           QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                                          "'table' AND name <> 'sequence_state' ORDER BY rowid")
                                               .arg(schema)))
            tables.append(schema + u'.' + table);
    return tables;
}

QList<EmbeddedColumn> embeddedColumns(const QSqlDatabase &embedded, const QString &table)
{
    QSqlQuery columns(embedded);
    if (!columns.exec(
            QStringLiteral("SELECT name, upper(trim(CASE WHEN instr(type, '(') > 0 THEN substr(type, 1, instr(type, "
                           "'(') - 1) ELSE type END)) FROM pragma_table_info('%1', '%2') ORDER BY cid")
                .arg(table.section(u'.', 1), table.section(u'.', 0, 0))))
        throw DatabaseError(columns.lastError().databaseText());
    QList<EmbeddedColumn> found;
    while (columns.next())
        found.append({columns.value(0).toString(), columns.value(1).toString()});
    return found;
}

// The server must hand out the value after the last one drawn: last_value 50 with increment_by 10
// gives `RESTART WITH 60`. A schema without a sequence_state table is skipped, since selecting
// from it would fail.
QStringList sequenceRestarts(const QSqlDatabase &embedded)
{
    QStringList restarts;
    for (const QString &schema : EmbeddedDatabase::schemaNames())
        if (!column(embedded,
                    QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE name = 'sequence_state'").arg(schema))
                 .isEmpty())
            restarts += column(embedded,
                               QStringLiteral("SELECT 'ALTER SEQUENCE %1.' || sequence_name || ' RESTART WITH ' "
                                              "|| (last_value + increment_by) FROM %1.sequence_state")
                                   .arg(schema));
    return restarts;
}

// The database is what follows the last slash, so a socket folder may contain slashes itself:
// `/var/run/postgresql/hostdb` gives the host `/var/run/postgresql` and the database `hostdb`.
// `db1:5433/hostdb` gives port 5433; without a port, -1 leaves the choice to the driver. An empty
// host, as in `/hostdb`, is refused too.
Address parseAddress(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(.*?)(?::(\\d+))?/([^/]+)$"));
    const auto match = form.match(text);
    if (!match.hasMatch() || match.captured(1).isEmpty())
        throw std::invalid_argument(("the server is given as HOST[:PORT]/DATABASE, not " + text).toStdString());
    return {match.captured(1), match.captured(2).isEmpty() ? -1 : match.captured(2).toInt(), match.captured(3)};
}

// The driver and the password variable are checked before addDatabase, so those two failures leave
// no connection registered under the name.
QSqlDatabase connect(const QString &connectionName, const Address &address, const QString &user)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw DatabaseError(QStringLiteral("Qt's PostgreSQL driver QPSQL is not installed "
                                           "(Debian package libqt6sql6-psql)"));
    if (!qEnvironmentVariableIsSet(passwordVariable))
        throw DatabaseError(QStringLiteral("%1 is not set: the password of %2 on the server is read from it only "
                                           "(set it empty for a server that asks none)")
                                .arg(QString::fromLatin1(passwordVariable), user));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(user);
    db.setPassword(qEnvironmentVariable(passwordVariable));
    if (!db.open()) {
        const QString reason = db.lastError().databaseText().trimmed();
        // The reason is copied first because the handle is given up here, and it must be given up
        // before removeDatabase.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DatabaseError(QStringLiteral("Cannot connect to the database %1 on %2 as %3: %4")
                                .arg(address.database, address.host, user, reason));
    }
    return db;
}

// The schema kelta stands for the whole installation: create commits everything together, so a
// partly built one does not show up here.
bool isInitialised(const QSqlDatabase &db)
{
    return !column(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'kelta'")).isEmpty();
}

void create(const QSqlDatabase &db, const HostDatabase::CreateOptions &options)
{
    if (isInitialised(db))
        throw DatabaseError(QStringLiteral("The database %1 already holds the host schema").arg(db.databaseName()));
    // The server's DDL is transactional: a failure leaves the database as it was.
    run(db, QStringLiteral("BEGIN"));
    try {
        build(db, options);
        run(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // Executed directly and not through run, so that a failing ROLLBACK cannot replace the
        // exception being passed on.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Temporary tables last only as long as their connection, so this is needed once on each new one.
// The tables are made before the routines' own session statements run.
void prepareSession(const QSqlDatabase &db)
{
    for (const QString &statement :
         HostSchemaDdl::sessionTablesOnPostgres(HostDatabase::script(QStringLiteral("session.sql")))
             + HostRoutines::serverSessionStatements())
        run(db, statement);
}

QSqlDatabase openSession(const QString &connectionName, const Address &address, const QString &user)
{
    const QSqlDatabase db = connect(connectionName, address, user);
    if (!isInitialised(db))
        throw DatabaseError(QStringLiteral("The database %1 holds no host schema. Create it with: kelta-host init-db "
                                           "--driver QPSQL --server ... --user ...")
                                .arg(address.database));
    prepareSession(db);
    return db;
}

} // namespace HostServerDatabase
