/*
 * Builds the SQL of the timed actions and runs SQL on SQLite through its C API. Builders such as
 * list() and items() write their numbers into the text, while itemInsert() and boxTaken() keep
 * numbered parameters for a writer to bind. BareEngine opens main.db, attaches the schema files
 * that the statements name, and reads through forEachRow(), which run() and read() share.
 * storeItems() serves both engines: it opens a transaction, passes the boxes one by one to the
 * engine's own writer, then commits or rolls back.
 */
#include "BareStatements.h"

#include "platform/db/DayNumber.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Each name is both a file and the schema it is attached as: kelta_ven.db becomes kelta_ven, so a
// table written as kelta_ven.produto is found on either engine. SQLite attaches at most ten
// databases by default; these are seven.
const QStringList schemas{QStringLiteral("kelta"),     QStringLiteral("kelta_fis"), QStringLiteral("kelta_ger"),
                          QStringLiteral("kelta_mat"), QStringLiteral("kelta_pcp"), QStringLiteral("kelta_rh"),
                          QStringLiteral("kelta_ven")};

// A prepared statement, finalized when it goes out of scope.
struct Finalized
{
    sqlite3_stmt *statement;
    // SQLite will not close a connection that still has statements, so this has to run before the
    // engine is closed. Null is accepted.
    ~Finalized() { sqlite3_finalize(statement); }
    operator sqlite3_stmt *() const { return statement; }
};

} // namespace

QString BareStatements::attachSchemas(const QString &folder)
{
    QString sql;
    // One ATTACH per line, each with its own semicolon, so the whole text can go to sqlite3_exec
    // or stand in front of a query given to the command-line client.
    for (const QString &schema : schemas)
        sql +=
            QStringLiteral("ATTACH '%1' AS %2;\n").arg(QDir(folder).filePath(schema + QStringLiteral(".db")), schema);
    return sql;
}

namespace {

QString moment(double dayNumber, BareStatements::Dates dates)
{
    // The shortest digits that read back as the same double, so the bound in the text equals the
    // number given: 45000.5 is written as 45000.5.
    if (dates == BareStatements::Dates::DayNumbers)
        return QString::number(dayNumber, 'g', QLocale::FloatingPointShortest);
    // A doubled quote in a Qt date format stands for one quote character, so the text comes out
    // already quoted as an SQL literal.
    return DayNumber::toDateTime(dayNumber).toString(QStringLiteral("''yyyy-MM-dd HH:mm:ss''"));
}

} // namespace

QString BareStatements::list(int company, double today, int days, Dates dates)
{
    // The left joins keep a requisition that has no matching almoxarifado or tabela_pcp row. The
    // parentheses around the two situacao tests matter: AND binds tighter than OR, so without them
    // the company and date conditions would not hold for both.
    QString sql =
        QStringLiteral(
            "SELECT r.id_requisicao_produto, r.data_movimento, r.codigo_almoxarifado, r.documento,\n"
            "       r.observacao, r.codigo_tipo_movimentacao, r.especie, r.codigo_empresa, t.descricao, a.nome,\n"
            "       r.data_aprovacao, r.usuario_aprovacao, r.justificativa_reprovacao, t.necessita_aprovacao,\n"
            "       r.id_tabela_pcp, tp.descricao descricao_op, t.sobra_producao, t.conta_sobra,\n"
            "       t.obj_custo_sobra, t.requer_objeto_custo, r.situacao\n"
            "  FROM kelta_ven.requisicao_produto r\n"
            "  JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao\n"
            "  LEFT JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado\n"
            "  LEFT JOIN kelta_pcp.tabela_pcp tp ON r.id_tabela_pcp = tp.id_tabela_pcp\n"
            " WHERE r.codigo_empresa = %1\n"
            "   AND (r.situacao = 'F' OR r.situacao = 'A')")
            .arg(company);
    // BETWEEN takes in both ends: with today 45000 and days 30 the range is 44970 to 45000. Zero
    // or a negative number of days adds no condition.
    if (days > 0)
        sql += QStringLiteral("\n   AND r.data_movimento BETWEEN %1 AND %2")
                   .arg(moment(today - days, dates), moment(today, dates));
    return sql;
}

