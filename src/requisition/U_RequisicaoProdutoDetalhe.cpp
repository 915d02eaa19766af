/*
 * Runs the window where one requisition and its items are edited: typed in, requested in a batch,
 * or scanned as leftover boxes of a production order. The header dataset comes from outside
 * through bindHeader, which has to run before FormShow; the items are queried here by the header's
 * id. Hooks on the item dataset check each post against the closed state and the gate, then send
 * the row to the database at once. FormShow and the field exits decide which controls are usable,
 * from the situation, the editing state, the movement type and whether items exist. Scans from
 * keyboard or serial reader meet in edtCodigoBarrasExit.
 */
#include "requisition/U_RequisicaoProdutoDetalhe.h"

#include "devices/ReaderPort.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FieldLook.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PendingInput.h"
#include "platform/ui/ToolbarStrip.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "requisition/U_Requisitar_Produto_Lote.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Column = RequisitionRecords::Column;
using namespace RequisitionMessages;
using RequisitionState::ItemChange;

TF_RequisicaoProdutoDetalhe *F_RequisicaoProdutoDetalhe = nullptr;

namespace {

const QString fechada = RequisitionRecords::situacaoFechada;

// The mark is a constant 0 in this statement, so it lives only in the loaded rows and each fresh
// read starts with nothing marked. The LEFT JOINs keep items that have no cost object, no
// commitment or no box; the inner joins and the last condition drop items whose movement type is
// of another classification.
const QStringList itemStatement = sqlLines(R"(
    SELECT /*PRG#7635*/ r.id_requisicao_produto, r.data_movimento,
           r.codigo_almoxarifado || ' - ' || a.nome almoxarifado, r.codigo_almoxarifado, r.documento,
           r.codigo_tipo_movimentacao || ' - ' || t.descricao movimentacao, t.especie_relacionada,
           r.observacao, CAST(l.numero_caixa AS VARCHAR2(100)) numero_caixa,
           i.id_lote_entrada, i.id_requisicao_produto_item, i.sequencial_produto, i.codigo_objeto_custo,
           i.peso, i.quantidade, upper(trim(i.codigo_unidade_digitada)) codigo_unidade_digitada,
           i.valor_unitario, i.usuario, i.valor_total, i.codigo_empenho, i.origem,
           p.codigo_produto produto, p.descricao, o.descricao descricao_objeto,
           r.data_aprovacao, r.usuario_aprovacao, em.descricao descricao_empenho, 0 marcado, i.nome_terminal
      FROM kelta_ven.requisicao_produto_item i
      JOIN kelta_ven.requisicao_produto r ON r.id_requisicao_produto = i.id_requisicao_produto
      JOIN kelta_ven.produto p ON p.sequencial_produto = i.sequencial_produto
      JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado
      JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao
      LEFT JOIN kelta_ger.objeto_custo o ON o.codigo_objeto_custo = i.codigo_objeto_custo
      LEFT JOIN kelta_ger.empenho em ON em.codigo_empenho = i.codigo_empenho
      LEFT JOIN kelta_pcp.lote_entrada l ON l.id_lote_entrada = i.id_lote_entrada
     WHERE i.id_requisicao_produto = :id_requisicao_produto
       AND (t.classificacao = 'S' or t.classificacao = 'R')
)");

// The configuration is joined without a key, only to be tested. With utiliza_wf_producao = 1 a
// type is found only if it needs approval; with 0 the approval flag does not matter. An empty
// result therefore means either an unknown code or a type that this setup does not admit.
const QStringList movementTypeStatement = sqlLines(R"(
    select t.*
    from kelta_mat.tipo_movimentacao t, kelta.config_kelta c
    where t.codigo_tipo_movimentacao = :codigo_tipo_movimentacao
    and t.operacao = 'S'
    and (t.classificacao = 'S' or t.classificacao = 'R')
    and ( ( (t.necessita_aprovacao = 1) and (c.utiliza_wf_producao = 1) )  or  (c.utiliza_wf_producao = 0) )
)");

// Gives one row for each open item of the order, so the result doubles as the list of products the
// order admits. The text ends inside its WHERE clause because productionOrderCondition is appended
// to it. The LEFT JOIN on parametros keeps companies without a parameter row, which the NVL in
// that condition then treats as having no production control.
const QStringList productionOrderStatement = sqlLines(R"(
    SELECT /*PRG#7635*/ t.id_tabela_pcp, t.prioridade,
           TRUNC(NVL(i.data_etiqueta, SYSDATE)) data_etiqueta, i.id_item_tabela_pcp,
           DECODE(t.data_programacao, NULL, 1, 0) generica, pr.sequencial_produto, pr.codigo_produto,
           t.descricao
      FROM kelta_pcp.tabela_pcp t
      JOIN kelta_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao
      JOIN kelta_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
      JOIN kelta_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
      LEFT JOIN kelta_pcp.parametros p ON p.codigo_empresa = lp.codigo_empresa
     WHERE i.situacao = 'A' AND t.id_tabela_pcp = :id_tabela_pcp
)");

// Production orders that admit requisitions: open, of the company, and started when the
// company controls its production.
const QString productionOrderCondition = QStringLiteral(
    "   AND t.situacao = 'A' AND t.codigo_empresa = :codigo_empresa"
    "   AND (NVL(p.utiliza_controle_producao, 0) = 0"
    "        OR (p.utiliza_controle_producao = 1"
    "            AND KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'"
    "            AND KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))");

} // namespace

TF_RequisicaoProdutoDetalhe::TF_RequisicaoProdutoDetalhe(QWidget *parent)
    : TF_DetailGrid5(parent),
      qryRequisicaoProdutoItem(moduleDatabase()),
      boxLookup(moduleDatabase()),
      Q_BuscaTipoMovimentacao(moduleDatabase()),
      Q_BuscaOP(moduleDatabase()),
      m_layouts(moduleDatabase()),
      m_leftoverScan(moduleDatabase(), boxLookup),
      m_gate(moduleDatabase())
{
    setObjectName(QStringLiteral("F_RequisicaoProdutoDetalhe"));
    setWindowTitle(QStringLiteral("Detalhe Requisição de Produto"));
    resize(900, 600);
    // The order of these calls matters: buildHeader creates the layout and the barcode field,
    // buildItems adds the grid and buttons to that layout, and the later steps work on those
    // widgets. The database right is read last because it hides a button and disables a menu entry
    // made in buildItems.
    buildHeader();
    buildItems();
    setUpItemQuery();
    setUpBarcodeReading();
    // The item window is held in a global pointer that the item's beforePost hook dereferences
    // without a check, so it has to exist before the first item is posted.
    F_RequisicaoProdutoItem = new TF_RequisicaoProdutoItem(this);
    readBatchRight();
}

TF_RequisicaoProdutoDetalhe::~TF_RequisicaoProdutoDetalhe() = default;

