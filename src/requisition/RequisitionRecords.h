#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// Every statement by which the module writes requisition headers
// (kelta_ven.requisicao_produto) and items (kelta_ven.requisicao_produto_item). Each
// parameter takes the value of the record's column of the same name; `OLD_name` takes the
// value the column had when the record was read.
namespace RequisitionRecords {

// Header, written by the list window's records when the detail window commits.
QStringList headerInsert();
QStringList headerUpdate();
QStringList headerDelete();
// Closes (:SITUACAO 'F') or reopens (:SITUACAO 'A') header :ID_REQUISICAO_PRODUTO, stamping
// the server's time and the database user on the side that applies and clearing the other.
QStringList closeOrReopen();

// Items added in the detail window (and by barcode reading): unit stored upper-case, trimmed.
QStringList itemInsert();
// Items added for the boxes of a pallet: the unit as the window passes it, no origin or terminal.
QStringList itemInsertFromPallet();
// Items added by the batch window: no terminal.
QStringList itemInsertFromBatch();
QStringList itemUpdate();
QStringList itemDelete();

// The sequences that number headers and items.
inline const QString headerSequence = QStringLiteral("kelta_ven.sq_requisicao_produto");
inline const QString itemSequence = QStringLiteral("kelta_ven.sq_requisicao_produto_item");

// The length of an item's unit (codigo_unidade_digitada).
inline constexpr int unidadeLength = 6;

// Origins of an item: own box label, another producer's label, typed by hand.
inline const QString origemPropria = QStringLiteral("P");
inline const QString origemTerceiro = QStringLiteral("T");
inline const QString origemManual = QStringLiteral("M");

// Situations of a header.
inline const QString situacaoAberta = QStringLiteral("A");
inline const QString situacaoFechada = QStringLiteral("F");

// Column names of the requisition records as the windows' datasets hold them (MARCADO is
// the item list's mark).
namespace Column {
inline const QString idRequisicaoProduto = QStringLiteral("ID_REQUISICAO_PRODUTO");
inline const QString codigoAlmoxarifado = QStringLiteral("CODIGO_ALMOXARIFADO");
inline const QString marcado = QStringLiteral("MARCADO");
inline const QString dataMovimento = QStringLiteral("DATA_MOVIMENTO");
inline const QString idTabelaPcp = QStringLiteral("ID_TABELA_PCP");
inline const QString codigoTipoMovimentacao = QStringLiteral("CODIGO_TIPO_MOVIMENTACAO");
inline const QString situacao = QStringLiteral("SITUACAO");
inline const QString numeroCaixa = QStringLiteral("NUMERO_CAIXA");
inline const QString codigoEmpresa = QStringLiteral("CODIGO_EMPRESA");
inline const QString sobraProducao = QStringLiteral("SOBRA_PRODUCAO");
inline const QString descricaoOp = QStringLiteral("DESCRICAO_OP");
inline const QString usuarioAprovacao = QStringLiteral("USUARIO_APROVACAO");
inline const QString sequencialProduto = QStringLiteral("SEQUENCIAL_PRODUTO");
inline const QString quantidade = QStringLiteral("QUANTIDADE");
inline const QString idLoteEntrada = QStringLiteral("ID_LOTE_ENTRADA");
inline const QString especie = QStringLiteral("ESPECIE");
inline const QString dataAprovacao = QStringLiteral("DATA_APROVACAO");
inline const QString origem = QStringLiteral("ORIGEM");
inline const QString produto = QStringLiteral("PRODUTO");
inline const QString descricao = QStringLiteral("DESCRICAO");
inline const QString peso = QStringLiteral("PESO");
inline const QString almoxarifado = QStringLiteral("ALMOXARIFADO");
inline const QString nome = QStringLiteral("NOME");
inline const QString codigoEmpenho = QStringLiteral("CODIGO_EMPENHO");
inline const QString descricaoEmpenho = QStringLiteral("DESCRICAO_EMPENHO");
inline const QString codigoObjetoCusto = QStringLiteral("CODIGO_OBJETO_CUSTO");
inline const QString descricaoObjeto = QStringLiteral("DESCRICAO_OBJETO");
inline const QString codigoUnidadeDigitada = QStringLiteral("CODIGO_UNIDADE_DIGITADA");
inline const QString valorUnitario = QStringLiteral("VALOR_UNITARIO");
inline const QString valorTotal = QStringLiteral("VALOR_TOTAL");
inline const QString requerObjetoCusto = QStringLiteral("REQUER_OBJETO_CUSTO");
} // namespace Column

// A numeric code (company, product, account, cost object) as the fields show it and lookup
// statements are written with it: the whole number.
QString codeText(double code);

// Money as an item stores it: to the cent, halves away from zero, so that the printed lines
// add up to the printed sums.
double cents(double amount);

// valor_total of an item: per kilogram of weight when the unit is KG, else per unit of
// quantity; in cents.
double valorTotal(const QString &unidade, double valorUnitario, double peso, double quantidade);
// valor_total of the item `items` is on, from its own unit, price, weight and quantity.
double valorTotal(const Dataset &items);
// valor_total of a box read on a pallet: one unit per box, whatever the box's quantity, unless
// the unit was typed exactly "KG"; then by the box's weight.
double palletBoxTotal(const QString &unidadeTyped, double valorUnitario, double peso);

} // namespace RequisitionRecords