QStringList BareStatements::listedNumbers(const QString &list)
{
    // To be run in this order on one connection. The temporary table lives as long as the session,
    // so a second run finds it there, and the DELETE keeps the earlier numbers from piling up
    // under key 3. The list becomes a subquery, so its text must not end in a semicolon.
    return {
        QStringLiteral("BEGIN"),
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS clausula_in (chave NUMERIC NOT NULL, numero NUMERIC)"),
        QStringLiteral("DELETE FROM clausula_in WHERE chave = 3"),
        QStringLiteral("INSERT INTO clausula_in (chave, numero) SELECT 3, id_requisicao_produto FROM (%1) l").arg(list),
        QStringLiteral("COMMIT")};
}

QString BareStatements::items(int requisition)
{
    // An item is left out when its requisition, product, warehouse or movement type is not found,
    // since those are inner joins. The cost object, empenho and lot are left joins and give NULL
    // instead. The type's classificacao must also be S or R, so a requisition of another type
    // gives no rows even if it has items.
    return QStringLiteral(
               "SELECT r.id_requisicao_produto, r.data_movimento,\n"
               "       r.codigo_almoxarifado || ' - ' || a.nome almoxarifado, r.codigo_almoxarifado, r.documento,\n"
               "       r.codigo_tipo_movimentacao || ' - ' || t.descricao movimentacao, t.especie_relacionada,\n"
               "       r.observacao, CAST(l.numero_caixa AS VARCHAR(100)) numero_caixa,\n"
               "       i.id_lote_entrada, i.id_requisicao_produto_item, i.sequencial_produto, i.codigo_objeto_custo,\n"
               "       i.peso, i.quantidade, upper(trim(i.codigo_unidade_digitada)) codigo_unidade_digitada,\n"
               "       i.valor_unitario, i.usuario, i.valor_total, i.codigo_empenho, i.origem,\n"
               "       p.codigo_produto produto, p.descricao, o.descricao descricao_objeto,\n"
               "       r.data_aprovacao, r.usuario_aprovacao, em.descricao descricao_empenho, 0 marcado, "
               "i.nome_terminal\n"
               "  FROM kelta_ven.requisicao_produto_item i\n"
               "  JOIN kelta_ven.requisicao_produto r ON r.id_requisicao_produto = i.id_requisicao_produto\n"
               "  JOIN kelta_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
               "  JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado\n"
               "  JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao\n"
               "  LEFT JOIN kelta_ger.objeto_custo o ON o.codigo_objeto_custo = i.codigo_objeto_custo\n"
               "  LEFT JOIN kelta_ger.empenho em ON em.codigo_empenho = i.codigo_empenho\n"
               "  LEFT JOIN kelta_pcp.lote_entrada l ON l.id_lote_entrada = i.id_lote_entrada\n"
               " WHERE i.id_requisicao_produto = %1\n"
               "   AND (t.classificacao = 'S' or t.classificacao = 'R')")
        .arg(requisition);
}

QStringList BareStatements::detail(int requisition)
{
    // config_kelta is joined without a condition linking it to the type, so its row acts as a
    // switch. With utiliza_wf_producao 0 the type is returned whatever its necessita_aprovacao;
    // with 1 it is returned only if necessita_aprovacao is 1. A type with 0 there therefore gives
    // no row while the switch is 1.
    return {items(requisition),
            QStringLiteral("SELECT t.* FROM kelta_mat.tipo_movimentacao t, kelta.config_kelta c\n"
                           " WHERE t.codigo_tipo_movimentacao = (SELECT codigo_tipo_movimentacao\n"
                           "       FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = %1)\n"
                           "   AND t.operacao = 'S' AND (t.classificacao = 'S' or t.classificacao = 'R')\n"
                           "   AND (((t.necessita_aprovacao = 1) AND (c.utiliza_wf_producao = 1))"
                           " OR (c.utiliza_wf_producao = 0))")
                .arg(requisition)};
}