// Creates the header widgets without any data; bindHeader ties them to a record later. The exit
// and click handlers connected here dereference m_header, so they may run only after that.
void TF_RequisicaoProdutoDetalhe::buildHeader()
{
    auto *layout = new QVBoxLayout(clientArea());
    auto *header = new QGridLayout;
    layout->addLayout(header);
    DBText1 = new DBText(clientArea());
    cxDBDateEdit1 = new DBDateEdit(clientArea());
    cxDBDateEdit1->setObjectName(QStringLiteral("cxDBDateEdit1"));
    DBEdit1 = new DBEdit(clientArea());
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDigitsOnly(true);
    btnAlmoxarifado = sideButton(clientArea(), QStringLiteral("btnAlmoxarifado"), QStringLiteral("..."), QString());
    DBText2 = new DBText(clientArea());
    DBEdit2 = new DBEdit(clientArea());
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setDigitsOnly(true);
    DBEdit3 = new DBEdit(clientArea());
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setDigitsOnly(true);
    btnTipo = sideButton(clientArea(), QStringLiteral("btnTipo"), QStringLiteral("..."), QString());
    DBText3 = new DBText(clientArea());
    DBText4 = new DBText(clientArea());
    edtOrdemProducao = new DBEdit(clientArea());
    edtOrdemProducao->setObjectName(QStringLiteral("edtOrdemProducao"));
    edtOrdemProducao->setDigitsOnly(true);
    btnOrdemProducao = sideButton(clientArea(), QStringLiteral("btnOrdemProducao"), QStringLiteral("..."), QString());
    DBText5 = new DBText(clientArea());
    DBEdit4 = new DBEdit(clientArea());
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->setUpperCase(true);
    lblCodigoBarras = new QLabel(QStringLiteral("Código Barras"), clientArea());
    edtCodigoBarras = new QLineEdit(clientArea());
    edtCodigoBarras->setObjectName(QStringLiteral("edtCodigoBarras"));
    for (QToolButton *button : {btnAlmoxarifado, btnTipo, btnOrdemProducao})
        button->setMinimumWidth(24);

    int row = 0;
    // Places a caption, a field and, where given, a button and a text in columns 0 to 3, then
    // moves to the next row. It captures row by reference, so the code below goes on from the same
    // counter.
    const auto addRow = [&](const QString &caption, QWidget *field, QWidget *button = nullptr,
                            QWidget *text = nullptr) {
        header->addWidget(new QLabel(caption, clientArea()), row, 0);
        header->addWidget(field, row, 1);
        if (button)
            header->addWidget(button, row, 2);
        if (text)
            header->addWidget(text, row, 3);
        ++row;
    };
    addRow(QStringLiteral("Código"), DBText1);
    addRow(QStringLiteral("Data Movimento"), cxDBDateEdit1);
    addRow(QStringLiteral("Almoxarifado"), DBEdit1, btnAlmoxarifado, DBText2);
    addRow(QStringLiteral("Documento"), DBEdit2);
    addRow(QStringLiteral("Tipo Movimentação"), DBEdit3, btnTipo, DBText3);
    addRow(QStringLiteral("Espécie"), DBText4);
    addRow(QStringLiteral("Ordem Produção"), edtOrdemProducao, btnOrdemProducao, DBText5);
    header->addWidget(new QLabel(QStringLiteral("Observação"), clientArea()), row, 0);
    header->addWidget(DBEdit4, row++, 1, 1, 3);
    header->addWidget(lblCodigoBarras, row, 0);
    header->addWidget(edtCodigoBarras, row, 1, 1, 3);
    header->setColumnStretch(3, 1);

    GroupBox_Status = new QGroupBox(QStringLiteral("Situação"), clientArea());
    auto *status = new QVBoxLayout(GroupBox_Status);
    L_Status = new QLabel(GroupBox_Status);
    L_Status->setAlignment(Qt::AlignCenter);
    L_Status->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Memo_Status = new QPlainTextEdit(GroupBox_Status);
    Memo_Status->setReadOnly(true);
    Memo_Status->setFrameShape(QFrame::NoFrame);
    Memo_Status->setStyleSheet(QStringLiteral("color: blue;"));
    status->addWidget(L_Status);
    status->addWidget(Memo_Status);
    // The status box spans as many rows as row says. Seven addRow calls leave it at 7, the
    // observation raises it to 8 and the barcode line does not raise it, so the box covers rows 0
    // to 7 in column 4 and ends above the barcode line.
    header->addWidget(GroupBox_Status, 0, 4, row, 1);
    GroupBox_Status->hide();

    DBEdit1->onExit = [this] { DBEdit1Exit(); };
    DBEdit3->onExit = [this] { DBEdit3Exit(); };
    edtOrdemProducao->onExit = [this] { edtOrdemProducaoExit(); };
    EventGuard::connect(btnAlmoxarifado, &QToolButton::clicked, this,
                        &TF_RequisicaoProdutoDetalhe::btnAlmoxarifadoClick);
    EventGuard::connect(btnTipo, &QToolButton::clicked, this, &TF_RequisicaoProdutoDetalhe::btnTipoClick);
    EventGuard::connect(btnOrdemProducao, &QToolButton::clicked, this,
                        &TF_RequisicaoProdutoDetalhe::btnOrdemProducaoClick);
    new LookupKey(DBEdit1, btnAlmoxarifado);
    new LookupKey(DBEdit3, btnTipo);
    new LookupKey(DBEdit4, btnTipo);
    new LookupKey(edtOrdemProducao, btnOrdemProducao);
    FirstTabField = cxDBDateEdit1;
}

