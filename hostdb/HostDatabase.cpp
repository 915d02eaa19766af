#include "hostdb/HostDatabase.h"

#include "hostdb/HostRoutines.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/db/OracleFunctions.h"
#include "platform/db/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace HostDatabase {
namespace {

void runScript(const QSqlDatabase &db, const QString &script)
{
    char *error = nullptr;
    if (sqlite3_exec(sqliteEngineOf(db), script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

QStringList column(QSqlQuery &query, int index = 0)
{
    QStringList values;
    while (query.next())
        values.append(query.value(index).toString());
    return values;
}

// Oracle converts text written into a DATE column with the session's date format; these
// triggers do the same for every DATE column of the schemas.
void addDateConversions(const QSqlDatabase &db, const QStringList &schemas)
{
    QSqlQuery query(db);
    for (const QString &schema : schemas) {
        query.exec(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema));
        for (const QString &table : column(query)) {
            QSqlQuery columns(db);
            columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1', '%2') WHERE upper(type) = 'DATE'")
                             .arg(table, schema));
            for (const QString &dateColumn : column(columns)) {
                for (const char *event : {"INSERT", "UPDATE"}) {
                    runScript(db,
                              QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.trg_%2_%3_%4 AFTER %4 ON %2 "
                                             "WHEN typeof(NEW.%3) = 'text' BEGIN "
                                             "UPDATE %2 SET %3 = to_date(NEW.%3, 'DD/MM/YYYY HH24:MI:SS') "
                                             "WHERE rowid = NEW.rowid; END;")
                                  .arg(schema, table, dateColumn, QString::fromLatin1(event)));
                }
            }
        }
    }
}

// The check of one column's stored value against what Oracle would accept in its declared
// type, as a trigger statement that aborts with Oracle's error; empty when none applies.
QString valueCheck(const QString &qualifiedColumn, const QString &column, const QString &declaredType)
{
    static const QRegularExpression text(QStringLiteral("^(VARCHAR2|VARCHAR|CHAR)\\((\\d+)\\)$"));
    static const QRegularExpression number(
        QStringLiteral("^(NUMBER|NUMERIC|INTEGER|FLOAT)(\\((\\d+)(,\\s*(\\d+))?\\))?$"));
    const QString type = declaredType.toUpper().remove(u' ');
    const QString value = QStringLiteral("NEW.") + column;
    auto abortWhen = [](const QString &condition, const QString &message) {
        return QStringLiteral("SELECT RAISE(ABORT, '%1') WHERE %2;").arg(message, condition);
    };
    if (const auto match = text.match(type); match.hasMatch())
        return abortWhen(QStringLiteral("NOT ora_is_utf8(%1)").arg(value),
                         QStringLiteral("ORA-29275: partial multibyte character for column %1").arg(qualifiedColumn))
            + abortWhen(QStringLiteral("length(%1) > %2").arg(value, match.captured(2)),
                        QStringLiteral("ORA-12899: value too large for column %1 (maximum: %2)")
                            .arg(qualifiedColumn, match.captured(2)));
    const auto match = number.match(type);
    if (!match.hasMatch())
        return {};
    // Not as "NOT IN (...)": the engine builds a temporary table for that list on each row.
    QString checks =
        abortWhen(
            QStringLiteral("typeof(%1) <> 'integer' AND typeof(%1) <> 'real' AND typeof(%1) <> 'null'").arg(value),
            QStringLiteral("ORA-01722: invalid number for column %1").arg(qualifiedColumn))
        + abortWhen(QStringLiteral("abs(%1) >= 1e126").arg(value),
                    QStringLiteral("ORA-01426: numeric overflow for column %1").arg(qualifiedColumn));
    if (!match.captured(3).isEmpty()) {
        const int integerDigits = match.captured(3).toInt() - match.captured(5).toInt();
        checks += abortWhen(QStringLiteral("abs(%1) >= 1e%2").arg(value).arg(integerDigits),
                            QStringLiteral("ORA-01438: value larger than specified precision allowed for column %1")
                                .arg(qualifiedColumn));
    }
    return checks;
}

// Oracle refuses a text longer than its column, a number in a text form it cannot read,
// and numbers beyond its range; the embedded engine would store them all, and text that is
// no UTF-8 too (to be read back later with U+FFFD in place of its bytes). These triggers
// refuse them after the engine's own conversion, naming the column as Oracle does.
void addValueChecks(const QSqlDatabase &db, const QStringList &schemas)
{
    QSqlQuery query(db);
    for (const QString &schema : schemas) {
        query.exec(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema));
        for (const QString &table : column(query)) {
            QSqlQuery columns(db);
            columns.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1', '%2')").arg(table, schema));
            QString checks;
            while (columns.next()) {
                const QString name = columns.value(0).toString();
                checks += valueCheck(QStringLiteral("%1.%2.%3").arg(schema, table, name).toUpper(), name,
                                     columns.value(1).toString());
            }
            if (checks.isEmpty())
                continue;
            for (const char *event : {"INSERT", "UPDATE"})
                runScript(
                    db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.trg_%2_values_%3 AFTER %3 ON %2 BEGIN %4 END;")
                        .arg(schema, table, QString::fromLatin1(event), checks));
        }
    }
}