QString BareStatements::report(int requisition, int company)
{
    // The first arg() fills %1 with the requisition and the second fills all three places of %2
    // with the company. For company 5 the heading starts with '5 - ' and goes on with the name
    // from kelta_fis.empresa; if that company is not found, the whole heading is NULL.
    return QStringLiteral(
               "SELECT r.id_requisicao_produto, r.data_movimento, r.codigo_almoxarifado || ' - ' || a.nome "
               "almoxarifado,\n"
               "       r.documento, r.codigo_tipo_movimentacao || ' - ' || t.descricao movimentacao,\n"
               "       t.especie_relacionada, r.observacao, CAST(l.numero_caixa AS TEXT) numero_caixa,\n"
               "       i.id_lote_entrada, i.id_requisicao_produto_item, i.sequencial_produto, i.codigo_objeto_custo,\n"
               "       i.peso, i.quantidade, i.codigo_unidade_digitada, i.valor_unitario, i.usuario, i.valor_total,\n"
               "       p.codigo_produto produto, p.descricao, o.descricao descricao_objeto,\n"
               "       '%2 - ' || (SELECT razao_social FROM kelta_fis.empresa WHERE codigo_empresa = %2) p_empresa,\n"
               "       '0 - <Todos>' p_almoxarifado\n"
               "  FROM kelta_ven.requisicao_produto r\n"
               "  JOIN kelta_ven.requisicao_produto_item i ON r.id_requisicao_produto = i.id_requisicao_produto\n"
               "  JOIN kelta_ven.produto p ON p.sequencial_produto = i.sequencial_produto\n"
               "  JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado\n"
               "  JOIN kelta_mat.tipo_movimentacao t ON r.codigo_tipo_movimentacao = t.codigo_tipo_movimentacao\n"
               "  LEFT JOIN kelta_ger.objeto_custo o ON o.codigo_objeto_custo = i.codigo_objeto_custo\n"
               "  LEFT JOIN kelta_pcp.lote_entrada l ON i.id_lote_entrada = l.id_lote_entrada\n"
               " WHERE i.id_requisicao_produto = %1 AND r.codigo_empresa = %2\n"
               " ORDER BY r.id_requisicao_produto, p.descricao, o.descricao")
        .arg(requisition)
        .arg(company);
}

QString BareStatements::pointQueryOracle()
{
    return QStringLiteral("SELECT * FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = :id");
}

QString BareStatements::pointQuery(int requisition)
{
    // The number is written into the text because run() and read() take no parameters.
    return QStringLiteral("SELECT * FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = %1")
        .arg(requisition);
}

QString BareStatements::palletBoxes(int pallet)
{
    // A lot counts with its own quantity only if the product's apuracao_quantidade_expedida is 1:
    // a lot of 12 gives 12 then, and 1 otherwise, also when the flag is NULL. A NULL cancelado is
    // taken as not cancelled, but a NULL expedido fails its test and drops the lot.
    return QStringLiteral(
               "SELECT l.id_lote_entrada, l.numero_caixa, l.sequencial_produto, p.codigo_material, l.peso,\n"
               "       l.codigo_almoxarifado,\n"
               "       CASE WHEN (p.apuracao_quantidade_expedida = 1) THEN l.quantidade ELSE 1 END quantidade,\n"
               "       l.bloqueado\n"
               "  FROM kelta_pcp.lote_entrada l, kelta_ven.produto p\n"
               " WHERE p.sequencial_produto = l.sequencial_produto AND l.id_pallet = %1\n"
               "   AND coalesce(l.cancelado, 0) = 0 AND l.expedido = 0")
        .arg(pallet);
}

