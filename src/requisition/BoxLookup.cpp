#include "requisition/BoxLookup.h"

#include "platform/db/SqlLines.h"
#include "requisition/RequisitionMessages.h"

using namespace RequisitionMessages;

namespace {

const QStringList ownBoxStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ P.CODIGO_PRODUTO, P.CODIGO_MATERIAL, L.SEQUENCIAL_PRODUTO, L.DATA_PRODUCAO, L.PESO,
           L.ID_LOTE_ENTRADA, NVL(L.BLOQUEADO,0) BLOQUEADO, L.CODIGO_ALMOXARIFADO,
           CASE WHEN (P.APURACAO_QUANTIDADE_EXPEDIDA = 1) THEN L.QUANTIDADE ELSE 1 END QUANTIDADE,
           l.ID_PALLET, L.NUMERO_CAIXA, L.LIBERADO, L.ESPECIE_MOVIMENTO, al.nome
      FROM KELTA_PCP.LOTE_ENTRADA L, KELTA_MAT.ALMOXARIFADO AL, KELTA_VEN.PRODUTO P
     WHERE P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
       AND AL.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO
       AND L.EXPEDIDO = 0
       AND L.ID_ITEM_PEDIDO_LOTE IS NULL
       AND L.CANCELADO = 0
       AND L.NUMERO_CAIXA        = :P_CAIXA
)");

const QStringList thirdPartyBoxStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ l.numero_caixa, p.codigo_produto, p.codigo_material, l.data_producao, l.id_lote_entrada,
           nvl(l.bloqueado,0) bloqueado, l.sequencial_produto, l.id_pallet
      FROM kelta_pcp.lote_entrada l, kelta_ven.produto p
     WHERE p.sequencial_produto = l.sequencial_produto
       AND l.expedido = 0
       AND l.id_item_pedido_lote IS NULL
       AND l.cancelado = 0
       AND p.codigo_produto      = :produto
       AND l.peso                = :peso
       AND l.codigo_empresa      = :codigo_empresa
     ORDER BY l.data_producao DESC
)");

const QStringList blockHistoryStatement = sqlLines(R"(
    SELECT /*PRG#7635*/ V.CODIGO_SETOR, V.DESCRICAO_SETOR_INDUSTRIA, V.CODIGO_MOTIVO_BLOQUEIO,
           V.DESCRICAO_MOTIVO_BLOQUEIO,
           'Operação não permitida! Esse produto foi bloqueado pelo Setor: ' || V.CODIGO_SETOR || '-' ||
           V.DESCRICAO_SETOR_INDUSTRIA || '! Pelo motivo: ' || V.CODIGO_MOTIVO_BLOQUEIO || '-' ||
           V.DESCRICAO_MOTIVO_BLOQUEIO || '! Verifique!' MENSAGEM_ERRO,
           'Operação não permitida! Existem etiquetas bloqueadas pelo Setor: ' || V.CODIGO_SETOR || '-' ||
           V.DESCRICAO_SETOR_INDUSTRIA || '! Pelo motivo: ' || V.CODIGO_MOTIVO_BLOQUEIO || '-' ||
           V.DESCRICAO_MOTIVO_BLOQUEIO || ' dentro deste Pallet! Verifique!' MENSAGEM_ERRO_PALLET
      FROM KELTA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA V
     WHERE V.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA
     ORDER BY V.DATA DESC
)");

QString text(Query &query, const char *column) { return query.field(QLatin1String(column)).asString(); }

