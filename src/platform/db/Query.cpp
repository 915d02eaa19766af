#include "platform/db/Query.h"

#include "platform/db/BusyCursor.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

DatabaseError engineError(const QSqlQuery &cursor)
{
    const QSqlError error = cursor.lastError();
    // When the driver refuses a statement before the engine fails, the engine's text is
    // empty or says "not an error": the driver's own text is the one that explains.
    const QString engineText = error.databaseText();
    const bool engineSaysNothing = engineText.isEmpty() || engineText == QLatin1String("not an error");
    return DatabaseError(engineSaysNothing ? error.driverText() : engineText);
}

// A failed statement undoes itself alone, as in Oracle, and the statements of one block
// succeed or fail as a whole. Inside a transaction a block runs within a savepoint, released
// when it succeeds (see Database::keepStatementSavepoint) and rolled back to when it fails
// (leaving the enclosing transaction as it was), and so does any statement on an engine
// where a failure would end the transaction; outside one, a block runs as a transaction of
// its own, since a server engine takes no savepoint outside a transaction. A transaction
// that a failure abandons as a whole needs no savepoints: the failure is noted instead.
class StatementScope
{
public:
    StatementScope(Database &db, bool isBlock) : m_db(db), m_kind(kindFor(db, isBlock))
    {
        // Refused only when the transaction ended behind the connection's back: the
        // statements then run by themselves and fail, if they do, with their own error.
        if (m_kind == Kind::Savepoint && !m_db.setStatementSavepoint())
            m_kind = Kind::None;
        else if (m_kind == Kind::Transaction)
            m_db.startTransaction();
    }
    ~StatementScope()
    {
        if (m_succeeded)
            return;
        if (m_kind == Kind::None) {
            if (m_db.inTransaction())
                m_db.noteFailedStatement();
            return;
        }
        try {
            if (m_kind == Kind::Transaction)
                m_db.rollback();
            else
                m_db.undoStatementSavepoint();
        } catch (const DatabaseError &) {
            // The statement's own error is the one that matters to the caller.
        }
    }
    void succeed()
    {
        if (m_kind == Kind::Savepoint)
            m_db.keepStatementSavepoint();
        else if (m_kind == Kind::Transaction)
            m_db.commit();
        m_succeeded = true;
    }

private:
    enum class Kind { None, Savepoint, Transaction };

    static Kind kindFor(const Database &db, bool isBlock)
    {
        if (!db.inTransaction())
            return isBlock ? Kind::Transaction : Kind::None;
        if (!db.statementsUndoThemselves())
            return Kind::None;
        return isBlock || db.dialect().failureEndsTransaction() ? Kind::Savepoint : Kind::None;
    }

    Database &m_db;
    Kind m_kind;
    bool m_succeeded = false;
};

} // namespace

Query::Query(Database &db) : m_db(db) {}

Query::~Query() { close(); }

void Query::open()
{
    run(true);
    next();
}

void Query::exec() { run(false); }

void Query::translateAhead()
{
    m_db.ensureConnected();
    m_db.dialect().translate(text());
}

void Query::run(bool returnsRows)
{
    close();
    m_db.ensureConnected();
    const SqlDialect &dialect = m_db.dialect();
    const QList<EngineStatement> statements = dialect.translate(text());
    m_rowsAffected = 0;
    const BusyCursor busy;
    // A failed statement is freed after its scope rolled back, when the engine takes commands again.
    std::unique_ptr<QSqlQuery> cursor;
    QString cursorText;
    StatementScope scope(m_db, statements.size() > 1);
    for (const EngineStatement &statement : statements) {
        if (cursor)
            keepForNextRun(cursorText, std::move(cursor));
        cursor = preparedCursor(statement.text);
        cursorText = statement.text;
        bind(*cursor, {statement.parameters, statement.positional, statement.boundValues});
        if (!cursor->exec())
            throw engineError(*cursor);
        m_rowsAffected += std::max(0, cursor->numRowsAffected());
    }
    scope.succeed();
    if (!cursor)
        return;
    if (returnsRows) {
        for (const EngineColumn &column : dialect.columns(*cursor, statements.last().text))
            m_fields.append(Field(column.name, column.type, column.size));
        // A cursor whose rows fail to read is let go rather than kept for another run.
        readAllRows(*cursor);
        m_open = true;
        m_db.attachQuery(this);
    }
    keepForNextRun(cursorText, std::move(cursor));
}

void Query::readAllRows(QSqlQuery &cursor)
{
    m_db.dialect().readRows(cursor, m_rows);
    if (cursor.lastError().isValid())
        throw engineError(cursor);
}

std::unique_ptr<QSqlQuery> Query::preparedCursor(const QString &engineText)
{
    if (auto cursor = m_db.preparedCursors().take(engineText))
        return cursor;
    auto cursor = std::make_unique<QSqlQuery>(m_db.connection());
    cursor->setForwardOnly(m_db.dialect().readsRowsWhileOthersRun());
    cursor->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!cursor->prepare(engineText))
        throw engineError(*cursor);
    return cursor;
}

void Query::keepForNextRun(const QString &engineText, std::unique_ptr<QSqlQuery> cursor)
{
    if (m_db.dialect().letRowsGo(*cursor))
        m_db.preparedCursors().giveBack(engineText, std::move(cursor));
}

void Query::bind(QSqlQuery &cursor, const EngineStatementParameters &parameters) const
{
    const SqlDialect &dialect = m_db.dialect();
    for (const QString &name : parameters.names) {
        const QVariant value =
            parameters.boundValues.contains(name) ? parameters.boundValues.value(name) : dialect.toEngine(param(name));
        if (parameters.positional)
            cursor.addBindValue(value);
        else
            cursor.bindValue(u':' + name, value);
    }
}

void Query::next()
{
    if (!m_open)
        return;
    m_eof = ++m_row >= m_rows.rowCount();
    if (m_eof)
        return clearFieldValues();
    const QVariantList values = m_rows.row(m_row);
    const SqlDialect &dialect = m_db.dialect();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i].setValue(dialect.fromEngine(values.value(i), m_fields[i].type()));
}

RowStore Query::takeRows()
{
    m_eof = true;
    clearFieldValues();
    return std::exchange(m_rows, {});
}

void Query::clearFieldValues()
{
    for (Field &field : m_fields)
        field.setValue({});
}

void Query::close()
{
    if (m_open)
        m_db.detachQuery(this);
    m_fields.clear();
    m_rows = {};
    m_row = -1;
    m_open = false;
    m_eof = true;
}

Field *Query::findField(const QString &name)
{
    for (Field &field : m_fields)
        if (field.name().compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

Field &Query::field(const QString &name)
{
    Field *found = findField(name);
    if (!found)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *found;
}