void storeRolePassword(const QSqlDatabase &db, const QString &password)
{
    const QString salt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString secret = password.isEmpty() ? QUuid::createUuid().toString() : password;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO kelta.role_senha (role, salt, senha_hash) VALUES ('KELTA_USER', ?, ?)"));
    query.addBindValue(salt);
    query.addBindValue(HostRoutines::passwordHash(salt, secret));
    if (!query.exec())
        throw DatabaseError(query.lastError().databaseText());
}

// The tables each file must hold: those its schema script creates.
QStringList expectedTables(const QString &schema)
{
    if (schema == QLatin1String("main"))
        return {QStringLiteral("dual")};
    static const QRegularExpression createTable(QStringLiteral("CREATE\\s+TABLE\\s+\\w+\\.(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto match = createTable.globalMatch(script(schema + QLatin1String(".sql"))); match.hasNext();)
        tables.append(match.next().captured(1).toLower());
    return tables;
}

// A sound file may still be another system's database, or an older one of this system.
void checkSchema(const QSqlDatabase &db, const QString &folder)
{
    for (const QString &schema : QStringList{QStringLiteral("main")} + EmbeddedDatabase::schemaNames()) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT lower(name) FROM %1.sqlite_master WHERE type = 'table'").arg(schema)))
            throw DatabaseError(query.lastError().databaseText());
        const QStringList present = column(query);
        for (const QString &table : expectedTables(schema))
            if (!present.contains(table))
                throw DatabaseError(QStringLiteral("The database file %1 is not a database of this system: it "
                                                   "has no table %2.")
                                        .arg(QDir(folder).filePath(schema + QLatin1String(".db")), table));
    }
}

// The host's functions, routines and session tables on a new connection.
void prepareSession(const QSqlDatabase &db, const QString &user)
{
    OracleFunctions::registerOn(sqliteEngineOf(db), user);
    HostRoutines::installOn(db);
    runScript(db, script(QStringLiteral("session.sql")));
    // The session's tables take text and numbers as the schema's own tables do.
    addDateConversions(db, {QStringLiteral("temp")});
    addValueChecks(db, {QStringLiteral("temp")});
}

void discardConnection(const QString &connectionName)
{
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void fillSchema(const QSqlDatabase &db, const CreateOptions &options)
{
    runScript(db, QStringLiteral("BEGIN;"));
    try {
        runScript(db,
                  QStringLiteral("CREATE TABLE main.dual (dummy VARCHAR2(1)); INSERT INTO main.dual VALUES ('X');"));
        for (const QString &schema : EmbeddedDatabase::schemaNames())
            runScript(db, script(schema + QLatin1String(".sql")));
        runScript(db, script(QStringLiteral("rules.sql")));
        addDateConversions(db, EmbeddedDatabase::schemaNames());
        addValueChecks(db, EmbeddedDatabase::schemaNames());
        storeRolePassword(db, options.rolePassword);
        if (options.withDemoData)
            runScript(db, script(QStringLiteral("demo.sql")));
        runScript(db, QStringLiteral("COMMIT;"));
    } catch (...) {
        runScript(db, QStringLiteral("ROLLBACK;"));
        throw;
    }
}

// A database half created is no database: leave the folder as it was found.
void removeFiles(const QString &folder, bool removeFolder)
{
    QDir dir(folder);
    for (const QString &file : EmbeddedDatabase::fileNames()) {
        dir.remove(file);
        dir.remove(file + QLatin1String("-journal"));
    }
    if (removeFolder)
        QDir().rmdir(folder);
}

} // namespace

QString script(const QString &name)
{
    QFile file(QStringLiteral(":/hostdb/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Missing schema script %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

bool exists(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &file : EmbeddedDatabase::fileNames())
        if (dir.exists(file))
            return true;
    return false;
}

QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user)
{
    try {
        QSqlDatabase db = EmbeddedDatabase::open(connectionName, folder, user);
        checkSchema(db, folder);
        prepareSession(db, user);
        return db;
    } catch (...) {
        discardConnection(connectionName);
        throw;
    }
}

void create(const QString &folder, const CreateOptions &options)
{
    if (exists(folder))
        throw DatabaseError(QStringLiteral("A database already exists in %1").arg(folder));
    const bool newFolder = !QDir(folder).exists();
    const QString connectionName = QStringLiteral("hostdb-create-%1").arg(QUuid::createUuid().toString());
    try {
        QSqlDatabase db = EmbeddedDatabase::create(connectionName, folder, QStringLiteral("SYSTEM"));
        prepareSession(db, QStringLiteral("SYSTEM"));
        fillSchema(db, options);
    } catch (...) {
        discardConnection(connectionName);
        removeFiles(folder, newFolder);
        throw;
    }
    discardConnection(connectionName);
}

} // namespace HostDatabase
