/*
 * Runs SQL on a PostgreSQL server through libpq and gives back either a count of what was read or
 * the rows themselves. Plain text goes through query(), which turns a failed statement into an
 * exception and leaves its callers to clear the result. Items are stored through Writer, which
 * prepares three statements on the same connection and runs them in turn for an item; storeItems()
 * opens and ends the transaction around them through execute().
 */
#include "BareServer.h"

#include <array>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

// A result, cleared when it goes out of scope.
struct Cleared
{
    PGresult *result;
    // The object owns the result, so it must not be copied: both copies would clear it. PQclear
    // takes null.
    ~Cleared() { PQclear(result); }
    operator PGresult *() const { return result; }
};

// Values of a statement's parameters as the text the server reads.
template <std::size_t N>
struct TextParameters
{
    std::array<QByteArray, N> text;
    std::array<const char *, N> values{};
    const char *const *pointers()
    {
        // The pointers are taken at the call, from this object's own byte arrays, and hold while
        // it lives unchanged. An empty text still gives a pointer, so no value goes out as NULL.
        for (std::size_t i = 0; i < N; ++i)
            values[i] = text[i].constData();
        return values.data();
    }
};

// The server's numeric types, by their fixed OIDs.
constexpr Oid int8 = 20;
constexpr Oid int2 = 21;
constexpr Oid int4 = 23;
constexpr Oid float4 = 700;
constexpr Oid float8 = 701;
constexpr Oid numeric = 1700;

// The server sends every value as text; its type says whether it is a number.
bool isNumber(Oid type)
{
    return type == int8 || type == int2 || type == int4 || type == float4 || type == float8 || type == numeric;
}

} // namespace

BareServer::BareServer(const QString &conninfo, Access access)
{
    m_server = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_server) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to the server: ") + PQerrorMessage(m_server));
    // The setting lasts for the session and keeps ordinary triggers from firing, foreign key
    // checks among them.
    if (access == Access::Write)
        execute(QStringLiteral("SET session_replication_role = replica"));
}

BareServer::~BareServer() { PQfinish(m_server); }

PGresult *BareServer::query(const QString &sql)
{
    PGresult *result = PQexec(m_server, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // A SELECT ends in the first status, a BEGIN or SET in the second.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The message belongs to the result, so it is copied before the clear.
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(error);
    }
    return result;
}

void BareServer::prepare(const char *name, const QString &sql, const QList<unsigned> &types)
{
    const Cleared result{PQprepare(m_server, name, sql.toUtf8().constData(), int(types.size()),
                                   types.isEmpty() ? nullptr : types.data())};
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQresultErrorMessage(result));
}

BareConnection::Result BareServer::run(const QString &sql)
{
    const Cleared result{query(sql)};
    Result read;
    read.rows = PQntuples(result);
    for (int column = 0; column < PQnfields(result); ++column) {
        const bool number = isNumber(PQftype(result, column));
        // NULL adds no bytes, though its row counts: a row of int4 7, text 'KG' and NULL makes 8 +
        // 2 = 10.
        for (int row = 0; row < read.rows; ++row)
            if (!PQgetisnull(result, row, column))
                read.bytes += number ? 8 : PQgetlength(result, row, column);
    }
    return read;
}

BareConnection::Rows BareServer::read(const QString &sql)
{
    const Cleared result{query(sql)};
    Rows rows;
    const int columns = PQnfields(result);
    for (int column = 0; column < columns; ++column)
        rows.columns.append(QString::fromUtf8(PQfname(result, column)));
    for (int row = 0; row < PQntuples(result); ++row) {
        QVariantList values;
        for (int column = 0; column < columns; ++column) {
            // libpq gives an empty string for NULL as well, so the null test below is what tells
            // the two apart.
            const QString text = QString::fromUtf8(PQgetvalue(result, row, column));
            if (PQgetisnull(result, row, column))
                values.append(QVariant());
            else if (isNumber(PQftype(result, column)))
                values.append(text.toDouble());
            else
                values.append(text);
        }
        rows.values.append(values);
    }
    return rows;
}

void BareServer::execute(const QString &sql) { PQclear(query(sql)); }

class BareServer::Writer : public ItemWriter
{
public:
    // The statements are prepared for the items of one transaction, as on the embedded engine.
    explicit Writer(BareServer &server) : m_server(server)
    {
        m_server.prepare("next_item", BareStatements::nextItemIdOnServer());
        // The weight and the unit price are multiplied: the server must know they are numbers.
        m_server.prepare("item", BareStatements::withServerParameters(BareStatements::itemInsert()),
                         {int8, int8, int8, int8, numeric, numeric, numeric});
        m_server.prepare("taken", BareStatements::withServerParameters(BareStatements::boxTaken()));
    }
    // storeItems() has ended the transaction by now, so the server takes this command even after a
    // failed item. It frees the statement names for the next writer.
    ~Writer() override { PQclear(PQexec(m_server.m_server, "DEALLOCATE ALL")); }

    void write(const Item &item) override
    {
        const Cleared next{run("next_item", 0, nullptr, PGRES_TUPLES_OK)};
        // The id stays text, since it goes straight back as a parameter of both statements below.
        const QByteArray id = PQgetvalue(next, 0, 0);
        // Seventeen significant digits bring a double back unchanged; 12.5 still goes out as
        // "12.5".
        TextParameters<7> values{{id, QByteArray::number(item.requisition), QByteArray::number(item.box),
                                  QByteArray::number(item.product), QByteArray::number(item.weight, 'g', 17),
                                  QByteArray::number(item.quantity, 'g', 17),
                                  QByteArray::number(item.unitPrice, 'g', 17)}};
        PQclear(run("item", 7, values.pointers(), PGRES_COMMAND_OK));
        TextParameters<2> taken{{id, QByteArray::number(item.box)}};
        PQclear(run("taken", 2, taken.pointers(), PGRES_COMMAND_OK));
    }

private:
    PGresult *run(const char *name, int count, const char *const *values, ExecStatusType expected)
    {
        // Without lengths or formats the values are read as zero-terminated text, and the final 0
        // asks for text back.
        PGresult *result = PQexecPrepared(m_server.m_server, name, count, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) != expected) {
            const std::string error = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(error);
        }
        return result;
    }

    BareServer &m_server;
};

std::unique_ptr<BareConnection::ItemWriter> BareServer::itemWriter() { return std::make_unique<Writer>(*this); }
