/*
 * Keeps one named Qt SQL connection together with the transaction on it and the queries and
 * datasets open over it. Both ways of connecting end in connectTo, which picks the dialect and
 * starts with no transaction; release takes the same state down again, and close also shuts a
 * connection that is owned. The transaction flags are bookkeeping on this side: statements set a
 * savepoint, keep or undo it, or note a failure, and commit looks at that note before it stores
 * anything. Transaction ties the start and the end of such a unit to a scope.
 */
#include "platform/db/Database.h"

#include "platform/db/BusyCursor.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dataset.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/db/Query.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The connection password is never part of the parameter list: it comes from the
// environment of the process that needs it.
QString connectionPassword() { return qEnvironmentVariable("KELTA_DB_PASSWORD"); }

} // namespace

Database::Database(QString alias) : m_alias(std::move(alias)) {}

Database::~Database()
{
    // With nothing connected this returns at once, so the call below still closes whatever is
    // registered.
    close();
    // Windows may outlive the connection object: their datasets must not point at it.
    closeQueries();
}

void Database::adopt(const QString &connectionName)
{
    // The earlier connection is let go before the new name is checked, so a name that is not open
    // leaves the object disconnected.
    if (m_connected)
        release();
    connectTo(connectionName, false);
}

void Database::connectTo(const QString &connectionName, bool owned)
{
    // The false keeps Qt from opening a closed connection by itself. Both checks come before the
    // first assignment, so a refusal changes no member.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || !db.isOpen())
        throw DatabaseError(QStringLiteral("Database handle \"%1\" is not an open connection").arg(connectionName));
    m_dialect = SqlDialect::forConnection(db);
    m_connectionName = connectionName;
    m_connected = true;
    m_ownsConnection = owned;
    endTransaction();
}

void Database::release()
{
    // Queries and prepared cursors go while the connection's name and dialect still stand.
    closeQueries();
    m_preparedCursors.clear();
    m_dialect.reset();
    m_connected = false;
    m_ownsConnection = false;
    endTransaction();
    m_connectionName.clear();
}