void TF_RequisicaoProdutoDetalhe::buildItems()
{
    toolbar()->addSeparator();
    B_Leitor = toolbar()->addButton(QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"), QString());
    SpeedButton1 = toolbar()->addButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Imprimir"), QString());

    auto *items = new QHBoxLayout;
    // The cast depends on buildHeader having given the client area a QVBoxLayout. The stretch of 1
    // hands the spare height to the items and not to the header.
    static_cast<QVBoxLayout *>(clientArea()->layout())->addLayout(items, 1);
    cxGrid1 = new DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->applyStyle(GridStyle::Default());
    items->addWidget(cxGrid1, 1);
    auto *panel = new QVBoxLayout;
    items->addLayout(panel);
    b_Adiciona = sideButton(clientArea(), QStringLiteral("b_Adiciona"), QStringLiteral("Adiciona"), QString());
    b_Modifica = sideButton(clientArea(), QStringLiteral("b_Modifica"), QStringLiteral("Modifica"), QString());
    b_Exclui = sideButton(clientArea(), QStringLiteral("b_Exclui"), QStringLiteral("Exclui"), QString());
    B_SelecionarTodos = sideButton(clientArea(), QStringLiteral("B_SelecionarTodos"), QStringLiteral("Marcar"),
                                   QStringLiteral("Marcar todas"));
    b_RequisitarLote = sideButton(clientArea(), QStringLiteral("b_RequisitarLote"), QStringLiteral("Lote"),
                                  QStringLiteral("Requisitar em Lote"));
    for (QToolButton *button : {b_Adiciona, b_Modifica, b_Exclui, B_SelecionarTodos, b_RequisitarLote})
        panel->addWidget(button);
    panel->addStretch();

    const std::pair<QToolButton *, void (TF_RequisicaoProdutoDetalhe::*)()> handlers[] = {
        {b_Adiciona, &TF_RequisicaoProdutoDetalhe::b_AdicionaClick},
        {b_Modifica, &TF_RequisicaoProdutoDetalhe::b_ModificaClick},
        {b_Exclui, &TF_RequisicaoProdutoDetalhe::b_ExcluiClick},
        {B_SelecionarTodos, &TF_RequisicaoProdutoDetalhe::B_SelecionarTodosClick},
        {b_RequisitarLote, &TF_RequisicaoProdutoDetalhe::b_RequisitarLoteClick}};
    for (const auto &[button, handler] : handlers)
        EventGuard::connect(button, &QToolButton::clicked, this, handler);

    // The grid's menu: its entries act on the item buttons only while these are enabled.
    clickWhenEnabled(Adiciona1, &QAction::triggered, b_Adiciona);
    clickWhenEnabled(Modifica1, &QAction::triggered, b_Modifica);
    clickWhenEnabled(Exclui1, &QAction::triggered, b_Exclui);
    SelecionarTodos1 = PopupMenu2->addAction(QStringLiteral("Selecionar Todos"));
    SelecionarTodos1->setObjectName(QStringLiteral("SelecionarTodos1"));
    SelecionarTodos1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    clickWhenEnabled(SelecionarTodos1, &QAction::triggered, B_SelecionarTodos);
    RequisitaremLote1 = PopupMenu2->addAction(QStringLiteral("Requisitar em Lote"));
    RequisitaremLote1->setObjectName(QStringLiteral("RequisitaremLote1"));
    RequisitaremLote1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    clickWhenEnabled(RequisitaremLote1, &QAction::triggered, b_RequisitarLote);
    // actions() returns the list as it stands now, so the two entries added above must already be
    // in the menu, or the grid would not receive them.
    cxGrid1->addCommands(PopupMenu2->actions());
    clickWhenEnabled(cxGrid1->view(), &QAbstractItemView::doubleClicked, b_Modifica);
}

// Runs before each item post, whether it comes from the item window, a scan or a click on the
// mark. Real changes must pass the closed check first and the gate second; an exception from
// either stops the post, and afterPost then sends nothing to the database.
void TF_RequisicaoProdutoDetalhe::qryRequisicaoProdutoItemBeforePost(Dataset &item)
{
    // The origin of an inserted item is remembered ahead of the checks, so it is kept even if one
    // of them refuses the post.
    if (item.state() == EditableRecord::State::Insert)
        V_OrigemProduto = item.field(Column::origem).asString();
    // A post that only marks the item skips the item rules once.
    if (Selecionado) {
        // The flag is used up by this one post. Left set, it would let the next real change pass
        // without the closed check and the gate.
        Selecionado = false;
        return;
    }
    refuseIfClosed(item.state() == EditableRecord::State::Insert ? ItemChange::Add : ItemChange::Change);
    m_gate.check(item, {*m_header, cxDBDateEdit1->text(), shownItem}, *F_RequisicaoProdutoItem);
    Selecionado = false;
}

// Another terminal may have stored the same box since the gate looked: the database keeps
// a box on one item, and the user who lost the race is told where the box went.
void TF_RequisicaoProdutoDetalhe::applyItem(Dataset &item)
{
    try {
        item.applyUpdates();
    } catch (const DatabaseError &) {
        // A transaction that a failure abandons answers nothing more until it is rolled back:
        // whoever started it tells the user after the rollback (see addScannedBox).
        if (!item.database().statementsUndoThemselves())
            throw;
        // Where the box went is looked up from the item's own values, so this has to come before
        // cancelUpdates takes the row out of the list. An item without an entry lot has no box to
        // look for, and the original database error is passed on.
        const auto taken = item.field(Column::idLoteEntrada).isNull() ? std::nullopt : m_gate.whereRequisitioned(item);
        // Outside a save nothing would store the row again: it leaves the list. A save keeps
        // it on screen for the user to correct.
        if (!item.database().inTransaction())
            item.cancelUpdates();
        if (taken)
            refuseWithDialog(*taken, QMessageBox::Critical);
        throw;
    }
}

// Ties the item dataset to its statements, hooks and grid. A new item passes through afterInsert
// for its defaults, beforePost for the checks and afterPost for storing, so code that adds items
// needs only to append, fill in and post.
void TF_RequisicaoProdutoDetalhe::setUpItemQuery()
{
    Dataset &items = qryRequisicaoProdutoItem;
    items.setSql(itemStatement);
    items.updateObject() = {RequisitionRecords::itemInsert(), RequisitionRecords::itemUpdate(),
                            RequisitionRecords::itemDelete()};
    Q_BuscaTipoMovimentacao.setSql(movementTypeStatement);

    // An item row carries its header's id, so a header still in Insert state is stored before the
    // item gets its values. The defaults set here can be overwritten afterwards: a scanned item
    // starts with quantity 1 and then takes the quantity of its lot.
    items.afterInsert = [this](Dataset &item) {
        if (m_header->state() == EditableRecord::State::Insert) {
            Grava();
            Altera();
        }
        item.setValue(Column::numeroCaixa, QVariant());
        item.setValue(Column::quantidade, 1.0);
        item.setValue(QStringLiteral("ID_REQUISICAO_PRODUTO_ITEM"),
                      ProximoSequencial(RequisitionRecords::itemSequence));
        item.setValue(Column::idRequisicaoProduto, m_header->field(Column::idRequisicaoProduto).value());
        item.setValue(QStringLiteral("USUARIO"), UsuarioBanco());
        item.setValue(QStringLiteral("NOME_TERMINAL"), NomeEstacao());
    };
    items.beforePost = [this](Dataset &item) { qryRequisicaoProdutoItemBeforePost(item); };
    // Inside a transaction the pending change is not settled here, because a rollback may still
    // undo it. Whoever opened the transaction calls commitUpdates after the commit, as
    // addScannedBox does.
    items.afterPost = [this](Dataset &item) {
        // Each item reaches the database as soon as it is posted.
        applyItem(item);
        if (!item.database().inTransaction())
            item.commitUpdates();
        applyDocumentRule();
    };
    items.beforeDelete = [this](Dataset &) { refuseIfClosed(ItemChange::Remove); };
    items.afterDelete = [this](Dataset &) { applyDocumentRule(); };
    // The hook can fire before bindHeader has run, hence the test for a null header. A closed
    // requisition is skipped because freezeWhileItems would make its fields editable again when it
    // has no items.
    items.afterScroll = [this](Dataset &) {
        if (m_header && m_header->isOpen() && !headerIsClosed())
            freezeWhileItems();
    };
    // The first column is the mark, with 1 for marked and 0 for unmarked; markedItems and the
    // loops over the marked rows compare with the text "1". Columns are bound by the names the
    // item statement gives, so renaming an alias there means changing it here too.
    cxGrid1->setDataset(
        items,
        {{Column::marcado, QString(), 30, {}, true, 1, 0},
         {QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 70},
         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 180},
         {Column::numeroCaixa, QStringLiteral("Caixa"), 90},
         {QStringLiteral("PESO"), QStringLiteral("Peso"), 80, QStringLiteral(",0.0000")},
         {QStringLiteral("CODIGO_UNIDADE_DIGITADA"), QStringLiteral("Unidade Medida"), 60},
         {Column::quantidade, QStringLiteral("Quantidade"), 80, QStringLiteral(",0.000")},
         {QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Valor Unitário"), 80, QStringLiteral(",0.00")},
         {QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 70},
         {QStringLiteral("DESCRICAO_OBJETO"), QStringLiteral("Descrição"), 150},
         {Column::dataAprovacao, QStringLiteral("Data Aprovação"), 90},
         {Column::usuarioAprovacao, QStringLiteral("Usuário"), 80}});
    // A click on the mark posts at once without the item rules.
    cxGrid1->model()->beforeCheck = [this] { Selecionado = true; };
}

// Reads whether the database user may request in batch, once for each window. The result is kept
// in m_batchAllowed because applyEditingState enables and disables the same button and menu entry
// later and must not give the right back.
void TF_RequisicaoProdutoDetalhe::readBatchRight()
{
    Query query(moduleDatabase());
    query.setSql(sqlLines(R"(
        SELECT * FROM (
           SELECT REQ_TODOS_PROD_ALMOXARIFADO
                 FROM KELTA_RH.FUNCIONARIO
                 WHERE USERNAME = USER) V
    )"));
    query.open();
    // A user without a FUNCIONARIO row has no right. The eof test has to come first, since without
    // a row there is no value to read.
    m_batchAllowed = !query.eof() && query.fields().first().asFloat() != 0;
    b_RequisitarLote->setVisible(m_batchAllowed);
    RequisitaremLote1->setEnabled(m_batchAllowed);
}

// Keeps the address of the caller's dataset, not a copy: the dataset has to stay alive as long as
// this window uses it, and values set here land in the caller's record.
void TF_RequisicaoProdutoDetalhe::bindHeader(Dataset &header)
{
    m_header = &header;
    DBText1->setField(header, Column::idRequisicaoProduto);
    cxDBDateEdit1->setField(header, Column::dataMovimento);
    DBEdit1->setField(header, Column::codigoAlmoxarifado);
    DBText2->setField(header, QStringLiteral("NOME"));
    DBEdit2->setField(header, QStringLiteral("DOCUMENTO"));
    DBEdit3->setField(header, Column::codigoTipoMovimentacao);
    DBText3->setField(header, QStringLiteral("DESCRICAO"));
    DBText4->setField(header, Column::especie);
    edtOrdemProducao->setField(header, Column::idTabelaPcp);
    DBText5->setField(header, Column::descricaoOp);
    DBEdit4->setField(header, QStringLiteral("OBSERVACAO"));
}

double TF_RequisicaoProdutoDetalhe::headerCompany() const { return m_header->field(Column::codigoEmpresa).asFloat(); }

bool TF_RequisicaoProdutoDetalhe::headerIsClosed() const
{
    return m_header->field(Column::situacao).asString() == fechada;
}

// Decides for the keyboard and the reader alike whether a scan may add an item. It is asked again
// at each scan and not only when the field is enabled, so a reader that is still open gets the
// same answer as the screen shows.
bool TF_RequisicaoProdutoDetalhe::takesScans() const
{
    return !headerIsClosed() && !rights().noInsert && !opensReadOnly();
}

// Passes on the database and the requisition's id rather than the situation in the loaded header,
// which does not show a closing done at another terminal since it was read.
void TF_RequisicaoProdutoDetalhe::refuseIfClosed(RequisitionState::ItemChange change)
{
    RequisitionState::refuseIfClosed(qryRequisicaoProdutoItem.database(),
                                     m_header->field(Column::idRequisicaoProduto).value(), change);
}
void TF_RequisicaoProdutoDetalhe::translateStatementsAhead()
{
    qryRequisicaoProdutoItem.translateAhead();
    Q_BuscaTipoMovimentacao.translateAhead();
}

// Sets the window up for the requisition now in the header. applyEditingState lays down the basic
// state of the controls. The items are read before applyDocumentRule and ConfiguraSobraProducao,
// since both ask whether there are any, and ConfiguraSobraProducao comes last because it overrides
// button states set earlier.
void TF_RequisicaoProdutoDetalhe::FormShow()
{
    sobraProducao = m_header->field(Column::sobraProducao).asInteger() == 1;
    // The starting point for DBEdit3Exit: leaving the type field with the same code then does not
    // count as a change.
    codigoTipoMovimentacaoOld = m_header->field(Column::codigoTipoMovimentacao).asFloat();
    applyEditingState();
    FirstTabField = cxDBDateEdit1;
    GroupBox_Status->hide();
    if (ConfigValor(QStringLiteral("UTILIZA_WF_PRODUCAO")).toString() == QLatin1String("1"))
        showApprovalStatus();
    reopenItems();
    applyDocumentRule();
    TF_DetailGrid5::FormShow();
    // A mark flag left over from the requisition shown before would let the first post here pass
    // unchecked.
    Selecionado = false;
    Q_BuscaTipoMovimentacao.setParam(QStringLiteral("codigo_tipo_movimentacao"),
                                     m_header->field(Column::codigoTipoMovimentacao).value());
    Q_BuscaTipoMovimentacao.open();
    // The production order's products are read again for this requisition.
    Q_BuscaOP.close();
    // Only the value 1 has a meaning later, in PegaNumeroCaixa. If the lookup finds nothing, the
    // null value converts to 0 and the labels are read as being without the company.
    ImprimeEmpresa = BuscaValor(QStringLiteral("kelta_pcp.parametro_numero_etiqueta"),
                                QStringLiteral("imprime_empresa"), QStringLiteral("codigo_empresa"), headerCompany())
                         .toInt();
    ConfiguraSobraProducao(sobraProducao);
}

// The parameter is set while the query is closed and takes effect on opening. Marks set on the
// rows are lost, since the statement reads them as 0.
void TF_RequisicaoProdutoDetalhe::reopenItems()
{
    qryRequisicaoProdutoItem.close();
    qryRequisicaoProdutoItem.setParam(QStringLiteral("id_requisicao_produto"),
                                      m_header->field(Column::idRequisicaoProduto).value());
    qryRequisicaoProdutoItem.open();
}

// Three cases are told apart. On a new requisition the date, warehouse, type and observation are
// open; on an existing open one only the document and the production order are; on a closed one
// none is. This is only the base: freezeWhileItems and ConfiguraSobraProducao adjust it afterwards
// according to the items and the movement type.
void TF_RequisicaoProdutoDetalhe::applyEditingState()
{
    const bool closed = headerIsClosed();
    const bool editing = m_header->state() == EditableRecord::State::Edit;
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{cxDBDateEdit1, DBEdit1, DBEdit3})
        setEditable(field, !closed && !editing);
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{DBEdit2, edtOrdemProducao})
        setEditable(field, !closed);
    setEditable(DBEdit4, !closed && !editing);
    // On a closed requisition the observation stays enabled though it cannot be edited; while an
    // open one is being edited it is disabled altogether, until freezeWhileItems finds no items
    // and opens it.
    DBEdit4->setEnabled(closed || !editing);
    setEditable(edtCodigoBarras, takesScans());
    // Visibility is settled here only for closed requisitions, because ConfiguraSobraProducao
    // returns at once for those. For open ones that method shows or hides the same widgets.
    if (closed)
        for (QWidget *widget : std::initializer_list<QWidget *>{lblCodigoBarras, edtCodigoBarras, B_Leitor})
            widget->setVisible(sobraProducao);
    btnAlmoxarifado->setEnabled(!closed);
    btnTipo->setEnabled(!closed && !editing);
    btnOrdemProducao->setEnabled(!closed);
    // Nothing writes a closed requisition: Novo would store the header before the next one.
    for (QToolButton *button :
         {B_Novo, B_Grava, B_Leitor, b_Adiciona, b_Modifica, b_Exclui, B_SelecionarTodos, b_RequisitarLote})
        button->setEnabled(!closed);
    // The loop above has just enabled this button together with the others, so the user's right
    // has to be applied after it.
    b_RequisitarLote->setEnabled(!closed && m_batchAllowed);
    for (QAction *action : {Novo1, Grava1, Adiciona1, Modifica1, Exclui1, SelecionarTodos1})
        action->setEnabled(!closed);
    RequisitaremLote1->setEnabled(!closed && m_batchAllowed);
    cxGrid1->setReadOnly(closed);
}

