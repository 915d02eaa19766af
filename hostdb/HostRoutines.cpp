/*
 * Offers the host's stored routines on two engines: as C++ callbacks registered on a SQLite
 * connection, and as the text of PostgreSQL functions. Routines that are one query come from a
 * table holding both dialects, and one callback serves them on the embedded side. The others share
 * a Session per connection, while their server twins keep the company and the failed accounting in
 * temporary sequences, which have to be created before those routines run. Accounting an item
 * fills that state, a later call writes it to the temporary list, and another clears it.
 */
#include "hostdb/HostRoutines.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/PostgresDialect.h"
#include "platform/db/SqliteDialect.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/Utf8Text.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QSqlDriver>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <memory>

namespace HostRoutines {
namespace {

// Routines whose whole behaviour is one query over the host's tables. Arguments bind as
// ?1, ?2, ...; the result is the first column of the first row, NULL without a row.
struct QueryRoutine
{
    const char *name;
    // Has to equal the number of ?n parameters in sql and of types in serverSignature, since
    // SQLite picks a function by name and argument count and the callback binds argc values.
    int arguments;
    const char *sql;
    // The same routine on a PostgreSQL server: its parameters and result, and its body
    // ($1, $2, ...).
    const char *serverSignature;
    // Has to give the same answer as sql in the server's terms: strpos for instr, a regular
    // expression for GLOB, the upper-cased SESSION_USER for ora_user().
    const char *serverSql;
};

// In MENSAGEM_ERRO, 'ORA-20001: Saldo' loses its first 11 characters (code, colon and blank), so
// substr from 12 gives 'Saldo'; a registered fragment wins over that, the lowest id first.
// CUSTO_MEDIO takes material, date and company in that order and answers the cost of the latest
// date not after the given one, or 0. SITUACAO_HISTORICO finds no row, and so answers NULL, for a
// table without history.
const QueryRoutine queryRoutines[] = {
    {"KELTA.SET_NLS_PARAMETERS", 0, "SELECT NULL", "() RETURNS text", "SELECT NULL::text"},
    {"KELTA.PKG_KELTA.GET_NO_INSERT", 0, "SELECT no_insert FROM kelta.usuario_banco WHERE username = ora_user()",
     "() RETURNS numeric", "SELECT no_insert FROM kelta.usuario_banco WHERE username = UPPER(SESSION_USER)"},
    {"KELTA.PKG_KELTA.GET_NO_UPDATE", 0, "SELECT no_update FROM kelta.usuario_banco WHERE username = ora_user()",
     "() RETURNS numeric", "SELECT no_update FROM kelta.usuario_banco WHERE username = UPPER(SESSION_USER)"},
    {"KELTA.PKG_KELTA.GET_NO_DELETE", 0, "SELECT no_delete FROM kelta.usuario_banco WHERE username = ora_user()",
     "() RETURNS numeric", "SELECT no_delete FROM kelta.usuario_banco WHERE username = UPPER(SESSION_USER)"},
    {"KELTA.PERMISSAO_EMPRESA", 1,
     "SELECT COUNT(*) FROM kelta.usuario_empresa WHERE username = ora_user() AND codigo_empresa = ?1",
     "(numeric) RETURNS bigint",
     "SELECT COUNT(*) FROM kelta.usuario_empresa WHERE username = UPPER(SESSION_USER) AND codigo_empresa = $1"},
    // The message registered for a fragment of the raw text; else an application error
    // without its ORA-20nnn code; else the raw text.
    {"KELTA.PKG_ERRO.MENSAGEM_ERRO", 1,
     "SELECT COALESCE((SELECT mensagem FROM kelta.mensagem_erro WHERE instr(?1, trecho) > 0"
     "                 ORDER BY id_mensagem_erro LIMIT 1),"
     "                CASE WHEN ?1 GLOB 'ORA-20[0-9][0-9][0-9]: *' THEN substr(?1, 12) ELSE ?1 END)",
     "(text) RETURNS text",
     "SELECT COALESCE((SELECT mensagem FROM kelta.mensagem_erro WHERE strpos($1, trecho) > 0"
     "                 ORDER BY id_mensagem_erro LIMIT 1),"
     "                CASE WHEN $1 ~ '^ORA-20[0-9]{3}: ' THEN substr($1, 12) ELSE $1 END)"},
    {"KELTA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1,
     "SELECT COUNT(*) > 0 FROM kelta_fis.conta_contabil WHERE codigo_conta_contabil_pai = ?1",
     "(numeric) RETURNS integer",
     "SELECT CAST(COUNT(*) > 0 AS integer) FROM kelta_fis.conta_contabil WHERE codigo_conta_contabil_pai = $1"},
    {"KELTA_MAT.CUSTO_MEDIO", 3,
     "SELECT IFNULL((SELECT custo_medio FROM kelta_mat.historico_custo_medio"
     "               WHERE codigo_material = ?1 AND codigo_empresa = ?3 AND data <= ?2"
     "               ORDER BY data DESC LIMIT 1), 0)",
     "(numeric, oracle.date, numeric) RETURNS numeric",
     "SELECT COALESCE((SELECT custo_medio FROM kelta_mat.historico_custo_medio"
     "                 WHERE codigo_material = $1 AND codigo_empresa = $3 AND data <= $2"
     "                 ORDER BY data DESC LIMIT 1), 0)"},
    {"KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP", 1,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM kelta_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = ?1)"
     "            THEN 'Iniciada' ELSE 'Não Iniciada' END",
     "(numeric) RETURNS text",
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM kelta_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = $1)"
     "            THEN 'Iniciada' ELSE 'Não Iniciada' END"},
    {"KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO", 1,
     "SELECT situacao FROM kelta_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = ?1"
     " ORDER BY data DESC, id_historico DESC LIMIT 1",
     "(numeric) RETURNS text",
     "SELECT situacao FROM kelta_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = $1"
     " ORDER BY data DESC, id_historico DESC LIMIT 1"},
    // Keeps a box's back reference to the requisition item that took it (the schema's
    // triggers call it: a trigger cannot write another schema's table itself).
    {"KELTA_PCP.PKG_LOTE_ENTRADA.MARCA_REQUISICAO", 2,
     "UPDATE kelta_pcp.lote_entrada SET id_requisicao_produto_item = ?2 WHERE id_lote_entrada = ?1",
     "(numeric, numeric) RETURNS void",
     "UPDATE kelta_pcp.lote_entrada SET id_requisicao_produto_item = $2 WHERE id_lote_entrada = $1"},
};

