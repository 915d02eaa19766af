/*
 * Decides whether a requisition header may be saved, and returns the first rule it breaks as a
 * message with the field to correct. `refusal` runs its checks in a fixed order and, between them,
 * writes the approval date and user into the header when the movement type asks for no approval.
 * The two statements are set once in the constructor, then closed, bound and opened again at each
 * use, so nothing read for one header serves the next.
 */
#include "requisition/HeaderChecks.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqlLines.h"
#include "requisition/RequisitionRecords.h"

using namespace RequisitionRecords;

namespace {

const QStringList approvalStatement = sqlLines(R"(
        select t.necessita_aprovacao ,
        sysdate data_sistema ,
        user usuario
        from  kelta_mat.tipo_movimentacao t
        where t.codigo_tipo_movimentacao = :tipo
    )");

// trunc drops the time, so the limit is a midnight: with 5 days, any moment of the 10th gives the
// 15th at 00:00, and a movement dated exactly then still passes.
const QStringList limitDateStatement = sqlLines(R"(
        select trunc((sysdate) + pm.dias_futuros_estoque) as data_limite
        from kelta_mat.parametro_materiais pm
        where pm.codigo_empresa = :codigo_empresa
    )");

using Refusal = HeaderChecks::Refusal;

} // namespace

HeaderChecks::HeaderChecks(Database &db) : m_approval(db), m_limitDate(db)
{
    m_approval.setSql(approvalStatement);
    m_limitDate.setSql(limitDateStatement);
}

std::optional<Refusal> HeaderChecks::refusal(Dataset &header, const QString &typedMovementType)
{
    if (typedMovementType.trimmed().isEmpty())
        return Refusal{QStringLiteral("O Tipo de Movimentação deve ser Informado!"), Refusal::Field::MovementType};
    // A header without a warehouse would vanish from every list for good.
    if (header.field(Column::codigoAlmoxarifado).isNull())
        return Refusal{QStringLiteral("O Almoxarifado deve ser Informado!"), Refusal::Field::Warehouse};
    // Runs before the remaining checks, so a header refused further down may already carry the
    // approval stamp.
    stampApprovalWhereNoneIsNeeded(header, typedMovementType);
    const Field &order = header.field(Column::idTabelaPcp);
    // Zero counts as no production order, just as null does.
    if (header.field(Column::sobraProducao).asInteger() == 1 && (order.isNull() || order.asFloat() == 0))
        return Refusal{QStringLiteral("É Necessário Informar a Ordem de Produção!"), Refusal::Field::None, true};
    if (header.field(Column::especie).isNull())
        return Refusal{
            QStringLiteral("A Espécie de Movimentação deve ser informada no Cadastro de Tipo de Movimentação!")};
    if (pastTheFutureDaysAllowed(header))
        return Refusal{QStringLiteral("A Data do Movimento não pode ultrapassar a quantidade de dias futuros! "
                                      "(parâmetros materiais)"),
                       Refusal::Field::MovementDate};
    return std::nullopt;
}

void HeaderChecks::stampApprovalWhereNoneIsNeeded(Dataset &header, const QString &typedMovementType)
{
    m_approval.close();
    m_approval.setParam(QStringLiteral("tipo"), typedMovementType.toDouble());
    m_approval.open();
    const Field &needsApproval = m_approval.field(QStringLiteral("NECESSITA_APROVACAO"));
    // Only an explicit 0 stamps the header; an unknown type or a null flag leaves both approval
    // fields as they were. Date and user are the database's, not the workstation's.
    if (!m_approval.eof() && !needsApproval.isNull() && needsApproval.asFloat() == 0) {
        header.setValue(Column::dataAprovacao, m_approval.field(QStringLiteral("DATA_SISTEMA")).asDateTime());
        header.setValue(Column::usuarioAprovacao, m_approval.field(QStringLiteral("USUARIO")).value());
    }
}

bool HeaderChecks::pastTheFutureDaysAllowed(const Dataset &header)
{
    m_limitDate.close();
    m_limitDate.setParam(QStringLiteral("codigo_empresa"), header.field(Column::codigoEmpresa).value());
    m_limitDate.open();
    // A company without the parameter has no limit date: it reads as the zero date.
    const Field &limit = m_limitDate.field(QStringLiteral("DATA_LIMITE"));
    // With no limit date, the comparison below refuses a movement dated any time after 30 December
    // 1899.
    const QDateTime limitDate =
        m_limitDate.eof() || limit.isNull() ? QDateTime(QDate(1899, 12, 30), QTime(0, 0)) : limit.asDateTime();
    return header.field(Column::dataMovimento).asDateTime() > limitDate;
}
