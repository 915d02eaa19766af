#pragma once

#include "BareStatements.h"

#include <QList>

// The server's own client library (libpq) on a database of a PostgreSQL server: the bare
// side of the actions on the server. Writing, it turns the host's rules off for its session
// (which takes a superuser), as the embedded engine's bare connection does.
class BareServer : public BareConnection
{
public:
    // `conninfo` as libpq takes it ("host=/socket/folder dbname=bench user=operador").
    explicit BareServer(const QString &conninfo, Access access = Access::Read);
    ~BareServer() override;
    BareServer(const BareServer &) = delete;
    BareServer &operator=(const BareServer &) = delete;

    Result run(const QString &sql) override;
    Rows read(const QString &sql) override;
    void execute(const QString &sql) override;

private:
    class Writer;
    std::unique_ptr<ItemWriter> itemWriter() override;

    // The result of `sql` (text, no parameters), which must have succeeded.
    struct pg_result *query(const QString &sql);
    // Prepares `sql` (parameters $1...) under `name` for this connection, with the types of
    // its parameters when the server cannot tell them from the statement.
    void prepare(const char *name, const QString &sql, const QList<unsigned> &types = {});

    struct pg_conn *m_server = nullptr;
};
