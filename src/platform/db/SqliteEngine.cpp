#include "platform/db/SqliteEngine.h"

#include "platform/db/DatabaseError.h"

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

SqliteStatement::SqliteStatement(sqlite3 *engine, const char *sql) : m_engine(engine)
{
    if (sqlite3_prepare_v2(engine, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_statement); }

QString SqliteStatement::error() const { return QString::fromUtf8(sqlite3_errmsg(m_engine)); }

void SqliteStatement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::step() { return sqlite3_step(m_statement); }