// The on-line accounting of one requisition item: the inconsistencies that keep it from
// being accounted (an accounted movement type needs an account known to the company).
const char *accountingInconsistencies =
    "SELECT r.codigo_empresa, ora_sysdate(), i.id_requisicao_produto_item, r.especie, r.documento,"
    "       'Requisição ' || r.id_requisicao_produto || ', item ' || i.id_requisicao_produto_item || ': ' ||"
    "       CASE WHEN i.codigo_empenho IS NULL THEN 'item sem conta contábil.'"
    "            ELSE 'conta ' || i.codigo_empenho || ' sem conta contábil na empresa ' || r.codigo_empresa || '.'"
    "       END"
    "  FROM kelta_ven.requisicao_produto_item i"
    "  JOIN kelta_ven.requisicao_produto r ON r.id_requisicao_produto = i.id_requisicao_produto"
    "  JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao"
    " WHERE i.id_requisicao_produto_item = ?1 AND t.contabilizar = 1"
    "   AND (i.codigo_empenho IS NULL OR NOT EXISTS (SELECT 1 FROM kelta_fis.conta_contabil cc"
    "        WHERE cc.conta = i.codigo_empenho AND cc.codigo_empresa = r.codigo_empresa))";

// The list is the session's own temporary table (session.sql).
const char *recordInconsistency =
    "INSERT INTO temp.inconsistencia_contabilizacao"
    " (id_inconsistencia_contabilizacao, codigo_empresa, data, chave, especie, documento, descricao_erro)"
    " VALUES (ora_nextval('kelta_fis.sq_inconsistencia_contabilizacao'), ?1, ?2, ?3, ?4, ?5, ?6)";

