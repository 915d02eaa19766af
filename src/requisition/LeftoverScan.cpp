/*
 * Finds one scanned box in the database and decides whether it may go into a requisition. lookUp
 * leaves the lot open in m_lot and refusal judges whatever is open there, so lookUp must come
 * first and with the same box number, which refusal uses only in its messages. refusal stops at
 * the first failed check and returns its text and severity, showing nothing itself. A caller that
 * gets no refusal takes the new item's values from the same open lot.
 */
#include "requisition/LeftoverScan.h"

#include "platform/db/SqlLines.h"
#include "requisition/BoxLookup.h"
#include "requisition/RequisitionRecords.h"

#include <algorithm>

using namespace RequisitionRecords;

namespace {

// The newest lot of a box number, with what the checks and the new item need.
const QStringList boxStatement = sqlLines(R"(
    SELECT /*PRG#7635*/ P.CODIGO_PRODUTO, P.CODIGO_MATERIAL, L.SEQUENCIAL_PRODUTO, L.PESO,
           L.CODIGO_ALMOXARIFADO, DECODE(P.APURACAO_QUANTIDADE_EXPEDIDA, 1, L.QUANTIDADE, 1) QUANTIDADE,
           L.DATA_PRODUCAO, L.CANCELADO, L.EXPEDIDO, NVL(L.BLOQUEADO, 0) BLOQUEADO, PL.SOBRA_PRODUCAO,
           KELTA_MAT.CUSTO_MEDIO(P.CODIGO_MATERIAL, :DATA_MOVIMENTO, :CODIGO_EMPRESA) CUSTO,
           L.ID_LOTE_ENTRADA, P.CODIGO_UNIDADE_MEDIDA, L.LIBERADO, L.ESPECIE_MOVIMENTO, AL.NOME, L.DATA_ETIQUETA
      FROM KELTA_PCP.LOTE_ENTRADA L
      JOIN KELTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
      LEFT JOIN KELTA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE
      LEFT JOIN KELTA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO
     WHERE L.ID_LOTE_ENTRADA = (SELECT MAX(L2.ID_LOTE_ENTRADA) FROM KELTA_PCP.LOTE_ENTRADA L2
                                 WHERE L2.NUMERO_CAIXA = :P_CAIXA)
)");

const QChar quote = u'"';

bool isBoxNumber(const QString &box)
{
    // all_of is true for an empty text, hence the separate test. The plain range admits ASCII
    // digits only, where QChar::isDigit would also pass digits of other scripts.
    return !box.isEmpty() && std::all_of(box.cbegin(), box.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

using Refusal = LeftoverScan::Refusal;

Refusal warning(const QString &message) { return {message, Refusal::Severity::Warning}; }
Refusal error(const QString &message) { return {message, Refusal::Severity::Error}; }

} // namespace

LeftoverScan::LeftoverScan(Database &db, BoxLookup &boxLookup) : m_lot(db), m_boxLookup(boxLookup)
{
    m_lot.setSql(boxStatement);
}

void LeftoverScan::lookUp(const QString &box, const Requisition &requisition)
{
    // Only digits can name a lot; anything else is not found without asking the database.
    if (!isBoxNumber(box)) {
        // Closing drops the lot of an earlier scan; left open, refusal would judge that lot under
        // the new number.
        m_lot.close();
        return;
    }
    m_lot.setParam(QStringLiteral("P_CAIXA"), box);
    // The date and company serve only the average cost; they do not narrow which lot is found.
    m_lot.setParam(Column::dataMovimento, requisition.dataMovimento);
    m_lot.setParam(Column::codigoEmpresa, requisition.codigoEmpresa);
    m_lot.open();
}

std::optional<Refusal> LeftoverScan::refusal(const QString &box, const Requisition &requisition,
                                             const std::function<bool(const QVariant &)> &inProductionOrder)
{
    const QString quotedBox = quote + box + quote;
    // Closed means the text was no number, at end means no lot carries it; the clerk gets the same
    // message for both.
    if (!m_lot.isOpen() || m_lot.eof())
        return warning(
            QStringLiteral("Operação não Permitida! Caixa %1 não foi localizada na Produção!").arg(quotedBox));
    const auto isOne = [this](const char *column) { return m_lot.field(QLatin1String(column)).asFloat() == 1; };
    if (isOne("CANCELADO"))
        return warning(QStringLiteral("Operação não Permitida! Caixa %1 esta Cancelada no Sistema!").arg(quotedBox));
    if (isOne("EXPEDIDO"))
        return warning(QStringLiteral("Operação não Permitida! Caixa %1 esta Expedida no Sistema!").arg(quotedBox));
    if (isOne("BLOQUEADO"))
        return warning(m_boxLookup.blockedMessage(m_lot.field(Column::idLoteEntrada).value(), false));
    // The lot's parameter row is outer-joined, so a lot without one still reaches this check, with
    // a null flag, and is not reported as a box not found.
    if (!isOne("SOBRA_PRODUCAO"))
        return warning(QStringLiteral("Operação não Permitida! Caixa %1 não foi pesada em um lote de sobra!").arg(box));
    // The callback is asked only about a lot that passed the checks above.
    if (!inProductionOrder(m_lot.field(Column::sequencialProduto).value()))
        return warning(QStringLiteral("Operação não Permitida! O produto %1 não pertence a OP informada. Por favor "
                                      "verifique!")
                           .arg(m_lot.field(QStringLiteral("CODIGO_PRODUTO")).asString()));
    if (m_lot.field(Column::codigoAlmoxarifado).asFloat() != requisition.codigoAlmoxarifado)
        return warning(QStringLiteral("Esta Etiqueta Encontra-se no Almoxarifado: %1 . Não é Possível Fazer a "
                                      "Requisição da Mesma para o Almoxarifado: %2")
                           .arg(quote + m_lot.field(QStringLiteral("NOME")).asString() + quote,
                                quote + requisition.nomeAlmoxarifado + quote));
    const Field &produced = m_lot.field(QStringLiteral("DATA_PRODUCAO"));
    // Equal moments pass. The comparison includes the time of day: a movement at 10:00 refuses a
    // box produced at 10:30 the same day.
    if (requisition.dataMovimento.toDateTime() < produced.asDateTime())
        return error(QStringLiteral("Operação não permitida! A caixa %1 está com Data Produção (%2) maior que a Data "
                                    "de Movimento da Requisição! Por favor, verifique! ")
                         .arg(box, produced.asString()));
    // LIBERADO counts only for a return; a lot of another kind of movement passes with 0 there.
    if (m_lot.field(QStringLiteral("ESPECIE_MOVIMENTO")).asString() == QLatin1String("DEV")
        && m_lot.field(QStringLiteral("LIBERADO")).asFloat() == 0)
        return error(QStringLiteral("Operação não permitida! Esta etiqueta é de origem \"Devolução\" e a mesma "
                                    "encontra-se em aberto! É necessário concluir a Devolução para efetuar a saida "
                                    "desta etiqueta! "));
    return std::nullopt;
}
