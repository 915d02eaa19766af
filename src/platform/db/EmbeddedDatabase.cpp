#include "EmbeddedDatabase.h"

#include "DatabaseError.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace EmbeddedDatabase {

const QStringList &schemaNames()
{
    static const QStringList names{QStringLiteral("kelta"),     QStringLiteral("kelta_fis"),
                                   QStringLiteral("kelta_ger"), QStringLiteral("kelta_mat"),
                                   QStringLiteral("kelta_pcp"), QStringLiteral("kelta_rh"),
                                   QStringLiteral("kelta_ven")};
    return names;
}

namespace {

std::function<void(const QSqlDatabase &)> &preparer()
{
    static std::function<void(const QSqlDatabase &)> current;
    return current;
}

} // namespace

void setConnectionPreparer(std::function<void(const QSqlDatabase &)> newPreparer)
{
    preparer() = std::move(newPreparer);
}

QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the database folder %1").arg(folder));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("main.db")));
    db.setUserName(user);
    // Another terminal may hold the write lock for a moment; wait rather than fail.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DatabaseError(db.lastError().databaseText());
    QSqlQuery attach(db);
    for (const QString &schema : schemaNames()) {
        const QString file = QDir(folder).filePath(schema + QLatin1String(".db"));
        if (!attach.exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(QString(file).replace(u'\'', QLatin1String("''")), schema)))
            throw DatabaseError(attach.lastError().databaseText());
    }
    attach.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    if (preparer())
        preparer()(db);
    return db;
}

} // namespace EmbeddedDatabase