QString BareStatements::freeBoxes(int productCode, int warehouse)
{
    // The CASE compares constants and gives 0 for every lot, so id_camara does not narrow the
    // list. A box is free while both item columns are NULL; boxTaken() fills
    // id_requisicao_produto_item, so a box once stored leaves this list until releaseBoxes()
    // empties the column again.
    return QStringLiteral(
               "SELECT l.numero_caixa, l.data_producao, l.data_validade, l.peso, l.id_tabela_pcp, l.id_ordem_venda,\n"
               "       0 sel, l.id_lote_entrada, l.quantidade, m.codigo_unidade_medida, p.codigo_material,\n"
               "       p.sequencial_produto\n"
               "  FROM kelta_pcp.lote_entrada l\n"
               "  JOIN kelta_ven.produto p ON p.sequencial_produto = l.sequencial_produto\n"
               "  JOIN kelta_mat.material m ON m.codigo_material = p.codigo_material\n"
               " WHERE l.sequencial_produto = (SELECT sequencial_produto FROM kelta_ven.produto\n"
               "                                WHERE codigo_produto = %1)\n"
               "   AND l.codigo_almoxarifado = %2\n"
               "   AND CASE 0 WHEN 0 THEN 0 ELSE l.id_camara END = 0\n"
               "   AND l.expedido = 0 AND l.cancelado = 0\n"
               "   AND l.id_item_pedido_lote IS NULL AND l.id_requisicao_produto_item IS NULL")
        .arg(productCode)
        .arg(warehouse);
}

QString BareStatements::scannedBox(qint64 boxNumber)
{
    // Several lots may carry the same box number, and the highest id wins: of lots 10 and 25 the
    // box is read from 25. An unknown number makes max() NULL, which equals nothing, so no row
    // comes back.
    return QStringLiteral(
               "SELECT p.codigo_produto, p.codigo_material, l.sequencial_produto, l.peso, l.codigo_almoxarifado,\n"
               "       CASE WHEN (p.apuracao_quantidade_expedida = 1) THEN l.quantidade ELSE 1 END quantidade,\n"
               "       l.data_producao, l.cancelado, l.expedido, coalesce(l.bloqueado, 0) bloqueado,\n"
               "       pl.sobra_producao, l.id_lote_entrada, p.codigo_unidade_medida, l.liberado,\n"
               "       l.especie_movimento, al.nome, l.data_etiqueta\n"
               "  FROM kelta_pcp.lote_entrada l\n"
               "  JOIN kelta_ven.produto p ON p.sequencial_produto = l.sequencial_produto\n"
               "  LEFT JOIN kelta_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote\n"
               "  LEFT JOIN kelta_mat.almoxarifado al ON al.codigo_almoxarifado = l.codigo_almoxarifado\n"
               " WHERE l.id_lote_entrada = (SELECT max(l2.id_lote_entrada) FROM kelta_pcp.lote_entrada l2\n"
               "                             WHERE l2.numero_caixa = %1)")
        .arg(boxNumber);
}

QString BareStatements::nextItemId()
{
    // Advancing the counter and reading it are one statement: from 100 with a step of 1 it stores
    // and returns 101. It is an ordinary row, so a rollback takes the number back too.
    return QStringLiteral("UPDATE kelta_ven.sequence_state SET last_value = last_value + increment_by\n"
                          " WHERE sequence_name = 'sq_requisicao_produto_item' RETURNING last_value");
}

QString BareStatements::nextItemIdOnServer()
{
    // Unlike the embedded engine's row, a server sequence is not set back by a rollback, so failed
    // transactions leave gaps in the ids.
    return QStringLiteral("SELECT nextval('kelta_ven.sq_requisicao_produto_item')");
}

QString BareStatements::itemInsert()
{
    // The parameters are numbered because ?5 and ?7 each appear twice: the weight and the unit
    // price are stored and also multiplied into valor_total. A weight of 12.5 at 25 gives 312.5.
    // Both writers pass the seven values in this order.
    return QStringLiteral(
        "INSERT INTO kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto,\n"
        "       id_lote_entrada, sequencial_produto, codigo_objeto_custo, peso, quantidade,\n"
        "       codigo_unidade_digitada, valor_unitario, usuario, valor_total, codigo_empenho, origem)\n"
        "VALUES (?1, ?2, ?3, ?4, 110, ?5, ?6, 'KG', ?7, 'OPERADOR', ?5 * ?7, NULL, NULL)");
}

QString BareStatements::boxTaken()
{
    return QStringLiteral(
        "UPDATE kelta_pcp.lote_entrada SET id_requisicao_produto_item = ?1 WHERE id_lote_entrada = ?2");
}