// Derives the approval state from two fields. Without an approval date the requisition is waiting,
// whatever else it holds; with a date and no justification it is approved; with both it is
// rejected and the justification is shown. The date alone thus does not mean approval.
void TF_RequisicaoProdutoDetalhe::showApprovalStatus()
{
    const Field &approval = m_header->field(Column::dataAprovacao);
    const Field &rejection = m_header->field(QStringLiteral("JUSTIFICATIVA_REPROVACAO"));
    if (approval.isNull()) {
        L_Status->setText(QStringLiteral("Aguardando Aprovação"));
        Memo_Status->clear();
    } else if (rejection.isNull()) {
        L_Status->setText(QStringLiteral("Aprovada"));
        Memo_Status->setPlainText(QStringLiteral("Data Aprovação: %1\nAprovado por: %2")
                                      .arg(approval.asString(), m_header->field(Column::usuarioAprovacao).asString()));
    } else {
        L_Status->setText(QStringLiteral("Reprovada"));
        Memo_Status->setPlainText(rejection.asString());
    }
    GroupBox_Status->show();
    const bool editing = m_header->state() == EditableRecord::State::Edit;
    for (QToolButton *button : {b_Adiciona, b_Modifica, b_Exclui})
        button->setEnabled(!editing);
}

// The document number can be changed only while there are no items. It is worked out again after
// each stored or deleted item, so deleting the last one opens the field again.
void TF_RequisicaoProdutoDetalhe::applyDocumentRule()
{
    if (!m_header || headerIsClosed())
        return;
    DBEdit2->setEnabled(qryRequisicaoProdutoItem.isEmpty());
}

