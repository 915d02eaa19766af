#include "HostDatabase.h"

#include "DatabaseError.h"
#include "EmbeddedDatabase.h"
#include "HostRoutines.h"
#include "OracleFunctions.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace HostDatabase {
namespace {

sqlite3 *engineOf(const QSqlDatabase &db)
{
    return *static_cast<sqlite3 *const *>(db.driver()->handle().data());
}

void runScript(const QSqlDatabase &db, const QString &script)
{
    char *error = nullptr;
    if (sqlite3_exec(engineOf(db), script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

QString resource(const QString &name)
{
    QFile file(QStringLiteral(":/hostdb/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Missing schema script %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

QStringList column(QSqlQuery &query, int index = 0)
{
    QStringList values;
    while (query.next())
        values.append(query.value(index).toString());
    return values;
}

// Oracle converts text written into a DATE column with the session's date format; these
// triggers do the same for every DATE column of the schema.
void addDateConversions(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    for (const QString &schema : EmbeddedDatabase::schemaNames()) {
        query.exec(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema));
        for (const QString &table : column(query)) {
            QSqlQuery columns(db);
            columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1', '%2') WHERE upper(type) = 'DATE'")
                             .arg(table, schema));
            for (const QString &dateColumn : column(columns)) {
                for (const char *event : {"INSERT", "UPDATE"}) {
                    runScript(db, QStringLiteral(
                                      "CREATE TRIGGER %1.trg_%2_%3_%4 AFTER %4 ON %2 "
                                      "WHEN typeof(NEW.%3) = 'text' BEGIN "
                                      "UPDATE %2 SET %3 = to_date(NEW.%3, 'DD/MM/YYYY HH24:MI:SS') "
                                      "WHERE rowid = NEW.rowid; END;")
                                      .arg(schema, table, dateColumn, QString::fromLatin1(event)));
                }
            }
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

} // namespace

bool exists(const QString &folder)
{
    return QFile::exists(QDir(folder).filePath(QStringLiteral("main.db")));
}

QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user)
{
    QSqlDatabase db = EmbeddedDatabase::open(connectionName, folder, user);
    OracleFunctions::registerOn(engineOf(db), user);
    HostRoutines::installOn(db);
    return db;
}

void create(const QString &folder, const CreateOptions &options)
{
    if (exists(folder))
        throw DatabaseError(QStringLiteral("A database already exists in %1").arg(folder));
    const QString connectionName = QStringLiteral("hostdb-create-%1").arg(QUuid::createUuid().toString());
    {
        QSqlDatabase db = open(connectionName, folder, QStringLiteral("SYSTEM"));
        runScript(db, QStringLiteral("BEGIN;"));
        try {
            runScript(db, QStringLiteral("CREATE TABLE main.dual (dummy VARCHAR2(1)); INSERT INTO main.dual VALUES ('X');"));
            for (const QString &schema : EmbeddedDatabase::schemaNames())
                runScript(db, resource(schema + QLatin1String(".sql")));
            runScript(db, resource(QStringLiteral("rules.sql")));
            addDateConversions(db);
            storeRolePassword(db, options.rolePassword);
            if (options.withDemoData)
                runScript(db, resource(QStringLiteral("demo.sql")));
            runScript(db, QStringLiteral("COMMIT;"));
        } catch (...) {
            runScript(db, QStringLiteral("ROLLBACK;"));
            db.close();
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace HostDatabase