QString BareStatements::withServerParameters(QString sql)
{
    // The digits are captured and put back after a dollar sign, so "?5 * ?7" becomes "$5 * $7".
    // The pattern does not know about string literals: a question mark followed by digits inside
    // one would change as well.
    static const QRegularExpression parameter(QStringLiteral("\\?(\\d+)"));
    return sql.replace(parameter, QStringLiteral("$\\1"));
}

QStringList BareStatements::releaseBoxes(qint64 lastKeptItem)
{
    // The boxes let go first, so none names an item that is already deleted. Both statements rely
    // on ids that grow: with 1000 as the last kept item, 1001 and later go and 1000 stays. Run
    // them in one transaction if they must succeed together.
    return {QStringLiteral("UPDATE kelta_pcp.lote_entrada SET id_requisicao_produto_item = NULL\n"
                           " WHERE id_requisicao_produto_item > %1")
                .arg(lastKeptItem),
            QStringLiteral("DELETE FROM kelta_ven.requisicao_produto_item WHERE id_requisicao_produto_item > %1")
                .arg(lastKeptItem)};
}

BareEngine::BareEngine(const QString &folder, Access access)
{
    const QByteArray main = QDir(folder).filePath(QStringLiteral("main.db")).toUtf8();
    // Neither mode includes the create flag, so a missing main.db is an error and not a new, empty
    // database.
    const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(main.constData(), &m_engine, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + main.toStdString());
    // This holds for the connection alone; nothing is written to the database, and other
    // connections keep their triggers.
    if (access == Access::Write)
        sqlite3_db_config(m_engine, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    // The files are attached here because the statements name their tables by schema, which must
    // be known when they are prepared.
    if (sqlite3_exec(m_engine, BareStatements::attachSchemas(folder).toUtf8().constData(), nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_engine));
}

// Closing is refused while statements are open, so a Writer has to be gone before its engine.
BareEngine::~BareEngine() { sqlite3_close(m_engine); }

sqlite3_stmt *BareEngine::prepare(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // The length is in UTF-8 bytes, which is more than the number of characters once the text has
    // accents. Just the first statement of the text is compiled, and the caller must finalize it.
    if (sqlite3_prepare_v2(m_engine, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_engine));
    return statement;
}

void BareEngine::forEachRow(const QString &sql, const std::function<void(sqlite3_stmt *)> &row)
{
    // Finalized on the way out, also when `row` throws.
    const Finalized statement{prepare(sql)};
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    // The loop ends on an error as well as after the last row; without this test a query that
    // broke off halfway would pass for a short result.
    if (step != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_engine));
}

BareEngine::Result BareEngine::run(const QString &sql)
{
    Result result;
    forEachRow(sql, [&](sqlite3_stmt *statement) {
        ++result.rows;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_TEXT:
                // The text is fetched before its length is asked, so that the length is that of
                // the UTF-8 form. The value itself is dropped: fetching it is part of the work
                // being timed.
                sqlite3_column_text(statement, i);
                result.bytes += sqlite3_column_bytes(statement, i);
                break;
            case SQLITE_NULL:
                break;
            default:
                // Eight bytes for a number, as BareServer counts it. Totals can still differ
                // between the engines, since a date is a number here and a text there.
                sqlite3_column_double(statement, i);
                result.bytes += 8;
            }
        }
    });
    return result;
}

