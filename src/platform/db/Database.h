#pragma once

#include "platform/db/PreparedCursors.h"
#include "platform/db/SqlDialect.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <memory>

class Dataset;
class Query;

// The module's one connection. It normally adopts the connection the host has opened (by
// the name under which the host registered it with QSqlDatabase) and then never closes it;
// it can also open one of its own from its parameter list (NAME=VALUE lines), in which case
// `afterConnect` prepares the session.
//
// One transaction at a time: `startTransaction` opens one when none is open, `commit` and
// `rollback` end whatever is open.
class Database
{
public:
    explicit Database(QString alias = QStringLiteral("Data_Base"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &alias() const { return m_alias; }

    void adopt(const QString &connectionName);
    // Lets go of the connection without closing it when it was adopted.
    void release();
    // Opens a connection of the module's own from the parameter list.
    void open();
    // A statement run while nothing is connected opens the module's own connection.
    void ensureConnected();
    void close();
    bool isConnected() const { return m_connected; }
    bool ownsConnection() const { return m_ownsConnection; }

    // The parameter list can only be replaced while the database is not connected.
    void setParams(const QStringList &lines);
    const QStringList &params() const { return m_params; }
    QString param(const QString &name) const;

    std::function<void(Database &)> afterConnect;

    QSqlDatabase connection() const;
    const SqlDialect &dialect() const;

    // What a statement that fails inside a transaction does to it.
    enum class StatementFailure {
        // As in Oracle: the statement undoes itself alone and the transaction goes on. Where
        // a failure would end the engine's transaction, each statement runs in a savepoint of
        // its own, a round trip on a server.
        UndoesItself,
        // The transaction is given up as a whole: the failure reaches the caller, which rolls
        // back. Statements take no savepoint of their own. A transaction in which a statement
        // failed cannot commit, so a failure caught and passed over is never reported stored.
        AbandonsTheTransaction,
    };

    bool inTransaction() const { return m_inTransaction; }
    // Tells transactions apart: a new number for every transaction started.
    qint64 transactionId() const { return m_transactionId; }
    // Opens a transaction unless one is open, which then keeps its own kind.
    void startTransaction(StatementFailure onStatementFailure = StatementFailure::UndoesItself);
    bool statementsUndoThemselves() const { return m_onStatementFailure == StatementFailure::UndoesItself; }
    // Called by a statement that failed inside the transaction without a savepoint.
    void noteFailedStatement();
    void commit();
    void rollback();

    // The savepoint a statement runs in within a transaction (see Query). Setting it is
    // refused, returning false, only when the transaction ended behind the connection's back.
    // A succeeded statement's savepoint is kept and released together with the next one's
    // setting where the engine runs commands together; a failed one's is rolled back to.
    bool setStatementSavepoint();
    void keepStatementSavepoint();
    void undoStatementSavepoint();

    // Open queries and datasets register themselves so that the connection can close them
    // all at once (a window then shows no rows of a connection that is gone).
    void closeQueries();

    // Statements prepared on the connection, kept for their next run.
    PreparedCursors &preparedCursors() { return m_preparedCursors; }

private:
    friend class Query;
    friend class Dataset;
    void attachQuery(Query *query);
    void detachQuery(Query *query);
    void attachDataset(Dataset *dataset);
    void detachDataset(Dataset *dataset);
    void connectTo(const QString &connectionName, bool owned);
    void endTransaction();

    QString m_alias;
    QString m_connectionName;
    QStringList m_params;
    bool m_connected = false;
    bool m_ownsConnection = false;
    bool m_inTransaction = false;
    StatementFailure m_onStatementFailure = StatementFailure::UndoesItself;
    bool m_statementFailed = false;
    bool m_statementSavepointKept = false;
    qint64 m_transactionId = 0;
    std::unique_ptr<SqlDialect> m_dialect;
    PreparedCursors m_preparedCursors;
    QList<Query *> m_openQueries;
    QList<Dataset *> m_openDatasets;
};

// One unit of work on the connection's single transaction:
//
//   Transaction transaction(db);   // begins one unless one is open already
//   table.applyUpdates();
//   transaction.commit();          // commits whatever is open
//
// Leaving the scope without `commit` rolls back whatever is open. The destructor never
// throws: the error that ended the work is the one reported, not a failing rollback.
class Transaction
{
public:
    explicit Transaction(Database &db,
                         Database::StatementFailure onStatementFailure = Database::StatementFailure::UndoesItself);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_committed = false;
};