// Ties together the columns accountingInconsistencies selects, the length of a kept row and the
// parameters ?1 to ?6 of recordInconsistency. They share their order too, so a new column has to
// go into both queries at the same position.
constexpr int inconsistencyColumns = 6;

// The session state on a PostgreSQL server. Settings and temporary tables are undone by a
// rollback, which would lose the inconsistencies of the very insert that failed; a
// sequence's value is not, so the state lives in temporary sequences of the session (a
// value stands for NULL while the sequence is not "called"). The failed item is kept as the
// numbers its inconsistency is made of; its text is written when it is recorded, from the
// requisition's header, which the module stores before any item.
const char *const serverSessionState[] = {
    // Dates written as text read day first, as the session's NLS_DATE_FORMAT 'DD/MM/YYYY' has
    // them in Oracle; the server still writes them as ISO text, which Qt's driver reads.
    "SET DateStyle = 'ISO, DMY'",
    "CREATE TEMP SEQUENCE IF NOT EXISTS kelta_empresa MINVALUE 0",
    "CREATE TEMP SEQUENCE IF NOT EXISTS kelta_ctb_item MINVALUE 0",
    "CREATE TEMP SEQUENCE IF NOT EXISTS kelta_ctb_requisicao MINVALUE 0",
    "CREATE TEMP SEQUENCE IF NOT EXISTS kelta_ctb_conta MINVALUE 0",
    "CREATE TEMP SEQUENCE IF NOT EXISTS kelta_ctb_data MINVALUE 0",
};