BoxLookup::Box productOf(Query &box)
{
    BoxLookup::Box found;
    found.sequencialProduto = box.field(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
    found.codigoProduto = text(box, "CODIGO_PRODUTO");
    found.codigoMaterial = box.field(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    found.numeroCaixa = text(box, "NUMERO_CAIXA").trimmed();
    found.idLoteEntrada = box.field(QStringLiteral("ID_LOTE_ENTRADA")).value();
    return found;
}

} // namespace

BoxLookup::BoxLookup(Database &db) : m_ownBox(db), m_thirdPartyBox(db), m_blockHistory(db)
{
    m_ownBox.setSql(ownBoxStatement);
    m_thirdPartyBox.setSql(thirdPartyBoxStatement);
    m_blockHistory.setSql(blockHistoryStatement);
}

std::optional<BoxLookup::Box> BoxLookup::ownBox(const QString &numeroCaixa, const QDateTime &dataMovimento)
{
    m_ownBox.setParam(QStringLiteral("P_CAIXA"), numeroCaixa.trimmed());
    m_ownBox.open();
    if (m_ownBox.eof())
        return std::nullopt;
    refuseIfOnPalletOrLate(m_ownBox, dataMovimento);
    refuseIfOpenReturn(text(m_ownBox, "ESPECIE_MOVIMENTO"), m_ownBox.field(QStringLiteral("LIBERADO")).value());
    refuseIfBlocked(m_ownBox);
    Box box = productOf(m_ownBox);
    box.numeroCaixa = numeroCaixa.trimmed();
    box.peso = m_ownBox.field(QStringLiteral("PESO")).asFloat();
    box.quantidade = m_ownBox.field(QStringLiteral("QUANTIDADE")).asFloat();
    box.codigoAlmoxarifado = m_ownBox.field(QStringLiteral("CODIGO_ALMOXARIFADO")).value();
    box.almoxarifado = text(m_ownBox, "CODIGO_ALMOXARIFADO") + QStringLiteral(" - ") + text(m_ownBox, "NOME");
    m_ownBox.close();
    return box;
}

std::optional<BoxLookup::Box> BoxLookup::thirdPartyBox(const QString &codigoProduto, double peso,
                                                       const QDateTime &dataMovimento, double codigoEmpresa)
{
    m_thirdPartyBox.setParam(QStringLiteral("produto"), QString(codigoProduto).remove(u' '));
    m_thirdPartyBox.setParam(QStringLiteral("peso"), peso);
    m_thirdPartyBox.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    m_thirdPartyBox.open();
    if (m_thirdPartyBox.eof())
        return std::nullopt;
    refuseIfOnPalletOrLate(m_thirdPartyBox, dataMovimento);
    refuseIfBlocked(m_thirdPartyBox);
    Box box = productOf(m_thirdPartyBox);
    box.peso = peso;
    m_thirdPartyBox.close();
    return box;
}

void BoxLookup::refuseIfOnPalletOrLate(Query &box, const QDateTime &dataMovimento)
{
    const QString numero = text(box, "NUMERO_CAIXA");
    if (!box.field(QStringLiteral("ID_PALLET")).isNull())
        refuseWithDialog(
            QStringLiteral("Operação não permitida! A caixa %1 pertence ao pallet %2! Por favor, verifique! ")
                .arg(numero, text(box, "ID_PALLET")),
            QMessageBox::Critical);
    refuseIfProducedAfter(numero, box.field(QStringLiteral("DATA_PRODUCAO")).value(), dataMovimento);
}

void BoxLookup::refuseIfProducedAfter(const QString &numeroCaixa, const QVariant &dataProducao,
                                      const QDateTime &dataMovimento)
{
    Field producao(QString(), FieldType::DateTime);
    producao.setValue(dataProducao);
    if (!producao.isNull() && dataMovimento < producao.asDateTime())
        refuseWithDialog(QStringLiteral("Operação não permitida! A caixa %1 está com Data Produção (%2) maior que a "
                                        "Data de Movimento da Requisição! Por favor, verifique! ")
                             .arg(numeroCaixa, producao.asString()),
                         QMessageBox::Critical);
}

void BoxLookup::refuseIfOpenReturn(const QString &especieMovimento, const QVariant &liberado)
{
    if (especieMovimento == QLatin1String("DEV") && liberado.toInt() == 0)
        refuseWithDialog(QStringLiteral("Operação não permitida! Esta etiqueta é de origem \"Devolução\" e a mesma "
                                        "encontra-se em aberto! É necessário concluir a Devolução para efetuar a "
                                        "saida desta etiqueta! "),
                         QMessageBox::Critical);
}

void BoxLookup::refuseIfBlocked(Query &box)
{
    if (box.field(QStringLiteral("BLOQUEADO")).asInteger() == 1)
        refuseWithDialog(blockedMessage(box.field(QStringLiteral("ID_LOTE_ENTRADA")).value(), false),
                         QMessageBox::Warning);
}

QString BoxLookup::blockedMessage(const QVariant &idLoteEntrada, bool onPallet)
{
    m_blockHistory.setParam(QStringLiteral("ID_LOTE_ENTRADA"), idLoteEntrada);
    m_blockHistory.open();
    QString message;
    if (!m_blockHistory.eof())
        message = text(m_blockHistory, onPallet ? "MENSAGEM_ERRO_PALLET" : "MENSAGEM_ERRO");
    else if (onPallet)
        message = QStringLiteral("Operação não permitida! Esse produto foi bloqueado pelo processo de Bloqueio "
                                 "Produção dentro deste Pallet! Verifique!");
    else
        message = QStringLiteral("Operação não permitida! Esse produto foi bloqueado pelo processo de Bloqueio "
                                 "Produção! Verifique!");
    m_blockHistory.close();
    return message;
}
