#include "HostSession.h"

#include "hostdb/HostDatabase.h"
#include "hostdb/HostServerDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QSqlError>
#include <QStandardPaths>

namespace HostSession {
namespace {

// The host's own statements run through the same dialect layer as the module's.
void execute(Database &session, const QString &sql, const QList<std::pair<QString, QVariant>> &params)
{
    Query query(session);
    query.setSql(sql);
    for (const auto &[name, value] : params)
        query.setParam(name, value);
    query.exec();
}

void setCompany(Database &session, double company)
{
    execute(session, QStringLiteral("BEGIN KELTA.PKG_KELTA.SET_EMPRESA(:empresa); END;"),
            {{QStringLiteral("empresa"), company}});
}

void writeParameters(Database &session, const ConnectionSettings &settings, int language, double company)
{
    // The password is not handed over: a module that connects by itself reads it from
    // the environment, so it never rests in a table.
    const QList<std::pair<QString, QString>> parameters{
        {QStringLiteral("SERVER NAME"), settings.database},
        {QStringLiteral("USER NAME"), settings.user},
        {QStringLiteral("SQL DRIVER"), settings.driver},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("OPEN MODE"), QStringLiteral("READ/WRITE")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
    };
    int order = 0;
    for (const auto &[name, value] : parameters)
        execute(session,
                QStringLiteral("insert into kelta.kelta_session (name, c_value, n_value) values (:name, :value, :n)"),
                {{QStringLiteral("name"), QStringLiteral("*BDE*") + name},
                 {QStringLiteral("value"), value},
                 {QStringLiteral("n"), double(++order)}});
}

} // namespace

QString defaultDatabaseFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("demo-db"));
}

QSqlDatabase open(const QString &connectionName, const ConnectionSettings &settings)
{
    if (settings.driver == QLatin1String("QSQLITE")) {
        if (!HostDatabase::exists(settings.database))
            throw DatabaseError(QStringLiteral("There is no database in %1. Create one with: kelta-host init-db %1")
                                    .arg(settings.database));
        return HostDatabase::open(connectionName, settings.database, settings.user);
    }
    if (settings.driver == QLatin1String("QPSQL"))
        return HostServerDatabase::openSession(connectionName, HostServerDatabase::parseAddress(settings.database),
                                               settings.user);
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, connectionName);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(qEnvironmentVariable("KELTA_DB_PASSWORD"));
    if (!db.open())
        throw DatabaseError(db.lastError().databaseText());
    return db;
}

void prepareForModule(const QSqlDatabase &db, const ConnectionSettings &settings, int language, double company)
{
    // One adoption of the connection for both: each reads what the engine holds once.
    Database session(QStringLiteral("host"));
    session.adopt(db.connectionName());
    setCompany(session, company);
    writeParameters(session, settings, language, company);
}

} // namespace HostSession