// The third argument of setval sets is_called, the NULL flag: company 7 is stored as (7, true) and
// reads back 7, NULL is stored as (0, false) and reads back NULL, so a real 0 stays distinct. The
// time is kept as seconds of the local clock counted as if it were UTC and is turned back with AT
// TIME ZONE 'UTC', so the wall-clock time comes out unchanged in whatever zone the session has.
// Recording leaves the flag of kelta_ctb_item set; zera_inconsistencia clears it.
const char *const serverStatefulRoutines[] = {
    "CREATE FUNCTION kelta.pkg_kelta__set_empresa(empresa numeric) RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
    "  PERFORM setval('pg_temp.kelta_empresa', COALESCE(CAST(empresa AS bigint), 0), empresa IS NOT NULL);"
    " END $$",
    "CREATE FUNCTION kelta.pkg_kelta__get_empresa() RETURNS numeric LANGUAGE plpgsql AS $$ BEGIN"
    "  RETURN (SELECT CASE WHEN is_called THEN last_value END FROM pg_temp.kelta_empresa);"
    " END $$",
    // The same inconsistency as the embedded engine's accountingInconsistencies finds.
    "CREATE FUNCTION kelta_fis.pkg_contabilizacao__contabiliza_item_requisicao(item numeric) RETURNS integer"
    " LANGUAGE plpgsql AS $$ DECLARE failed record; BEGIN"
    "  SELECT i.id_requisicao_produto, i.codigo_empenho INTO failed"
    "    FROM kelta_ven.requisicao_produto_item i"
    "    JOIN kelta_ven.requisicao_produto r ON r.id_requisicao_produto = i.id_requisicao_produto"
    "    JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao"
    "   WHERE i.id_requisicao_produto_item = item AND t.contabilizar = 1"
    "     AND (i.codigo_empenho IS NULL OR NOT EXISTS (SELECT 1 FROM kelta_fis.conta_contabil cc"
    "          WHERE cc.conta = i.codigo_empenho AND cc.codigo_empresa = r.codigo_empresa));"
    "  IF NOT FOUND THEN RETURN 0; END IF;"
    "  PERFORM setval('pg_temp.kelta_ctb_item', CAST(item AS bigint), true);"
    "  PERFORM setval('pg_temp.kelta_ctb_requisicao', CAST(failed.id_requisicao_produto AS bigint), true);"
    "  PERFORM setval('pg_temp.kelta_ctb_conta', COALESCE(CAST(failed.codigo_empenho AS bigint), 0),"
    "                 failed.codigo_empenho IS NOT NULL);"
    "  PERFORM setval('pg_temp.kelta_ctb_data',"
    "                 CAST(extract(epoch FROM date_trunc('second', LOCALTIMESTAMP)) AS bigint), true);"
    "  RETURN 1;"
    " END $$",
    "CREATE FUNCTION kelta_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void"
    " LANGUAGE plpgsql AS $$ BEGIN"
    "  INSERT INTO pg_temp.inconsistencia_contabilizacao"
    "   (id_inconsistencia_contabilizacao, codigo_empresa, data, chave, especie, documento, descricao_erro)"
    "  SELECT nextval('kelta_fis.sq_inconsistencia_contabilizacao'), r.codigo_empresa,"
    "         CAST(to_timestamp(d.last_value) AT TIME ZONE 'UTC' AS oracle.date), i.last_value, r.especie,"
    "         r.documento,"
    "         'Requisição ' || r.id_requisicao_produto || ', item ' || i.last_value || ': ' ||"
    "         CASE WHEN NOT c.is_called THEN 'item sem conta contábil.'"
    "              ELSE 'conta ' || c.last_value || ' sem conta contábil na empresa ' || r.codigo_empresa || '.'"
    "         END"
    "    FROM pg_temp.kelta_ctb_item i, pg_temp.kelta_ctb_conta c, pg_temp.kelta_ctb_data d,"
    "         pg_temp.kelta_ctb_requisicao q"
    "    JOIN kelta_ven.requisicao_produto r ON r.id_requisicao_produto = q.last_value"
    "   WHERE i.is_called;"
    " END $$",
    "CREATE FUNCTION kelta_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void"
    " LANGUAGE plpgsql AS $$ BEGIN PERFORM setval('pg_temp.kelta_ctb_item', 0, false); END $$",
    // PBKDF2-SHA256 on pgcrypto's HMAC, to the stored form of passwordHash (about a second
    // for 600,000 rounds). It runs as its owner, so the hashes need not be readable by the
    // clerks who enable the role.
    "CREATE FUNCTION kelta.set_role(papel text, senha text) RETURNS void LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
    " DECLARE stored record; parts text[]; round bytea; derived bit(256); BEGIN"
    "  SELECT salt, senha_hash INTO stored FROM kelta.role_senha WHERE role = upper(papel);"
    "  IF NOT FOUND THEN"
    "   RAISE EXCEPTION USING MESSAGE = format('ORA-01924: role ''%s'' not granted or does not exist', upper(papel));"
    "  END IF;"
    "  parts := string_to_array(stored.senha_hash, '$');"
    "  IF cardinality(parts) = 3 AND parts[1] = 'pbkdf2-sha256' AND parts[2] ~ '^[1-9][0-9]{0,8}$'"
    "     AND parts[3] ~ '^[0-9a-f]{64}$' THEN"
    "   round := kelta.hmac(convert_to(stored.salt, 'UTF8') || '\\x00000001'::bytea, convert_to(senha, 'UTF8'),"
    "                       'sha256');"
    "   derived := CAST('x' || encode(round, 'hex') AS bit(256));"
    "   FOR i IN 2..CAST(parts[2] AS integer) LOOP"
    "    round := kelta.hmac(round, convert_to(senha, 'UTF8'), 'sha256');"
    "    derived := derived # CAST('x' || encode(round, 'hex') AS bit(256));"
    "   END LOOP;"
    "   IF derived = CAST('x' || parts[3] AS bit(256)) THEN RETURN; END IF;"
    "  END IF;"
    "  RAISE EXCEPTION USING MESSAGE = format('ORA-01979: missing or invalid password for role ''%s''', upper(papel));"
    " END $$",
};

