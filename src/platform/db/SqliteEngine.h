#pragma once

#include <QString>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

// The embedded engine under a Qt connection, for what Qt's driver does not offer: functions
// of our own, pragmas, statements run from inside a function.

// Throws DatabaseError when the connection is not an open embedded one.
sqlite3 *sqliteEngineOf(const QSqlDatabase &db);

using SqliteFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

// Registers a function on the engine; throws DatabaseError naming it when the engine refuses
// (the engine then releases `userData` through `destroy` itself).
void defineSqliteFunction(sqlite3 *engine, const QString &name, int arguments, int flags, void *userData,
                          SqliteFunction function, void (*destroy)(void *) = nullptr);

// A statement prepared on the engine, finalised when it goes out of scope:
//
//   SqliteStatement statement(engine, "SELECT 1 FROM t WHERE name = ?1");
//   if (!statement.ok()) ...statement.error()...;
//   statement.bindText(1, name);
//   const bool found = statement.step() == SQLITE_ROW;
//
// A function the engine calls for every row of a statement (a sequence's next value, a rule's
// routine) keeps its statement instead: prepared once per connection, reset and kept when it
// goes out of scope, finalised when the connection closes. Preparing it anew for each row was
// most of the time of storing a pallet or a batch. While the kept statement is in use (a
// function calling itself through its statement), a private one is prepared.
class SqliteStatement
{
public:
    enum class Lifetime { ThisScope, Connection };

    SqliteStatement(sqlite3 *engine, const char *sql, Lifetime lifetime = Lifetime::ThisScope);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool ok() const { return m_statement != nullptr; }
    sqlite3_stmt *handle() const { return m_statement; }
    QString error() const;
    void bindText(int index, const QString &text);
    // The engine's result code: SQLITE_ROW, SQLITE_DONE or an error.
    int step();

private:
    sqlite3 *m_engine;
    sqlite3_stmt *m_statement = nullptr;
    bool m_kept = false;
};
