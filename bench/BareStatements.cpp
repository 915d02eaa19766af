#include "BareStatements.h"

#include <QDir>

#include <sqlite3.h>

#include <stdexcept>

namespace {

const QStringList schemas{QStringLiteral("kelta"),     QStringLiteral("kelta_fis"), QStringLiteral("kelta_ger"),
                          QStringLiteral("kelta_mat"), QStringLiteral("kelta_pcp"), QStringLiteral("kelta_rh"),
                          QStringLiteral("kelta_ven")};

} // namespace

QString BareStatements::attachSchemas(const QString &folder)
{
    QString sql;
    for (const QString &schema : schemas)
        sql +=
            QStringLiteral("ATTACH '%1' AS %2;\n").arg(QDir(folder).filePath(schema + QStringLiteral(".db")), schema);
    return sql;
}

QString BareStatements::list(int company, double today, int days)
{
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
    if (days > 0)
        sql += QStringLiteral("\n   AND r.data_movimento BETWEEN %1 AND %2").arg(today - days).arg(today);
    return sql;
}

QStringList BareStatements::detail(int requisition)
{
    return {
        QStringLiteral(
            "SELECT r.id_requisicao_produto, r.data_movimento,\n"
            "       r.codigo_almoxarifado || ' - ' || a.nome almoxarifado, r.codigo_almoxarifado, r.documento,\n"
            "       r.codigo_tipo_movimentacao || ' - ' || t.descricao movimentacao, t.especie_relacionada,\n"
            "       r.observacao, CAST(l.numero_caixa AS VARCHAR2(100)) numero_caixa,\n"
            "       i.id_lote_entrada, i.id_requisicao_produto_item, i.sequencial_produto, i.codigo_objeto_custo,\n"
            "       i.peso, i.quantidade, upper(trim(i.codigo_unidade_digitada)) codigo_unidade_digitada,\n"
            "       i.valor_unitario, i.usuario, i.valor_total, i.codigo_empenho, i.origem,\n"
            "       p.codigo_produto produto, p.descricao, o.descricao descricao_objeto,\n"
            "       r.data_aprovacao, r.usuario_aprovacao, em.descricao descricao_empenho, 0 marcado, i.nome_terminal\n"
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
            .arg(requisition),
        QStringLiteral("SELECT t.* FROM kelta_mat.tipo_movimentacao t, kelta.config_kelta c\n"
                       " WHERE t.codigo_tipo_movimentacao = (SELECT codigo_tipo_movimentacao\n"
                       "       FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = %1)\n"
                       "   AND t.operacao = 'S' AND (t.classificacao = 'S' or t.classificacao = 'R')\n"
                       "   AND (((t.necessita_aprovacao = 1) AND (c.utiliza_wf_producao = 1))"
                       " OR (c.utiliza_wf_producao = 0))")
            .arg(requisition)};
}

QString BareStatements::pointQueryOracle()
{
    return QStringLiteral("SELECT * FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = :id");
}

QString BareStatements::pointQuery(int requisition)
{
    return QStringLiteral("SELECT * FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = %1")
        .arg(requisition);
}

BareEngine::BareEngine(const QString &folder)
{
    const QByteArray main = QDir(folder).filePath(QStringLiteral("main.db")).toUtf8();
    if (sqlite3_open_v2(main.constData(), &m_engine, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + main.toStdString());
    if (sqlite3_exec(m_engine, BareStatements::attachSchemas(folder).toUtf8().constData(), nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_engine));
}

BareEngine::~BareEngine() { sqlite3_close(m_engine); }

BareEngine::Result BareEngine::run(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_engine, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_engine));
    Result result;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++result.rows;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_TEXT:
                sqlite3_column_text(statement, i);
                result.bytes += sqlite3_column_bytes(statement, i);
                break;
            case SQLITE_NULL:
                break;
            default:
                sqlite3_column_double(statement, i);
                result.bytes += 8;
            }
        }
    }
    sqlite3_finalize(statement);
    return result;
}