// One per connection, created by installOn and shared by the callbacks registered with
// defineStateful. It lives in the program's memory, outside the database, which is why undoing a
// transaction leaves it as it was.
struct Session
{
    QVariant company;
    // Rows of the last failed accounting, kept until recorded or reset.
    QList<QVariantList> inconsistencies;
};
using SessionHandle = std::shared_ptr<Session>;

// The user data points to a shared handle, hence the two dereferences. This holds for functions
// registered by defineStateful; a query routine carries a QueryRoutine there instead.
Session &sessionOf(sqlite3_context *context) { return **static_cast<SessionHandle *>(sqlite3_user_data(context)); }

void fail(sqlite3_context *context, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

void runQueryRoutine(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const auto *routine = static_cast<const QueryRoutine *>(sqlite3_user_data(context));
    SqliteStatement statement(sqlite3_context_db_handle(context), routine->sql, SqliteStatement::Lifetime::Connection);
    if (!statement.ok()) {
        fail(context, statement.error());
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(statement.handle(), i + 1, argv[i]);
    // One step is enough, as the result is the first row. An UPDATE such as MARCA_REQUISICAO
    // changes its rows within this step and ends with SQLITE_DONE, so it answers NULL like a query
    // without rows.
    const int step = sqlite3_step(statement.handle());
    if (step == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(statement.handle(), 0));
    else if (step == SQLITE_DONE)
        sqlite3_result_null(context);
    else
        fail(context, statement.error());
}

// Keeps the company as a double, so 3 comes back as 3.0, which SQLite compares equal to the
// integer 3. NULL means that no company is chosen.
void setCompany(sqlite3_context *context, int, sqlite3_value **argv)
{
    sessionOf(context).company =
        sqlite3_value_type(argv[0]) == SQLITE_NULL ? QVariant() : QVariant(sqlite3_value_double(argv[0]));
    sqlite3_result_null(context);
}

void currentCompany(sqlite3_context *context, int, sqlite3_value **)
{
    const QVariant &company = sessionOf(context).company;
    if (company.isNull())
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, company.toDouble());
}

// Reads a column into a null, a double or a QString, the three shapes bindValue writes back.
// Integers become doubles too, so whole numbers stay exact up to 2 to the power 53.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default: {
        // The length is asked after the text, as the engine requires.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return utf8Text(QByteArrayView(text, sqlite3_column_bytes(statement, column)));
    }
    }
}

void bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(statement, index, value.toDouble());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone at the end of this
        // block, before the statement is stepped.
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

// Returns 1 (and keeps the inconsistencies for GRAVA_INCONSISTENCIA) when the item cannot
// be accounted, 0 when it can; the schema's trigger turns 1 into a CTB_ONLINE error.
void accountItem(sqlite3_context *context, int, sqlite3_value **argv)
{
    // The query gives a row when the movement type has contabilizar = 1 and the item has no
    // account, or one unknown to the requisition's company. An item of a type that is not
    // accounted gives no row, and the routine answers 0.
    SqliteStatement statement(sqlite3_context_db_handle(context), accountingInconsistencies,
                              SqliteStatement::Lifetime::Connection);
    if (!statement.ok()) {
        fail(context, statement.error());
        return;
    }
    sqlite3_bind_value(statement.handle(), 1, argv[0]);
    QList<QVariantList> found;
    while (sqlite3_step(statement.handle()) == SQLITE_ROW) {
        QVariantList row;
        for (int column = 0; column < inconsistencyColumns; ++column)
            row.append(columnValue(statement.handle(), column));
        found.append(row);
    }
    // A later item that passes leaves the list of an earlier failure alone, so it can still be
    // recorded; the next failure replaces the list instead of adding to it.
    if (!found.isEmpty())
        sessionOf(context).inconsistencies = found;
    sqlite3_result_int(context, found.isEmpty() ? 0 : 1);
}

