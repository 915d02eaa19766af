#include "Query.h"

#include "Database.h"
#include "DatabaseError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

DatabaseError engineError(const QSqlQuery &cursor)
{
    const QSqlError error = cursor.lastError();
    return DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

} // namespace

Query::Query(Database &db) : m_db(db) {}

Query::~Query()
{
    close();
}

void Query::setParam(const QString &name, const QVariant &value)
{
    for (auto &param : m_params) {
        if (param.first.compare(name, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    }
    m_params.append({name, value});
}

QVariant Query::param(const QString &name) const
{
    for (const auto &param : m_params)
        if (param.first.compare(name, Qt::CaseInsensitive) == 0)
            return param.second;
    return {};
}

void Query::open()
{
    run(true);
}

void Query::exec()
{
    run(false);
}

void Query::run(bool returnsRows)
{
    close();
    const SqlDialect &dialect = m_db.dialect();
    const QList<EngineStatement> statements = dialect.translate(text());
    m_rowsAffected = 0;
    for (const EngineStatement &statement : statements) {
        auto cursor = std::make_unique<QSqlQuery>(m_db.connection());
        cursor->setForwardOnly(true);
        cursor->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!cursor->prepare(statement.text))
            throw engineError(*cursor);
        for (const QString &name : statement.parameters) {
            const QVariant value = dialect.toEngine(param(name));
            if (statement.positional)
                cursor->addBindValue(value);
            else
                cursor->bindValue(u':' + name, value);
        }
        if (!cursor->exec())
            throw engineError(*cursor);
        m_rowsAffected += std::max(0, cursor->numRowsAffected());
        m_cursor = std::move(cursor);
    }
    if (!returnsRows || !m_cursor) {
        m_cursor.reset();
        return;
    }
    for (const EngineColumn &column : dialect.columns(*m_cursor, statements.last().text))
        m_fields.append(Field(column.name, column.type));
    m_open = true;
    m_db.attachQuery(this);
    next();
}

void Query::next()
{
    if (!m_open || !m_cursor)
        return;
    m_eof = !m_cursor->next();
    if (m_eof) {
        if (m_cursor->lastError().isValid())
            throw engineError(*m_cursor);
        for (Field &field : m_fields)
            field.setValue({});
        return;
    }
    readRow();
}

void Query::readRow()
{
    const SqlDialect &dialect = m_db.dialect();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i].setValue(dialect.fromEngine(m_cursor->value(i), m_fields[i].type()));
}

void Query::close()
{
    if (m_open)
        m_db.detachQuery(this);
    m_cursor.reset();
    m_fields.clear();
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
