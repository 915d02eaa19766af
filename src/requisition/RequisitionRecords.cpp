/*
 * Supplies the SQL that writes requisition headers and items, and the arithmetic for their totals.
 * The inserts are put together from column lists in which each bind parameter bears its column's
 * name, while updates and deletes are written out in full. Callers bind the values and run the
 * statements; nothing here touches the database. Both kinds of item total pass through cents, so
 * they round alike.
 */
#include "requisition/RequisitionRecords.h"

#include "platform/db/Dataset.h"
#include "platform/db/SqlLines.h"

#include <cmath>

namespace RequisitionRecords {
namespace {

// "col1, col2, ..." and ":col1, :col2, ..." over the same column list, with the unit
// column's value written by `unitExpression`.
QStringList insertInto(const QString &head, const QStringList &columns, const QString &unitExpression)
{
    // Names and values come from one list and so cannot fall out of step. `head` must end with the
    // opening parenthesis that the second line closes.
    QStringList values;
    for (const QString &column : columns)
        values.append(column == QLatin1String("codigo_unidade_digitada") ? unitExpression : u':' + column);
    return {head, QStringLiteral("  %1)").arg(columns.join(QLatin1String(", "))), QStringLiteral("VALUES ("),
            QStringLiteral("  %1)").arg(values.join(QLatin1String(", ")))};
}

// Shared by the three item inserts, so a column added here needs a value bound wherever one of
// them is run. itemUpdate has its own list and must be extended separately.
const QStringList itemColumns{QStringLiteral("id_lote_entrada"),
                              QStringLiteral("id_requisicao_produto_item"),
                              QStringLiteral("id_requisicao_produto"),
                              QStringLiteral("sequencial_produto"),
                              QStringLiteral("codigo_objeto_custo"),
                              QStringLiteral("peso"),
                              QStringLiteral("quantidade"),
                              QStringLiteral("codigo_unidade_digitada"),
                              QStringLiteral("valor_unitario"),
                              QStringLiteral("usuario"),
                              QStringLiteral("valor_total"),
                              QStringLiteral("codigo_empenho")};

const QString upperTrimmedUnit = QStringLiteral("upper(trim(:codigo_unidade_digitada))");
const QString unitAsPassed = QStringLiteral(":codigo_unidade_digitada");

} // namespace

QStringList headerInsert()
{
    // The unit expression can be empty because no unit column is listed; adding one would leave a
    // gap in the VALUES list.
    return insertInto(QStringLiteral("INSERT /*PRG#7634*/ INTO kelta_ven.requisicao_produto("),
                      {QStringLiteral("id_requisicao_produto"), QStringLiteral("data_movimento"),
                       QStringLiteral("codigo_almoxarifado"), QStringLiteral("codigo_empresa"),
                       QStringLiteral("documento"), QStringLiteral("observacao"),
                       QStringLiteral("codigo_tipo_movimentacao"), QStringLiteral("especie"),
                       QStringLiteral("data_aprovacao"), QStringLiteral("usuario_aprovacao"),
                       QStringLiteral("id_tabela_pcp"), QStringLiteral("situacao")},
                      QString());
}

QStringList headerUpdate()
{
    // The status is left alone here: after the insert, closeOrReopen is the statement that changes
    // it.
    return sqlLines(R"(
        UPDATE /*PRG#7634*/ kelta_ven.requisicao_produto
        SET data_movimento = :data_movimento,
            codigo_almoxarifado = :codigo_almoxarifado,
            codigo_empresa = :codigo_empresa,
            documento = :documento,
            especie = :especie,
            observacao = :observacao,
            codigo_tipo_movimentacao = :codigo_tipo_movimentacao,
            usuario_aprovacao = :usuario_aprovacao,
            data_aprovacao = :data_aprovacao,
            id_tabela_pcp = :id_tabela_pcp
        WHERE id_requisicao_produto = :id_requisicao_produto
    )");
}

QStringList headerDelete()
{
    // The key is bound under its OLD_ name, unlike in headerUpdate, so the two statements need
    // different parameters set.
    return sqlLines(R"(
        DELETE /*PRG#7634*/
        FROM kelta_ven.requisicao_produto
        WHERE id_requisicao_produto = :OLD_id_requisicao_produto
    )");
}

QStringList closeOrReopen()
{
    // 'F' stamps the closing with the database's time and user and empties the reopening columns;
    // 'A' does the reverse. Any other value empties all four and is still written as the status.
    return sqlLines(R"(
        UPDATE KELTA_VEN.REQUISICAO_PRODUTO
           SET DATA_FECHAMENTO = DECODE(:SITUACAO, 'F', SYSDATE, NULL),
               USUARIO_FECHAMENTO = DECODE(:SITUACAO, 'F', USER, NULL),
               DATA_REABERTURA = DECODE(:SITUACAO, 'A', SYSDATE, NULL),
               USUARIO_REABERTURA = DECODE(:SITUACAO, 'A', USER, NULL),
               SITUACAO = :SITUACAO
         WHERE ID_REQUISICAO_PRODUTO = :ID_REQUISICAO_PRODUTO
    )");
}

QStringList itemInsert()
{
    return insertInto(QStringLiteral("INSERT INTO /*PRG#7635*/ kelta_ven.requisicao_produto_item("),
                      itemColumns + QStringList{QStringLiteral("origem"), QStringLiteral("nome_terminal")},
                      upperTrimmedUnit);
}

QStringList itemInsertFromPallet()
{
    // The unit is stored just as it was bound, neither trimmed nor put in upper case, and origem
    // and nome_terminal are not written.
    return insertInto(QStringLiteral("INSERT INTO /*PRG#7636*/ kelta_ven.requisicao_produto_item("), itemColumns,
                      unitAsPassed);
}

QStringList itemInsertFromBatch()
{
    return insertInto(QStringLiteral("INSERT INTO kelta_ven.requisicao_produto_item("),
                      itemColumns + QStringList{QStringLiteral("origem")}, upperTrimmedUnit);
}

QStringList itemUpdate()
{
    return sqlLines(R"(
        UPDATE /*PRG#7635*/ kelta_ven.requisicao_produto_item
        SET id_lote_entrada = :id_lote_entrada,
            id_requisicao_produto = :id_requisicao_produto,
            sequencial_produto = :sequencial_produto,
            codigo_objeto_custo = :codigo_objeto_custo,
            peso = :peso,
            quantidade = :quantidade,
            codigo_unidade_digitada = upper(trim(:codigo_unidade_digitada)),
            valor_unitario = :valor_unitario,
            usuario = :usuario,
            valor_total = :valor_total,
            codigo_empenho = :codigo_empenho,
            origem = :origem
        WHERE id_requisicao_produto_item = :id_requisicao_produto_item
    )");
}

QStringList itemDelete()
{
    return sqlLines(R"(
        DELETE /*PRG#7635*/
        FROM kelta_ven.requisicao_produto_item
        WHERE id_requisicao_produto_item = :OLD_id_requisicao_produto_item
    )");
}

// Fixed notation keeps long codes whole: 12345678 gives "12345678", where the default format would
// give "1.23457e+07".
QString codeText(double code) { return QString::number(code, 'f', 0); }

double cents(double amount)
{
    // A product such as 40.10 x 18.45 is 739.8449999... in binary: its digits past the ninth
    // decimal are noise, and rounding them first keeps the half cent a half.
    const double hundredths = std::round(amount * 1e8) / 1e6;
    // For that product, hundredths is 73984.5, which rounds to 73985 and gives 739.85. Halves go
    // away from zero, so -0.005 becomes -0.01.
    return std::round(hundredths) / 100;
}

double valorTotal(const QString &unidade, double valorUnitario, double peso, double quantidade)
{
    // Case and outer blanks do not matter, so " kg " also counts as weight. At a unit value of
    // 10.00, a weight of 2.5 and a quantity of 3, KG gives 25.00 and another unit 30.00.
    const bool byWeight = unidade.trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0;
    return cents(valorUnitario * (byWeight ? peso : quantidade));
}

double palletBoxTotal(const QString &unidadeTyped, double valorUnitario, double peso)
{
    // The unit is compared exactly, so only "KG" charges by weight. At 10.00 and a weight of 2.5
    // the box costs 25.00 with "KG" and 10.00 with anything else, "kg" included, since a box then
    // counts once.
    return cents(unidadeTyped == QLatin1String("KG") ? peso * valorUnitario : valorUnitario);
}

// Works on the current record, so unit, unit value, weight and quantity must be set in it before
// the total is taken.
double valorTotal(const Dataset &items)
{
    return valorTotal(items.field(Column::codigoUnidadeDigitada).asString(),
                      items.field(Column::valorUnitario).asFloat(), items.field(Column::peso).asFloat(),
                      items.field(Column::quantidade).asFloat());
}

} // namespace RequisitionRecords