// Writes the kept rows to the temporary list, each with an id drawn from the sequence at this
// moment. It works after the failed insert has been rolled back, as the rows are in memory. An
// empty list writes nothing, and the kept rows stay until resetInconsistencies or the next
// failure.
void recordInconsistencies(sqlite3_context *context, int, sqlite3_value **)
{
    SqliteStatement statement(sqlite3_context_db_handle(context), recordInconsistency);
    if (!statement.ok()) {
        fail(context, statement.error());
        return;
    }
    for (const QVariantList &row : sessionOf(context).inconsistencies) {
        for (int column = 0; column < inconsistencyColumns; ++column)
            bindValue(statement.handle(), column + 1, row[column]);
        if (sqlite3_step(statement.handle()) != SQLITE_DONE) {
            fail(context, statement.error());
            return;
        }
        // A statement has to be reset before it is bound again; without this SQLite would refuse
        // the bindings of the second row.
        sqlite3_reset(statement.handle());
    }
    sqlite3_result_null(context);
}

void resetInconsistencies(sqlite3_context *context, int, sqlite3_value **)
{
    sessionOf(context).inconsistencies.clear();
    sqlite3_result_null(context);
}

QString text(sqlite3_value *value)
{
    // The text is asked for before its size, because asking may convert the value: the number 1234
    // becomes four bytes of text, and the size has to be theirs.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return utf8Text(QByteArrayView(text, sqlite3_value_bytes(value)));
}

// SET ROLE role IDENTIFIED BY password: fails unless the password matches the stored hash.
void setRole(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Roles are looked up in upper case, so kelta_user finds KELTA_USER, and the table has to hold
    // them in upper case. The password is used exactly as given.
    const QString role = text(argv[0]).toUpper();
    SqliteStatement statement(sqlite3_context_db_handle(context),
                              "SELECT salt, senha_hash FROM kelta.role_senha WHERE role = ?1");
    if (!statement.ok()) {
        fail(context, statement.error());
        return;
    }
    statement.bindText(1, role);
    if (statement.step() != SQLITE_ROW) {
        fail(context, QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));
        return;
    }
    const QString salt = columnValue(statement.handle(), 0).toString();
    const QString stored = columnValue(statement.handle(), 1).toString();
    if (!passwordMatches(salt, text(argv[1]), stored)) {
        fail(context, QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
        return;
    }
    sqlite3_result_null(context);
}

using Callback = void (*)(sqlite3_context *, int, sqlite3_value **);

// Gives each function a heap-allocated handle of its own on the same Session. The deleter is
// registered with it, so a handle goes with its function and the Session with its last handle. A
// pointer to installOn's local handle would dangle once installOn returns.
void defineStateful(sqlite3 *engine, const QString &name, int arguments, Callback callback,
                    const SessionHandle &session)
{
    defineSqliteFunction(engine, name, arguments, SQLITE_UTF8, new SessionHandle(session), callback,
                         [](void *handle) { delete static_cast<SessionHandle *>(handle); });
}

// KELTA.PKG_KELTA.GET_EMPRESA splits into three parts, and a routine outside a package, such as
// KELTA_MAT.CUSTO_MEDIO, into two. The dialect joins them, so the name agrees with the one it
// gives the module's SQL.
QString functionName(const char *routine)
{
    return SqliteDialect::routineFunctionName(QString::fromLatin1(routine).split(u'.'));
}

} // namespace

namespace {

const QString derivation = QStringLiteral("pbkdf2-sha256");
// 32 bytes are 64 hex digits, the length the server's check of a stored hash demands, and 256
// bits, the width of its derived value.
constexpr int derivedKeyBytes = 32;

// PBKDF2 with HMAC-SHA256 (RFC 8018), written on Qt's core library: Qt's own derivation lives
// in its network library, which would load the network and Kerberos libraries into every
// program that opens the database.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyBytes)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // Blocks are numbered from 1 and give 32 bytes each, so the 32 bytes asked for here take one
    // pass. 40 bytes would take two, and left() would cut the 64 bytes made to 40.
    for (quint32 block = 1; key.size() < keyBytes; ++block) {
        QByteArray blockNumber(4, Qt::Uninitialized);
        qToBigEndian(block, blockNumber.data());
        mac.reset();
        mac.addData(salt);
        mac.addData(blockNumber);
        QByteArray round = mac.result();
        // The first round is already the starting value of the block, so the loop counts from 1:
        // with 600000 iterations it runs 599999 times.
        QByteArray blockKey = round;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            // Each round hashes the one before it, and its result is folded into the block by XOR;
            // the server routine does the same with its # operator.
            mac.addData(round);
            round = mac.result();
            for (qsizetype b = 0; b < blockKey.size(); ++b)
                blockKey[b] = char(blockKey[b] ^ round[b]);
        }
        key += blockKey;
    }
    return key.left(keyBytes);
}