// Warehouse and movement type are locked as soon as one item exists, since the items were taken
// under them. The production order additionally needs a type that handles leftovers: with no items
// but an ordinary type, the first two open and the order stays locked.
void TF_RequisicaoProdutoDetalhe::freezeWhileItems()
{
    const bool noItems = qryRequisicaoProdutoItem.isEmpty();
    for (QLineEdit *field : std::initializer_list<QLineEdit *>{DBEdit1, DBEdit3})
        setEditable(field, noItems);
    btnAlmoxarifado->setEnabled(noItems);
    btnTipo->setEnabled(noItems);
    const bool leftover = m_header->field(Column::sobraProducao).asInteger() == 1;
    setEditable(edtOrdemProducao, noItems && leftover);
    btnOrdemProducao->setEnabled(noItems && leftover);
    if (noItems) {
        DBEdit4->setEnabled(true);
        setEditable(DBEdit4, true);
    }
}

// Switches an open requisition between two ways of working. With a leftover type the items come
// from scanned boxes of a production order, so the order and barcode fields appear and entry by
// hand is disabled. With any other type the order is emptied, the barcode controls are hidden and
// the reader port is released.
void TF_RequisicaoProdutoDetalhe::ConfiguraSobraProducao(bool leftover)
{
    if (headerIsClosed())
        return;
    if (leftover) {
        const bool noItems = qryRequisicaoProdutoItem.isEmpty();
        edtOrdemProducao->setEnabled(noItems);
        setEditable(edtOrdemProducao, noItems);
        btnOrdemProducao->setEnabled(noItems);
        for (QWidget *widget : std::initializer_list<QWidget *>{lblCodigoBarras, edtCodigoBarras, B_Leitor})
            widget->show();
        b_Adiciona->setEnabled(false);
        b_Modifica->setEnabled(false);
        parametroPeriferico = CarregaParametroPeriferico(EmpresaAtual().toInt(), NomeEstacao());
        // A terminal marked as having no serial port leaves the reader button disabled and its
        // port unconfigured; the barcode field still works there with a keyboard scanner.
        B_Leitor->setEnabled(parametroPeriferico.TerminalSemPortaSerial == 0 && takesScans());
        if (B_Leitor->isEnabled())
            m_reader->configure(parametroPeriferico);
        return;
    }
    // No reader feeds a requisition that takes no barcodes.
    m_reader->close();
    Q_BuscaOP.close();
    // The order is cleared only in a header that is being edited, so merely looking at a
    // requisition does not change its record.
    if (m_header->isEditing()) {
        m_header->setValue(Column::idTabelaPcp, QVariant());
        m_header->setValue(Column::descricaoOp, QVariant());
    }
    edtOrdemProducao->setEnabled(false);
    btnOrdemProducao->setEnabled(false);
    for (QWidget *widget : std::initializer_list<QWidget *>{lblCodigoBarras, edtCodigoBarras, B_Leitor})
        widget->hide();
}

// Fills in the warehouse name for the typed code. An empty code only clears the name; a code not
// found clears both name and code before the refusal, so the record does not keep an invalid
// warehouse.
void TF_RequisicaoProdutoDetalhe::DBEdit1Exit()
{
    const QString code = DBEdit1->text().trimmed();
    if (code.isEmpty()) {
        if (m_header->isEditing())
            m_header->setValue(QStringLiteral("NOME"), QVariant());
        return;
    }
    // The search is limited to the header's company, so a code that exists only in another company
    // counts as unknown. The company is a double and is printed with format 'f' and no decimals:
    // 1234567 becomes "1234567", where the default format would give "1.23457e+06".
    const QVariant name = BuscaValor(QStringLiteral("kelta_mat.v_almoxarifado"), QStringLiteral("nome"),
                                     QStringLiteral("codigo_almoxarifado"), code,
                                     QStringLiteral(" codigo_empresa = %1").arg(headerCompany(), 0, 'f', 0));
    if (m_header->isEditing())
        m_header->setValue(QStringLiteral("NOME"), name);
    if (name.isNull()) {
        if (m_header->isEditing())
            m_header->setValue(Column::codigoAlmoxarifado, QVariant());
        refuse(QStringLiteral("O Almoxarifado informado não existe ou inativo no Sistema!"), QMessageBox::Warning,
               QStringLiteral(".:: Advetência ::."));
    }
}

// Checks the typed movement type and copies its settings into the header, among them the leftover
// flag, account and cost object that addScannedBox uses later. The refusal for an unknown type
// must not return, since the copying below needs a row in the result.
void TF_RequisicaoProdutoDetalhe::DBEdit3Exit()
{
    codigoTipoMovimentacaoNew = DBEdit3->text().toDouble();
    if (DBEdit3->text().trimmed().isEmpty()) {
        if (m_header->isEditing()) {
            m_header->setValue(QStringLiteral("DESCRICAO"), QVariant());
            m_header->setValue(Column::especie, QVariant());
        }
        // Emptying the field forgets the last type. If 12 is cleared and typed again, 0 is
        // compared with 12 and the leftover setup runs once more.
        codigoTipoMovimentacaoOld = 0;
        return;
    }
    Q_BuscaTipoMovimentacao.setParam(QStringLiteral("codigo_tipo_movimentacao"), codigoTipoMovimentacaoNew);
    Q_BuscaTipoMovimentacao.open();
    if (Q_BuscaTipoMovimentacao.isEmpty()) {
        if (m_header->isEditing())
            m_header->setValue(Column::codigoTipoMovimentacao, QVariant());
        DBEdit3->setFocus();
        refuse(QStringLiteral("O Tipo de Movimentação informado não existe!"), QMessageBox::Warning,
               QStringLiteral(".:: Advetência ::."));
    }
    const auto copy = [this](const char *to, const char *from) {
        m_header->setValue(QString::fromLatin1(to), Q_BuscaTipoMovimentacao.field(QString::fromLatin1(from)).value());
    };
    copy("SOBRA_PRODUCAO", "SOBRA_PRODUCAO");
    copy("DESCRICAO", "DESCRICAO");
    copy("ESPECIE", "ESPECIE_RELACIONADA");
    copy("CONTA_SOBRA", "CONTA_SOBRA");
    copy("OBJ_CUSTO_SOBRA", "OBJ_CUSTO_SOBRA");
    copy("REQUER_OBJETO_CUSTO", "REQUER_OBJETO_CUSTO");
    const bool changed = codigoTipoMovimentacaoOld != codigoTipoMovimentacaoNew;
    // Passing through the field without a change must not configure again in Edit state: for an
    // ordinary type that would empty the order fields, and for a leftover type it would set the
    // reader up anew.
    if (m_header->state() == EditableRecord::State::Insert
        || (m_header->state() == EditableRecord::State::Edit && changed)) {
        sobraProducao = m_header->field(Column::sobraProducao).asInteger() == 1;
        ConfiguraSobraProducao(sobraProducao);
        // Shift+Tab goes back where the user wants to go.
        if (DBEdit3->exitReason() != Qt::BacktabFocusReason && edtOrdemProducao->isEnabled()
            && edtOrdemProducao->isVisible())
            edtOrdemProducao->setFocus();
    }
    // Updated only after the comparison above; set earlier, it would make every code look
    // unchanged.
    codigoTipoMovimentacaoOld = codigoTipoMovimentacaoNew;
}