void Database::open()
{
    if (m_connected)
        return;
    // A missing entry and an empty one both fall back to QOCI.
    const QString driver =
        param(QStringLiteral("SQL DRIVER")).isEmpty() ? QStringLiteral("QOCI") : param(QStringLiteral("SQL DRIVER"));
    const QString name = QStringLiteral("%1-own").arg(m_alias);
    if (driver == QLatin1String("QSQLITE")) {
        EmbeddedDatabase::open(name, param(QStringLiteral("SERVER NAME")), param(QStringLiteral("USER NAME")));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setDatabaseName(param(QStringLiteral("SERVER NAME")));
        db.setUserName(param(QStringLiteral("USER NAME")));
        db.setPassword(connectionPassword());
        if (!db.open()) {
            // The text is copied before the handle goes, and the handle is dropped before
            // removeDatabase, because Qt expects no QSqlDatabase copy to remain in use at that
            // point.
            const QString message = db.lastError().databaseText();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DatabaseError(message);
        }
    }
    connectTo(name, true);
    // The object already counts as connected here, so a statement run by the callback does not
    // open a second connection. If the callback throws, the connection is closed again and no
    // half-prepared session stays in use.
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

void Database::ensureConnected()
{
    if (!m_connected)
        open();
}

void Database::close()
{
    if (!m_connected)
        return;
    // Copied first, because release clears both.
    const QString name = m_connectionName;
    const bool owned = m_ownsConnection;
    release();
    if (owned) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

void Database::setParams(const QStringList &lines)
{
    if (m_connected)
        throw DatabaseError(QStringLiteral("Cannot change the parameters of an open database"));
    m_params = lines;
}

QString Database::param(const QString &name) const
{
    // The equals sign belongs to the prefix, so a name never matches a longer one that starts with
    // it. The first matching line wins and the rest of it is the value, further equals signs
    // included: "USER NAME=a=b" gives "a=b".
    const QString prefix = name + u'=';
    for (const QString &line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

QSqlDatabase Database::connection() const
{
    if (!m_connected)
        throw DatabaseError(QStringLiteral("Database %1 is not connected").arg(m_alias));
    return QSqlDatabase::database(m_connectionName, false);
}

const SqlDialect &Database::dialect() const
{
    if (!m_dialect)
        throw DatabaseError(QStringLiteral("Database %1 is not connected").arg(m_alias));
    return *m_dialect;
}

void Database::startTransaction(StatementFailure onStatementFailure)
{
    if (m_inTransaction)
        return;
    QSqlDatabase db = connection();
    const QString begin = dialect().beginTransaction();
    const BusyCursor busy;
    // An empty text from the dialect means that the driver's own call begins the transaction.
    if (begin.isEmpty()) {
        if (!db.transaction())
            throw DatabaseError(db.lastError().databaseText());
    } else if (QSqlQuery query(db); !query.exec(begin)) {
        throw DatabaseError(query.lastError().databaseText());
    }
    // Set only once the engine has agreed, so a failed start leaves no transaction recorded.
    m_inTransaction = true;
    m_onStatementFailure = onStatementFailure;
    ++m_transactionId;
}

// Resets the flags only and sends nothing to the engine. The transaction number stays, so a number
// stored with a row can never match a later transaction.
void Database::endTransaction()
{
    m_inTransaction = false;
    m_onStatementFailure = StatementFailure::UndoesItself;
    m_statementFailed = false;
    m_statementSavepointKept = false;
}

void Database::noteFailedStatement()
{
    if (!statementsUndoThemselves())
        m_statementFailed = true;
}

void Database::commit()
{
    if (!m_inTransaction)
        return;
    if (m_statementFailed) {
        rollback();
        throw DatabaseError(QStringLiteral("A statement of the transaction failed: the transaction was rolled back "
                                           "and nothing of it was stored."));
    }
    QSqlDatabase db = connection();
    // A commit that fails leaves the transaction marked open, so the caller can still roll it
    // back.
    if (!db.commit())
        throw DatabaseError(db.lastError().databaseText());
    endTransaction();
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    // Cleared before the engine is asked: even if the rollback fails, no transaction counts as
    // open and a second call does nothing.
    endTransaction();
    QSqlDatabase db = connection();
    if (!db.rollback())
        throw DatabaseError(db.lastError().databaseText());
}

// With a savepoint kept from the statement before, one call sends "RELEASE oracle_block; SAVEPOINT
// oracle_block"; otherwise only the SAVEPOINT goes out. The exchange clears the flag as it reads
// it, so a savepoint is released once.
bool Database::setStatementSavepoint()
{
    const QString set = QStringLiteral("SAVEPOINT oracle_block");
    const QString command =
        std::exchange(m_statementSavepointKept, false) ? QStringLiteral("RELEASE oracle_block; ") + set : set;
    return QSqlQuery(connection()).exec(command);
}

void Database::keepStatementSavepoint()
{
    if (dialect().runsCommandsTogether()) {
        m_statementSavepointKept = true;
        return;
    }
    if (QSqlQuery release(connection()); !release.exec(QStringLiteral("RELEASE oracle_block")))
        throw DatabaseError(release.lastError().databaseText());
}

void Database::undoStatementSavepoint()
{
    // Rolling back to a savepoint leaves the savepoint itself in place, hence the RELEASE after
    // it.
    const QStringList commands{QStringLiteral("ROLLBACK TO oracle_block"), QStringLiteral("RELEASE oracle_block")};
    const QStringList calls =
        dialect().runsCommandsTogether() ? QStringList{commands.join(QStringLiteral("; "))} : commands;
    for (const QString &call : calls)
        if (QSqlQuery undo(connection()); !undo.exec(call))
            throw DatabaseError(undo.lastError().databaseText());
}

void Database::closeQueries()
{
    const QList<Query *> openQueries = m_openQueries;
    for (Query *query : openQueries)
        query->close();
    // Works on a copy, because a dataset that closes removes itself from the member list.
    const QList<Dataset *> openDatasets = m_openDatasets;
    for (Dataset *dataset : openDatasets)
        dataset->close();
}

void Database::attachQuery(Query *query)
{
    if (!m_openQueries.contains(query))
        m_openQueries.append(query);
}

void Database::detachQuery(Query *query) { m_openQueries.removeOne(query); }

void Database::attachDataset(Dataset *dataset)
{
    if (!m_openDatasets.contains(dataset))
        m_openDatasets.append(dataset);
}

void Database::detachDataset(Dataset *dataset) { m_openDatasets.removeOne(dataset); }

Transaction::Transaction(Database &db, Database::StatementFailure onStatementFailure) : m_db(db)
{
    m_db.startTransaction(onStatementFailure);
}

Transaction::~Transaction()
{
    if (m_committed)
        return;
    try {
        m_db.rollback();
    } catch (...) {
        // The error that ended the work is already on its way; this one would hide it.
    }
}

void Transaction::commit()
{
    // The flag is set only after success, so when commit throws, the destructor still rolls back
    // whatever is open.
    m_db.commit();
    m_committed = true;
}