BareEngine::Rows BareEngine::read(const QString &sql)
{
    Rows rows;
    forEachRow(sql, [&](sqlite3_stmt *statement) {
        const int columns = sqlite3_column_count(statement);
        // The names are taken on the first row, so a result without rows has no column names
        // either; BareServer gives them even then.
        if (rows.columns.isEmpty())
            for (int i = 0; i < columns; ++i)
                rows.columns.append(QString::fromUtf8(sqlite3_column_name(statement, i)));
        QVariantList values;
        for (int i = 0; i < columns; ++i) {
            // SQLite types each value, not the column, so the choice is made anew for every row.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                // Whole numbers stay 64-bit integers here, while BareServer turns them into
                // doubles.
                values.append(qint64(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                values.append(sqlite3_column_double(statement, i));
                break;
            case SQLITE_NULL:
                values.append(QVariant());
                break;
            default:
                values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
            }
        }
        rows.values.append(values);
    });
    return rows;
}

void BareConnection::storeItems(const Rows &boxes, int requisition)
{
    // A missing column gives -1, which must not happen when there are rows. With no rows the
    // positions go unused, so an empty result without names is fine.
    const qsizetype box = boxes.columns.indexOf(QStringLiteral("id_lote_entrada"));
    const qsizetype product = boxes.columns.indexOf(QStringLiteral("sequencial_produto"));
    const qsizetype weight = boxes.columns.indexOf(QStringLiteral("peso"));
    const qsizetype quantity = boxes.columns.indexOf(QStringLiteral("quantidade"));
    // The module charges the product's average cost; a constant stands in for it here.
    constexpr double unitPrice = 25.0;
    // Made before BEGIN and outside the try, so it outlives the COMMIT or ROLLBACK. The server's
    // writer sends a command when destroyed, which a failed transaction still open would refuse.
    const std::unique_ptr<ItemWriter> writer = itemWriter();
    execute(QStringLiteral("BEGIN"));
    try {
        // The braces fill Item by position, so their order must follow its fields.
        for (const QVariantList &row : boxes.values)
            writer->write({requisition, row[box].toLongLong(), row[product].toLongLong(), row[weight].toDouble(),
                           row[quantity].toDouble(), unitPrice});
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A failure at any item, or at the COMMIT, undoes the items already written, and the
        // caller gets the original exception once the rollback is done.
        execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

class BareEngine::Writer : public ItemWriter
{
public:
    // The three statements are compiled once and reused for the items that follow. If a later one
    // fails to compile, those already made are finalized as the constructor unwinds.
    explicit Writer(BareEngine &engine)
        : m_engine(engine),
          m_next{engine.prepare(BareStatements::nextItemId())},
          m_insert{engine.prepare(BareStatements::itemInsert())},
          m_taken{engine.prepare(BareStatements::boxTaken())}
    {}

    void write(const Item &item) override
    {
        // SQLite makes the whole change of an UPDATE with RETURNING before it gives the first row,
        // so one step is enough. If the sequence has no row, the step ends without one and throws.
        step(m_next, SQLITE_ROW);
        const sqlite3_int64 id = sqlite3_column_int64(m_next, 0);
        // The id has to be read before the reset, which ends the row. Without the reset the next
        // item's step would go on from here and find no further row.
        sqlite3_reset(m_next);
        sqlite3_bind_int64(m_insert, 1, id);
        sqlite3_bind_int64(m_insert, 2, item.requisition);
        sqlite3_bind_int64(m_insert, 3, item.box);
        sqlite3_bind_int64(m_insert, 4, item.product);
        sqlite3_bind_double(m_insert, 5, item.weight);
        sqlite3_bind_double(m_insert, 6, item.quantity);
        sqlite3_bind_double(m_insert, 7, item.unitPrice);
        step(m_insert, SQLITE_DONE);
        // A statement that has been stepped takes no new bindings until it is reset, so this
        // clears the way for the next item.
        sqlite3_reset(m_insert);
        sqlite3_bind_int64(m_taken, 1, id);
        sqlite3_bind_int64(m_taken, 2, item.box);
        step(m_taken, SQLITE_DONE);
        sqlite3_reset(m_taken);
    }

private:
    void step(sqlite3_stmt *statement, int expected)
    {
        // The exact code is asked for, since a row and a normal end are both successes to SQLite
        // but just one of them fits the statement.
        if (sqlite3_step(statement) != expected)
            throw std::runtime_error(sqlite3_errmsg(m_engine.m_engine));
    }

    BareEngine &m_engine;
    Finalized m_next;
    Finalized m_insert;
    Finalized m_taken;
};

std::unique_ptr<BareConnection::ItemWriter> BareEngine::itemWriter() { return std::make_unique<Writer>(*this); }

void BareEngine::execute(const QString &sql)
{
    // Takes several statements in one text and stops at the first that fails; rows they return are
    // dropped.
    if (sqlite3_exec(m_engine, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_engine));
}