void TF_RequisicaoProdutoDetalhe::edtOrdemProducaoExit()
{
    if (edtOrdemProducao->text().trimmed().isEmpty())
        return;
    // The order is searched by the id in the header record, not by the text on screen. The result
    // stays open afterwards, and readScan uses it to check the product of each box.
    openProductionOrder();
    // The result is also empty for an order that exists but has no open item, because the
    // statement joins the order's items and keeps only those with situation A.
    if (Q_BuscaOP.isEmpty()) {
        edtOrdemProducao->setFocus();
        if (m_header->isEditing()) {
            m_header->setValue(Column::idTabelaPcp, QVariant());
            m_header->setValue(Column::descricaoOp, QVariant());
        }
        refuseWithDialog(QStringLiteral("Ordem de Produção não pertence a Empresa selecionada ou não está "
                                        "Ativa/Iniciada no controle de Produção!"),
                         QMessageBox::Warning);
    }
    if (m_header->isEditing())
        m_header->setValue(Column::descricaoOp, Q_BuscaOP.field(QStringLiteral("DESCRICAO")).value());
}

// Lets the clerk pick a warehouse from a search. A null result means nothing was chosen and the
// header stays as it was. The exit handler is called directly, since a value set by code does not
// pass through leaving the field; it fills in the name and checks the code.
void TF_RequisicaoProdutoDetalhe::btnAlmoxarifadoClick()
{
    DBEdit1->setFocus();
    const QVariant code =
        F_PesquisaGlobal5->Open(QStringLiteral("SELECT /*PRG#7635*/ codigo_almoxarifado \"Código\", a.nome \"Nome\" "
                                               "FROM kelta_mat.v_almoxarifado a WHERE a.codigo_empresa = %1")
                                    .arg(headerCompany(), 0, 'f', 0),
                                1, 2, 3, pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    m_header->edit();
    m_header->setValue(Column::codigoAlmoxarifado, code);
    DBEdit1Exit();
}

void TF_RequisicaoProdutoDetalhe::btnTipoClick()
{
    DBEdit3->setFocus();
    QString sql = QStringLiteral(
        "SELECT /*PRG#7635*/ descricao \"Movimentacao\", codigo_tipo_movimentacao \"Código\", "
        "DECODE(classificacao, 'S', 'Outras Saídas', 'R', 'Requisição') \"Classificação\" "
        "FROM Kelta_Mat.tipo_movimentacao where operacao = 'S' and  (classificacao = 'S' or classificacao = 'R')");
    // With the workflow in use, the list offers only types that need approval, the same
    // restriction that movementTypeStatement applies when DBEdit3Exit checks the choice.
    if (ConfigValor(QStringLiteral("UTILIZA_WF_PRODUCAO")).toString() == QLatin1String("1"))
        sql += QStringLiteral(" and necessita_aprovacao = 1 ");
    const QVariant code = F_PesquisaGlobal5->Open(sql, 2, 1, 1, pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    m_header->edit();
    m_header->setValue(Column::codigoTipoMovimentacao, code);
    DBEdit3Exit();
}

void TF_RequisicaoProdutoDetalhe::btnOrdemProducaoClick()
{
    edtOrdemProducao->setFocus();
    // The search takes finished text without parameters, so the company is written in place of
    // :codigo_empresa. WHERE 1 = 1 is there because the shared condition begins with AND. This
    // list does not look at the order's items; edtOrdemProducaoExit does so for the order chosen.
    const QString sql =
        QStringLiteral("SELECT /*PRG#7635*/ t.id_tabela_pcp \"Código\", t.descricao \"descrição\""
                       "  FROM kelta_pcp.tabela_pcp t"
                       "  JOIN kelta_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao"
                       "  LEFT JOIN kelta_pcp.parametros p ON p.codigo_empresa = lp.codigo_empresa"
                       " WHERE 1 = 1")
        + QString(productionOrderCondition)
              .replace(QLatin1String(":codigo_empresa"), RequisitionRecords::codeText(headerCompany()))
        + QStringLiteral(" ORDER BY t.prioridade");
    const QVariant code = F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    m_header->edit();
    m_header->setValue(Column::idTabelaPcp, code);
    edtOrdemProducaoExit();
}

// Called before items are added, changed, deleted or requested in batch. The callers commit
// pending input first; otherwise a value still being typed would not yet count as a change and
// would miss the save.
void TF_RequisicaoProdutoDetalhe::saveHeaderFirst()
{
    // A header as it was read has nothing to store: saving it would only stamp it again and
    // stop another terminal adding items to the same requisition.
    if (!m_header->editHoldsChanges())
        return;
    Grava();
    Altera();
}

// Counts marked items only up to stopAt, so a caller can ask for none, one or several cheaply:
// with stopAt 2 and 500 marked rows it ends at the second. It reads by row number and does not
// move the current record, so no scroll hook runs.
int TF_RequisicaoProdutoDetalhe::markedItems(int stopAt) const
{
    const Dataset &items = qryRequisicaoProdutoItem;
    const int column = items.fieldIndex(Column::marcado);
    int marked = 0;
    for (int row = 0; row < items.recordCount() && marked < stopAt; ++row)
        if (items.valueAt(row, column).toString() == QLatin1String("1"))
            ++marked;
    return marked;
}

void TF_RequisicaoProdutoDetalhe::b_AdicionaClick()
{
    commitPendingInput(this);
    saveHeaderFirst();
    // The item window takes the reader port itself.
    if (sobraProducao)
        m_reader->close();
    Dataset &items = qryRequisicaoProdutoItem;
    // The item window works on the same dataset and may leave another row current, so the place is
    // noted here and restored after it closes.
    const Dataset::Bookmark current = items.bookmark();
    F_RequisicaoProdutoItem->NovoRegistro(items);
    items.gotoBookmark(current);
}

// Changes the one marked item, not the row under the cursor; a double click on the grid arrives
// here as well. With none marked it refuses. With several it explains, removes all the marks and
// stops, so that the clerk marks just one.
void TF_RequisicaoProdutoDetalhe::b_ModificaClick()
{
    commitPendingInput(this);
    refuseIfClosed(ItemChange::Change);
    if (sobraProducao)
        m_reader->close();
    Dataset &items = qryRequisicaoProdutoItem;
    const int marked = markedItems(2);
    if (marked == 0)
        refuse(QStringLiteral("Nenhum registro encontrado para alterar!"), QMessageBox::Critical);
    if (marked > 1) {
        const Dataset::Bookmark current = items.bookmark();
        MessageService::show({QStringLiteral(".:: Adivertência ::."),
                              QStringLiteral("Selecione um único registro para alterar."), QMessageBox::Information,
                              QMessageBox::Ok});
        for (items.first(); !items.eof(); items.next()) {
            if (items.field(Column::marcado).asString() != QLatin1String("1"))
                continue;
            // Set again for each row because the beforePost hook clears it at each post. Set once
            // before the loop, it would cover the first row only, and the others would go through
            // the item rules.
            Selecionado = true;
            items.edit();
            items.setValue(Column::marcado, 0);
            items.post();
        }
        items.gotoBookmark(current);
        abortSilently();
    }
    // Moves to the marked row, which need not be the current one. The bookmark is taken after
    // this, so the cursor ends on the item that was changed.
    items.locate(Column::marcado, QStringLiteral("1"));
    const Dataset::Bookmark chosen = items.bookmark();
    saveHeaderFirst();
    F_RequisicaoProdutoItem->AlteraRegistro(items);
    items.gotoBookmark(chosen);
}

void TF_RequisicaoProdutoDetalhe::b_ExcluiClick()
{
    commitPendingInput(this);
    if (!ConfirmaExclusao(QStringLiteral("Deseja Excluir o(s) Registro(s) Selecionado(s) ?")))
        abortSilently();
    Dataset &items = qryRequisicaoProdutoItem;
    if (items.isEmpty())
        refuse(QStringLiteral("Nenhum registro encontrado para deletar!"), QMessageBox::Critical);
    const Dataset::Bookmark current = items.bookmark();
    items.first();
    // The cursor advances only past unmarked rows. Deleting a marked one brings the following row
    // into its place: with A and B marked, deleting A makes B current, and a call to next would
    // skip it. The loop therefore relies on ExcluiRegistro either removing the row or throwing.
    while (!items.eof()) {
        if (items.field(Column::marcado).asString() != QLatin1String("1")) {
            items.next();
            continue;
        }
        // The save stands inside the loop so that it happens only when a marked item is really
        // found. From the second item on there are normally no header changes left and the call
        // does nothing.
        saveHeaderFirst();
        F_RequisicaoProdutoItem->ExcluiRegistro(items, false, QMessageBox::Yes);
    }
    items.gotoBookmark(current);
}

// Marks each item and does not toggle: rows already marked stay so. Each mark is an ordinary post,
// so the flag that skips the item rules has to be raised again for every row. The cursor is left
// at the end of the list.
void TF_RequisicaoProdutoDetalhe::B_SelecionarTodosClick()
{
    commitPendingInput(this);
    Dataset &items = qryRequisicaoProdutoItem;
    if (items.isEmpty())
        return;
    for (items.first(); !items.eof(); items.next()) {
        Selecionado = true;
        items.edit();
        items.setValue(Column::marcado, 1);
        items.post();
    }
}

// Requests items for many boxes at once in a separate window. Warehouse and movement type have to
// be filled in first, and the focus goes to the missing field before the message so that the clerk
// can correct it straight away.
void TF_RequisicaoProdutoDetalhe::b_RequisitarLoteClick()
{
    commitPendingInput(this);
    if (!m_header->isEditing())
        abortSilently();
    if (DBEdit1->text().trimmed().isEmpty()) {
        DBEdit1->setFocus();
        refuse(QStringLiteral("Almoxarifado deve ser informado."), QMessageBox::Information);
    }
    if (DBEdit3->text().trimmed().isEmpty()) {
        DBEdit3->setFocus();
        refuse(QStringLiteral("Tipo Movimentação deve ser informado."), QMessageBox::Information);
    }
    // The boxes become items of a header that exists in the database.
    saveHeaderFirst();
    // The window is created at first use and kept, so later calls find it as it was left.
    if (!F_Requisitar_Produto_Lote)
        F_Requisitar_Produto_Lote = new TF_Requisitar_Produto_Lote(this);
    execReturningFocus(*F_Requisitar_Produto_Lote);
}

// A new requisition has no movement type yet, so it starts as an ordinary one, without barcode
// controls and with the reader port released. Choosing a leftover type in DBEdit3Exit brings them
// back.
void TF_RequisicaoProdutoDetalhe::B_NovoClick()
{
    TF_DetailGrid5::B_NovoClick();
    ConfiguraSobraProducao(false);
}

// A spontaneous hide comes from the window system, for example when the window is minimised, and
// leaves the reader open. A hide made by the program ends the reading and frees the port.
void TF_RequisicaoProdutoDetalhe::hideEvent(QHideEvent *event)
{
    // Scans reach only the requisition on screen.
    if (!event->spontaneous())
        m_reader->close();
    TF_DetailGrid5::hideEvent(event);
}

void TF_RequisicaoProdutoDetalhe::setUpBarcodeReading()
{
    // The 3 in the ORDER BY is the third column selected, the label date, so adding or moving
    // columns before it would change the order of the rows.
    Q_BuscaOP.setSql(productionOrderStatement
                     + QStringList{productionOrderCondition, QStringLiteral(" ORDER BY t.prioridade, 3")});

    new FieldExitWatcher(edtCodigoBarras, [this] { edtCodigoBarrasExit(); });
    // A keyboard scanner ends each label with Enter and may type the next one at once: the
    // label is read where it was typed, and the field keeps the focus for the next.
    // With nothing typed, Enter moves on as everywhere.
    EnterKeyNavigator::leaveEnterTo(edtCodigoBarras);
    // This is Qt's plain connect, so the guard is put around the reading by hand: refusals and
    // silent aborts travel as exceptions and must not escape into Qt's event loop.
    connect(edtCodigoBarras, &QLineEdit::returnPressed, this, [this] {
        if (edtCodigoBarras->text().trimmed().isEmpty())
            focusNextChild();
        else
            EventGuard::run([this] { edtCodigoBarrasExit(); });
    });
    m_reader = new ReaderPort(ComPortLeitor, DataPacketLeitor, this,
                              [this](const QString &code) { DataPacketLeitorPacket(code); });
    EventGuard::connect(B_Leitor, &QToolButton::clicked, this, &TF_RequisicaoProdutoDetalhe::B_LeitorClick);
}

void TF_RequisicaoProdutoDetalhe::B_LeitorClick()
{
    if (B_Leitor->isVisible() && B_Leitor->isEnabled())
        m_reader->editSettings(parametroPeriferico);
}

// The result is kept open for the scans that follow. It has to be closed when the order or
// requisition changes, as FormShow and ConfiguraSobraProducao do, because readScan opens it only
// when it finds it closed.
void TF_RequisicaoProdutoDetalhe::openProductionOrder()
{
    Q_BuscaOP.close();
    Q_BuscaOP.setParam(QStringLiteral("id_tabela_pcp"), m_header->field(Column::idTabelaPcp).value());
    Q_BuscaOP.setParam(QStringLiteral("codigo_empresa"), headerCompany());
    Q_BuscaOP.open();
}

// Tells the clerk why a label was refused but does not stop the caller: it returns the box as
// read, and readScan ends the reading when that is empty.
QString TF_RequisicaoProdutoDetalhe::PegaNumeroCaixa(const QString &Codigo)
{
    const BarcodeLayouts::BoxNumber read = m_layouts.boxNumber(Codigo, ImprimeEmpresa == 1);
    if (!read.refusal.isEmpty())
        MessageService::show({advertencia, read.refusal, QMessageBox::Critical, QMessageBox::Ok});
    return read.box;
}

// Reached by leaving the field, by Enter and from the serial reader. endScan empties the field
// after each reading, so the exit that follows an Enter finds no text and the same label is not
// read twice.
void TF_RequisicaoProdutoDetalhe::edtCodigoBarrasExit()
{
    if (edtCodigoBarras->text().isEmpty())
        return;
    // Whatever the outcome, the field is ready for the next scan and the grid shows the
    // items as stored.
    try {
        // Refusals and aborts leave readScan as exceptions, so the clean-up stands in both paths;
        // the exception is passed on for the caller's guard.
        readScan();
    } catch (...) {
        endScan();
        throw;
    }
    endScan();
}

// Takes one label from text to stored item: box number, lookup of its lot, checks, insertion. The
// lookup has to come before the checks and addScannedBox, because both work on what it found. Each
// refusal leaves by exception, so addScannedBox is reached only by an accepted box.
void TF_RequisicaoProdutoDetalhe::readScan()
{
    // The one gate of both entry paths, the keyboard and the reader.
    if (!takesScans())
        abortSilently();
    const QString box = PegaNumeroCaixa(edtCodigoBarras->text());
    if (box.isEmpty())
        abortSilently();
    const LeftoverScan::Requisition requisition = scannedInto();
    m_leftoverScan.lookUp(box, requisition);
    if (!Q_BuscaOP.isOpen())
        openProductionOrder();
    // Answers whether the order has the product by moving to its row in Q_BuscaOP, so the current
    // record of that query changes with each check.
    const auto inProductionOrder = [this](const QVariant &product) {
        return Q_BuscaOP.locate(Column::sequencialProduto, product);
    };
    if (const auto refusal = m_leftoverScan.refusal(box, requisition, inProductionOrder))
        refuseWithDialog(refusal->message,
                         refusal->severity == LeftoverScan::Refusal::Severity::Error ? QMessageBox::Critical
                                                                                     : QMessageBox::Warning);
    addScannedBox(box);
}

LeftoverScan::Requisition TF_RequisicaoProdutoDetalhe::scannedInto() const
{
    // The values are matched by position with the members of Requisition: date, company, warehouse
    // code, warehouse name. Changing the order of those members means changing this line.
    return {m_header->field(Column::dataMovimento).value(), headerCompany(),
            m_header->field(Column::codigoAlmoxarifado).asFloat(), m_header->field(QStringLiteral("NOME")).asString()};
}

// Turns the box found by readScan into an item. Product, weight, quantity, cost and warehouse come
// from the lot; the cost object and the CODIGO_EMPENHO value come from the header, where
// DBEdit3Exit copied them from the movement type.
void TF_RequisicaoProdutoDetalhe::addScannedBox(const QString &box)
{
    Query &lot = m_leftoverScan.lot();
    Dataset &item = qryRequisicaoProdutoItem;
    const auto fromLot = [&](const char *column) { return lot.field(QLatin1String(column)).value(); };
    // A new header is stored by itself first; then the item's number and its row are
    // written together, in one commit.
    if (m_header->state() == EditableRecord::State::Insert) {
        // Left to the afterInsert hook, this save would run inside the transaction below, and a
        // refused box would take the new header with it.
        Grava();
        Altera();
    }
    try {
        // Nothing in a reading passes over a failed statement, so a failure ends the whole of it
        // and its statements take no savepoint each. It is rolled back before anyone is told.
        Transaction transaction(item.database(), Database::StatementFailure::AbandonsTheTransaction);
        // Appending runs the afterInsert hook, which gives the item its id, header id, user and
        // terminal. It stands inside the transaction so that all the item's statements succeed or
        // fail together.
        item.append();
        item.setValue(QStringLiteral("ORIGEM"), QStringLiteral("P"));
        item.setValue(Column::sequencialProduto, fromLot("SEQUENCIAL_PRODUTO"));
        item.setValue(QStringLiteral("PRODUTO"), fromLot("CODIGO_PRODUTO"));
        item.setValue(QStringLiteral("CODIGO_OBJETO_CUSTO"),
                      m_header->field(QStringLiteral("OBJ_CUSTO_SOBRA")).value());
        item.setValue(QStringLiteral("PESO"), fromLot("PESO"));
        item.setValue(Column::quantidade, fromLot("QUANTIDADE"));
        item.setValue(QStringLiteral("CODIGO_UNIDADE_DIGITADA"), fromLot("CODIGO_UNIDADE_MEDIDA"));
        item.setValue(QStringLiteral("CODIGO_EMPENHO"), m_header->field(QStringLiteral("CONTA_SOBRA")).value());
        item.setValue(QStringLiteral("VALOR_UNITARIO"), fromLot("CUSTO"));
        item.setValue(Column::idLoteEntrada, fromLot("ID_LOTE_ENTRADA"));
        item.setValue(Column::codigoAlmoxarifado, fromLot("CODIGO_ALMOXARIFADO"));
        item.setValue(Column::numeroCaixa, box.trimmed());
        // The post runs the closed check and the gate, then applyItem sends the row. A database
        // error there comes straight back to the handlers below, and commitUpdates is left for
        // after the commit.
        item.post();
        transaction.commit();
    } catch (const DatabaseError &) {
        // The transaction object has gone out of scope by now and its statements are rolled back,
        // so the database can answer the question that follows. If no other requisition holds the
        // box, the original error is passed on.
        forgetScannedBox(item);
        // Most likely another terminal stored the box since the gate looked.
        m_gate.refuseIfRequisitioned(fromLot("ID_LOTE_ENTRADA"), box.trimmed());
        throw;
    } catch (...) {
        forgetScannedBox(item);
        throw;
    }
    // Settles the change in the list only once the commit has succeeded; before that,
    // forgetScannedBox must still be able to take the row out.
    item.commitUpdates();
}

// A refused box leaves no row behind: the reading ends there.
void TF_RequisicaoProdutoDetalhe::forgetScannedBox(Dataset &item)
{
    // A failure can strike while the item is still being filled in or after it was posted to the
    // list. The first call drops an open edit, the second a posted row that was not yet settled.
    item.cancel();
    item.cancelUpdates();
}

// Prepares the window for the next label after success and failure alike. The items are read again
// with the parameter already set, so the grid shows what the database holds and not what was
// attempted.
void TF_RequisicaoProdutoDetalhe::endScan()
{
    edtCodigoBarras->clear();
    // The focus is set after the current event has run its course, since this may be called while
    // the field is just losing it. The timer is bound to the field and does not fire if that has
    // been destroyed; a field hidden or disabled meanwhile is left alone.
    QTimer::singleShot(0, edtCodigoBarras, [field = edtCodigoBarras] {
        if (field->isVisible() && field->isEnabled())
            field->setFocus();
    });
    Dataset &items = qryRequisicaoProdutoItem;
    // An item left half filled by an aborted reading is dropped first, so that closing the query
    // does not meet an open edit.
    if (items.isEditing())
        items.cancel();
    items.close();
    items.open();
    items.last();
}

void TF_RequisicaoProdutoDetalhe::DataPacketLeitorPacket(const QString &Str)
{
    // A reader left open never writes into a requisition that takes no scans.
    if (!edtCodigoBarras->isVisible() || !takesScans())
        return;
    // The label goes through the barcode field, so both entry paths share the same checks. Setting
    // the text by code triggers neither Enter nor an exit, which is why the handler is called
    // directly; a packet of blanks only is ignored.
    edtCodigoBarras->setText(Str.trimmed());
    if (!edtCodigoBarras->text().isEmpty())
        edtCodigoBarrasExit();
}
