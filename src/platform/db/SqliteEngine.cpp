#include "platform/db/SqliteEngine.h"

#include "platform/db/DatabaseError.h"

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *sqliteEngineOf(const QSqlDatabase &db)
{
    const QVariant handle = db.isValid() ? db.driver()->handle() : QVariant();
    sqlite3 *engine = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.constData())
        : nullptr;
    if (!engine)
        throw DatabaseError(QStringLiteral("The embedded database connection is not open."));
    return engine;
}

void defineSqliteFunction(sqlite3 *engine, const QString &name, int arguments, int flags, void *userData,
                          SqliteFunction function, void (*destroy)(void *))
{
    const QByteArray utf8 = name.toUtf8();
    if (sqlite3_create_function_v2(engine, utf8.constData(), arguments, flags, userData, function, nullptr, nullptr,
                                   destroy)
        != SQLITE_OK)
        throw DatabaseError(QStringLiteral("The embedded engine refused the function %1: %2")
                                .arg(name, QString::fromUtf8(sqlite3_errmsg(engine))));
}

namespace {

// The kept statements of each open connection, by their text.
using KeptStatements = QHash<QByteArray, sqlite3_stmt *>;
QMutex keptLock;
QHash<sqlite3 *, KeptStatements> keptByConnection;

// The engine tells of a closing connection before it checks for statements still prepared,
// so this is the moment to finalise the kept ones: otherwise the connection could not close.
int finalizeKept(unsigned event, void *, void *engine, void *)
{
    if (event != SQLITE_TRACE_CLOSE)
        return 0;
    const QMutexLocker locker(&keptLock);
    for (sqlite3_stmt *statement : keptByConnection.take(static_cast<sqlite3 *>(engine)))
        sqlite3_finalize(statement);
    return 0;
}

sqlite3_stmt *prepare(sqlite3 *engine, const char *sql, unsigned flags)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(engine, sql, -1, flags, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// The connection's kept statement for `sql`, prepared on first use; nullptr while it is in use.
sqlite3_stmt *keptStatement(sqlite3 *engine, const char *sql)
{
    const QByteArray text(sql);
    {
        const QMutexLocker locker(&keptLock);
        const KeptStatements kept = keptByConnection.value(engine);
        if (const auto found = kept.constFind(text); found != kept.cend())
            return sqlite3_stmt_busy(*found) ? nullptr : *found;
    }
    // Prepared outside the lock: a connection closing on another thread holds its own lock
    // while it waits for this one.
    sqlite3_stmt *statement = prepare(engine, sql, SQLITE_PREPARE_PERSISTENT);
    if (!statement)
        return nullptr;
    const QMutexLocker locker(&keptLock);
    KeptStatements &kept = keptByConnection[engine];
    if (kept.isEmpty())
        sqlite3_trace_v2(engine, SQLITE_TRACE_CLOSE, finalizeKept, nullptr);
    kept.insert(text, statement);
    return statement;
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *engine, const char *sql, Lifetime lifetime) : m_engine(engine)
{
    if (lifetime == Lifetime::Connection) {
        m_statement = keptStatement(engine, sql);
        m_kept = m_statement != nullptr;
    }
    if (!m_statement)
        m_statement = prepare(engine, sql, 0);
}

SqliteStatement::~SqliteStatement()
{
    if (!m_kept) {
        sqlite3_finalize(m_statement);
        return;
    }
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

QString SqliteStatement::error() const { return QString::fromUtf8(sqlite3_errmsg(m_engine)); }

void SqliteStatement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::step() { return sqlite3_step(m_statement); }