// Salt and password are taken as UTF-8, as convert_to does on the server, so an accented password
// gives the same key on both engines. The salt is not part of the text and has to be stored beside
// it.
QString derive(const QString &salt, const QString &password, int iterations)
{
    const QByteArray key = pbkdf2Sha256(password.toUtf8(), salt.toUtf8(), iterations, derivedKeyBytes);
    return QStringLiteral("%1$%2$%3").arg(derivation).arg(iterations).arg(QString::fromLatin1(key.toHex()));
}

} // namespace

QString passwordHash(const QString &salt, const QString &password)
{
    return derive(salt, password, passwordIterations);
}

// Derives the key again with the stored count and compares the whole text, not the key alone. The
// text has to be in the form derive writes: a count of 0600000 is read as 600000, written back
// without its zero, and does not match.
bool passwordMatches(const QString &salt, const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    bool isNumber = false;
    const int iterations = parts.value(1).toInt(&isNumber);
    // With a field missing, value(1) above gives an empty string, which toInt reports as no
    // number, so an empty or cut text ends here. A count of 0 is refused because pbkdf2Sha256 does
    // its first round whatever the count.
    if (parts.size() != 3 || parts.first() != derivation || !isNumber || iterations <= 0)
        return false;
    return derive(salt, password, iterations) == stored;
}

// The one-query routines come first. PostgreSQL checks the body of an SQL function when it is
// created, so their tables have to exist by then. PL/pgSQL bodies look up their tables and
// temporary sequences when they run, so each session can create its sequences later.
QStringList serverDefinitions()
{
    QStringList statements;
    for (const QueryRoutine &routine : queryRoutines)
        statements.append(QStringLiteral("CREATE FUNCTION %1%2 LANGUAGE sql AS $$ %3 $$")
                              .arg(PostgresDialect::routineFunctionName(QString::fromLatin1(routine.name).split(u'.')),
                                   QString::fromUtf8(routine.serverSignature), QString::fromUtf8(routine.serverSql)));
    for (const char *statement : serverStatefulRoutines)
        statements.append(QString::fromUtf8(statement));
    return statements;
}

QStringList serverSessionStatements()
{
    QStringList statements;
    for (const char *statement : serverSessionState)
        statements.append(QString::fromUtf8(statement));
    return statements;
}

void installOn(const QSqlDatabase &db)
{
    sqlite3 *engine = sqliteEngineOf(db);
    // The loop needs a reference, not a copy: the address of the table's own entry is registered
    // as user data and used on later calls. runQueryRoutine reads it as const again.
    for (const QueryRoutine &routine : queryRoutines)
        defineSqliteFunction(engine, functionName(routine.name), routine.arguments, SQLITE_UTF8,
                             const_cast<QueryRoutine *>(&routine), runQueryRoutine);
    const auto session = std::make_shared<Session>();
    defineStateful(engine, functionName("KELTA.PKG_KELTA.SET_EMPRESA"), 1, setCompany, session);
    defineStateful(engine, functionName("KELTA.PKG_KELTA.GET_EMPRESA"), 0, currentCompany, session);
    defineStateful(engine, functionName("KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"), 0,
                   recordInconsistencies, session);
    defineStateful(engine, functionName("KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), 0,
                   resetInconsistencies, session);
    defineStateful(engine, functionName("KELTA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ITEM_REQUISICAO"), 1, accountItem,
                   session);
    defineStateful(engine, QStringLiteral("set_role"), 2, setRole, session);
}

} // namespace HostRoutines
