/*
 * Lists the free lots of one product in the requisition's warehouse, lets the user tick them and
 * turns the ticked ones into requisition items in one go. The filters say what to list and which
 * account and cost object to charge; each is checked when left, and the accounting rules are
 * checked again before listing and before storing. Ticks and edited quantities live in the rows of
 * Q_ConsultaGrid, so they last only until it is closed or listed anew. Storing is left to m_store,
 * after which the detail reloads its items and this window closes.
 */
#include "requisition/U_Requisitar_Produto_Lote.h"

#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLines.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FieldLook.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/PendingInput.h"
#include "platform/ui/ToolbarStrip.h"
#include "requisition/ItemLookups.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/RequisitionState.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Column = RequisitionRecords::Column;
using namespace RequisitionMessages;

// The destructor sets this back to null, so the pointer does not outlive a window that deletes
// itself on closing.
TF_Requisitar_Produto_Lote *F_Requisitar_Produto_Lote = nullptr;

namespace {

// Columns of the box list.
const QString sel = QStringLiteral("SEL");
// These names must equal the quoted aliases in boxListStatement letter for letter, as the grid and
// tickedBoxes find their columns by them.
const QString numeroCaixa = QStringLiteral("Número Caixa");
const QString pesoLiquido = QStringLiteral("Peso Liq.");
const QString qtd = QStringLiteral("Qtd.");
const QString unidade = QStringLiteral("Unidade");
const QString codigoMaterial = QStringLiteral("CODIGO_MATERIAL");

// A lot is free while it is neither shipped, cancelled, reserved for an order nor taken by
// a requisition item.
const QString freeLot = QStringLiteral("   AND L.EXPEDIDO = 0 AND L.CANCELADO = 0"
                                       "   AND L.ID_ITEM_PEDIDO_LOTE IS NULL AND L.ID_REQUISICAO_PRODUTO_ITEM IS NULL");

// Chamber 0 means all chambers: DECODE then returns 0, and 0 = 0 holds for each lot, even one
// without a chamber. With chamber 5 it returns the lot's own chamber, so only lots in 5 remain.
// SEL starts at 0, so a new listing has no ticks. freeLot begins with AND and therefore has to
// follow the WHERE conditions.
const QStringList boxListStatement = sqlLines(R"(
    SELECT L.NUMERO_CAIXA "Número Caixa", L.DATA_PRODUCAO "Data Produção", L.DATA_VALIDADE "Data Validade",
           L.PESO "Peso Liq.", L.ID_TABELA_PCP "Ordem Produção", L.ID_ORDEM_VENDA "Ordem Venda", 0 SEL,
           L.ID_LOTE_ENTRADA, L.QUANTIDADE "Qtd.", M.CODIGO_UNIDADE_MEDIDA "Unidade",
           P.CODIGO_MATERIAL, P.SEQUENCIAL_PRODUTO
      FROM KELTA_PCP.LOTE_ENTRADA L
      JOIN KELTA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
      JOIN KELTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
     WHERE L.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO
       AND L.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO
       AND DECODE(:ID_CAMARA, 0, :ID_CAMARA, L.ID_CAMARA) = :ID_CAMARA
)") + QStringList{freeLot};

const QStringList chamberStatement = sqlLines(R"(
    SELECT C.DESCRICAO FROM KELTA_MAT.CAMARA C WHERE C.ID_CAMARA = :ID_CAMARA
)");

// The product, when it has free lots in the warehouse and chamber.
const QStringList productStatement = sqlLines(R"(
    SELECT P.CODIGO_PRODUTO, P.DESCRICAO
      FROM KELTA_VEN.PRODUTO P
      JOIN KELTA_PCP.LOTE_ENTRADA L ON L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
     WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO
       AND L.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO
       AND DECODE(:ID_CAMARA, 0, :ID_CAMARA, L.ID_CAMARA) = :ID_CAMARA
)") + QStringList{freeLot};

// An inactive cost object gives no row, so this window handles it just like one that does not
// exist.
const QStringList costObjectStatement = sqlLines(R"(
    SELECT O.DESCRICAO FROM KELTA_GER.OBJETO_CUSTO O
     WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO
       AND O.ATIVO = 1
)");

// Turns the product code into the internal key that the lots and accounts use. It does not ask for
// free lots, so it succeeds even for a product that productStatement finds nothing for.
const QStringList resolveProductStatement = sqlLines(R"(
    SELECT * FROM (
      SELECT P.SEQUENCIAL_PRODUTO FROM KELTA_VEN.PRODUTO P
       WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO
    )X
)");

const QString informacao = QStringLiteral(".:: Informação ::.");

// 0 or less in a filter means none.
QVariant optionalCode(const NumEdit *edit) { return edit->value() > 0 ? QVariant(edit->value()) : QVariant(); }

void inform(const QString &text, const QString &caption)
{
    MessageService::show({caption, text, QMessageBox::Information, QMessageBox::Ok});
}

// The check avoids moving the focus to a control that cannot take it at that moment.
void focusWhenPossible(QWidget *widget)
{
    if (widget->isVisible() && widget->isEnabled())
        widget->setFocus();
}

// Back to the field once the focus change under way has ended.
void focusLater(QWidget *widget)
{
    // A zero timer runs once control is back in the event loop, when the current focus change is
    // over. Setting the focus at once would be undone by that change. Using the widget as context
    // drops the call if the widget is destroyed first.
    QTimer::singleShot(0, widget, [widget] { widget->setFocus(); });
}

// The fields hold codes and not amounts, hence no thousands separator. A maxDigits of 0 leaves the
// length unlimited.
NumEdit *filterEdit(QWidget *parent, const QString &name, int maxDigits)
{
    auto *edit = new NumEdit(parent);
    edit->setObjectName(name);
    edit->setThousandsSeparator(false);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(90);
    if (maxDigits > 0)
        edit->setMaxLength(maxDigits);
    return edit;
}

QToolButton *glyphButton(QWidget *parent, const QString &name, QStyle::StandardPixmap glyph, const QString &hint)
{
    QToolButton *button = sideButton(parent, name, QString(), hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setMinimumWidth(32);
    return button;
}

} // namespace

// Building comes before FormCreate, which runs the exit handlers, and those write to the labels
// made in buildHeader. The window deletes itself when closed, so close() has to be the last thing
// a handler does with it.
TF_Requisitar_Produto_Lote::TF_Requisitar_Produto_Lote(TF_RequisicaoProdutoDetalhe *detail)
    : TF_Single_Form5(detail),
      Q_ConsultaGrid(moduleDatabase()),
      m_detail(detail),
      m_accounts(moduleDatabase()),
      m_gate(moduleDatabase()),
      m_store(moduleDatabase(), m_gate),
      Q_Camara(moduleDatabase()),
      Q_Produto(moduleDatabase()),
      Q_ObjetoCusto(moduleDatabase()),
      m_product(moduleDatabase())
{
    setObjectName(QStringLiteral("F_Requisitar_Produto_Lote"));
    setWindowTitle(QStringLiteral("Requisição de Produto em Lote"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1008, 520);
    Q_ConsultaGrid.setSql(boxListStatement);
    Q_Camara.setSql(chamberStatement);
    Q_Produto.setSql(productStatement);
    Q_ObjetoCusto.setSql(costObjectStatement);
    m_product.setSql(resolveProductStatement);
    buildHeader();
    buildGrid();
    connectHandlers();
    FormCreate();
}

TF_Requisitar_Produto_Lote::~TF_Requisitar_Produto_Lote()
{
    // Compared first, so that destroying one window does not clear the pointer to another.
    if (F_Requisitar_Produto_Lote == this)
        F_Requisitar_Produto_Lote = nullptr;
}

void TF_Requisitar_Produto_Lote::buildHeader()
{
    toolbar()->addSeparator();
    B_Requisitar = toolbar()->addButton(QStringLiteral("B_Requisitar"), QStringLiteral("&Requisitar"),
                                        QStringLiteral("Fechar a tela"));

    auto *layout = new QVBoxLayout(clientArea());
    pnl_Cabecalho = new QWidget(clientArea());
    pnl_Cabecalho->setObjectName(QStringLiteral("pnl_Cabecalho"));
    pnl_Cabecalho->setFixedHeight(139);
    layout->addWidget(pnl_Cabecalho);
    auto *filters = new QGridLayout(pnl_Cabecalho);

    QWidget *panel = pnl_Cabecalho;
    edt_Camara = filterEdit(panel, QStringLiteral("edt_Camara"), 8);
    edt_Produto = filterEdit(panel, QStringLiteral("edt_Produto"), 8);
    edt_ContaContabil = filterEdit(panel, QStringLiteral("edt_ContaContabil"), 0);
    edt_ObjetoCusto = filterEdit(panel, QStringLiteral("edt_ObjetoCusto"), 0);
    int row = 0;
    // Adds one filter line and moves `row` on. The description is named after its field:
    // edt_Camara loses its first four characters and gives dbtxt_Camara, so field names need a
    // prefix of that length.
    const auto addFilter = [&](const QString &caption, NumEdit *edit, const QString &buttonName) {
        QToolButton *button = sideButton(panel, buttonName, QStringLiteral("..."));
        button->setMinimumWidth(24);
        auto *description = new QLabel(panel);
        description->setObjectName(QStringLiteral("dbtxt_") + edit->objectName().mid(4));
        filters->addWidget(new QLabel(caption, panel), row, 0);
        filters->addWidget(edit, row, 1);
        filters->addWidget(button, row, 2);
        filters->addWidget(description, row, 3);
        ++row;
        return std::pair{button, description};
    };
    std::tie(b_Camara, dbtxt_Camara) = addFilter(QStringLiteral("Câmara"), edt_Camara, QStringLiteral("b_Camara"));
    std::tie(b_Produto, dbtxt_Produto) = addFilter(QStringLiteral("Produto"), edt_Produto, QStringLiteral("b_Produto"));
    std::tie(b_ContaContabil, dbtxt_ContaContabil) =
        addFilter(QStringLiteral("Conta Contábil"), edt_ContaContabil, QStringLiteral("b_ContaContabil"));
    std::tie(b_ObjetoCusto, dbtxt_ObjetoCusto) =
        addFilter(QStringLiteral("Objeto Custo"), edt_ObjetoCusto, QStringLiteral("b_ObjetoCusto"));
    filters->setColumnStretch(3, 1);

    b_executa = glyphButton(panel, QStringLiteral("b_executa"), QStyle::SP_BrowserReload,
                            QStringLiteral("Executar consulta F9"));
    B_SelecionarTodos_NFS = glyphButton(panel, QStringLiteral("B_SelecionarTodos_NFS"), QStyle::SP_DialogYesButton,
                                        QStringLiteral("Marcar todas"));
    B_DesmarcarTodos_NFS = glyphButton(panel, QStringLiteral("B_DesmarcarTodos_NFS"), QStyle::SP_DialogNoButton,
                                       QStringLiteral("Desmarcar todas"));
    B_InverterSelecao_NFS =
        glyphButton(panel, QStringLiteral("B_InverterSelecao_NFS"), QStyle::SP_ArrowRight, QStringLiteral("Inverter"));
    auto *buttons = new QVBoxLayout;
    for (QToolButton *button : {b_executa, B_SelecionarTodos_NFS, B_DesmarcarTodos_NFS, B_InverterSelecao_NFS})
        buttons->addWidget(button);
    // `row` is 4 after the four filters, so the button column spans all of them.
    filters->addLayout(buttons, 0, 4, row, 1);
}

// Shows the box list. The columns the store needs but the user does not, such as the lot's key and
// the material, stay in the dataset without a grid column.
void TF_Requisitar_Produto_Lote::buildGrid()
{
    cxGrid1 = new DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->applyStyle(GridStyle::Default());
    clientArea()->layout()->addWidget(cxGrid1);
    GridColumn tick{sel, QString(), 30, {}, true, 1, 0};
    GridColumn quantity{qtd, qtd, 60};
    // The user may change the quantity of a box. The new value goes into the list's row, and
    // tickedBoxes reads it from there, so that is the quantity handed to the store.
    quantity.editable = true;
    quantity.amount = true;
    cxGrid1->setDataset(Q_ConsultaGrid,
                        {tick,
                         {numeroCaixa, QStringLiteral("Numero Caixa"), 100},
                         {QStringLiteral("Data Produção"), QStringLiteral("Data Produção"), 110},
                         quantity,
                         {pesoLiquido, pesoLiquido, 80, QStringLiteral("###,##0.0000")},
                         {QStringLiteral("Ordem Produção"), QStringLiteral("Ordem Produção"), 90},
                         {QStringLiteral("Ordem Venda"), QStringLiteral("Ordem Venda"), 90},
                         {QStringLiteral("Data Validade"), QStringLiteral("Data Validade"), 110}});
}

// Filters react when they are left, and buttons when clicked. The three tick buttons share
// setTicks and differ only in the rule that turns the old tick into the new one.
void TF_Requisitar_Produto_Lote::connectHandlers()
{
    edt_Camara->onExit = [this] { edt_CamaraExit(); };
    edt_Produto->onExit = [this] { edt_ProdutoExit(); };
    edt_ContaContabil->onExit = [this] { edt_ContaContabilExit(); };
    edt_ObjetoCusto->onExit = [this] { edt_ObjetoCustoExit(); };
    const std::pair<QToolButton *, void (TF_Requisitar_Produto_Lote::*)()> handlers[] = {
        {b_Camara, &TF_Requisitar_Produto_Lote::b_CamaraClick},
        {b_Produto, &TF_Requisitar_Produto_Lote::b_ProdutoClick},
        {b_ContaContabil, &TF_Requisitar_Produto_Lote::b_ContaContabilClick},
        {b_ObjetoCusto, &TF_Requisitar_Produto_Lote::b_ObjetoCustoClick},
        {b_executa, &TF_Requisitar_Produto_Lote::b_executaClick},
        {B_Requisitar, &TF_Requisitar_Produto_Lote::B_RequisitarClick}};
    for (const auto &[button, handler] : handlers)
        EventGuard::connect(button, &QToolButton::clicked, this, handler);
    connect(B_SelecionarTodos_NFS, &QToolButton::clicked, this,
            [this] { setTicks([](const QVariant &) { return QVariant(1); }); });
    connect(B_DesmarcarTodos_NFS, &QToolButton::clicked, this,
            [this] { setTicks([](const QVariant &) { return QVariant(0); }); });
    connect(B_InverterSelecao_NFS, &QToolButton::clicked, this, [this] {
        // Anything other than 1 counts as unticked, so 1 becomes 0, while 0 or an empty value
        // becomes 1.
        setTicks([](const QVariant &tick) { return QVariant(tick.toString() == QLatin1String("1") ? 0 : 1); });
    });
    new LookupKey(edt_Camara, b_Camara);
    new LookupKey(edt_Produto, b_Produto);
    new LookupKey(edt_ContaContabil, b_ContaContabil);
    new LookupKey(edt_ObjetoCusto, b_ObjetoCusto);
    // F9 lists the boxes from any control, the grid included.
    auto *executa = new QAction(this);
    executa->setObjectName(QStringLiteral("executa1"));
    executa->setShortcut(Qt::Key_F9);
    executa->setShortcutContext(Qt::WindowShortcut);
    addAction(executa);
    clickWhenEnabled(executa, &QAction::triggered, b_executa);
}

void TF_Requisitar_Produto_Lote::FormCreate()
{
    // A default that does nothing lets storeTickedBoxes call OnCommit without asking whether
    // anyone has set it.
    OnCommit = [](bool) {};
    for (NumEdit *edit : {edt_Camara, edt_Produto, edt_ContaContabil, edt_ObjetoCusto})
        edit->setValue(0);
    edt_CamaraExit();
    edt_ProdutoExit();
    edt_ContaContabilExit();
    edt_ObjetoCustoExit();
}

const Dataset &TF_Requisitar_Produto_Lote::header() const { return m_detail->header(); }

double TF_Requisitar_Produto_Lote::company() const { return header().field(Column::codigoEmpresa).asFloat(); }

// Read from the detail's field on each call, so a later change there is respected. Text that is
// empty or not a number gives 0.
double TF_Requisitar_Produto_Lote::warehouse() const { return m_detail->DBEdit1->text().trimmed().toDouble(); }

// Returns the internal key for the product code in the filter, or refuses. Callers use the result
// without checking it, so they depend on the refusal ending the action.
double TF_Requisitar_Produto_Lote::resolveProduct()
{
    m_product.setParam(QStringLiteral("CODIGO_PRODUTO"), edt_Produto->value());
    m_product.open();
    const bool found = !m_product.eof();
    const double product = found ? m_product.fields().first().asFloat() : 0;
    // The query is closed before the possible refusal, which would otherwise leave it open.
    m_product.close();
    if (!found) {
        edt_Produto->setFocus();
        refuse(QStringLiteral("Informe um produto válido."), QMessageBox::Information);
    }
    return product;
}

// No chamber, or a number of 0 or less, stands for all of them. An unknown chamber gives a message
// and not a refusal, so the code that follows still runs.
void TF_Requisitar_Produto_Lote::edt_CamaraExit()
{
    if (edt_Camara->value() <= 0) {
        dbtxt_Camara->setText(QStringLiteral("<Todos>"));
        return;
    }
    Q_Camara.setParam(QStringLiteral("ID_CAMARA"), edt_Camara->value());
    Q_Camara.open();
    const bool found = !Q_Camara.eof();
    dbtxt_Camara->setText(found ? Q_Camara.field(QStringLiteral("DESCRICAO")).asString() : QString());
    Q_Camara.close();
    // The number stays: the listing then finds no boxes.
    if (!found) {
        inform(QStringLiteral("Camara não cadastrada."), informacao);
        focusLater(edt_Camara);
    }
}

// Looks for the product among the free lots of the current warehouse and chamber, so the answer
// depends on the chamber entered so far. Changing the chamber later does not repeat this check;
// the listing itself then shows whether boxes exist.
void TF_Requisitar_Produto_Lote::edt_ProdutoExit()
{
    if (edt_Produto->value() <= 0) {
        dbtxt_Produto->clear();
        return;
    }
    Q_Produto.setParam(QStringLiteral("CODIGO_PRODUTO"), edt_Produto->value());
    Q_Produto.setParam(Column::codigoAlmoxarifado, warehouse());
    Q_Produto.setParam(QStringLiteral("ID_CAMARA"), edt_Camara->value());
    Q_Produto.open();
    const bool found = !Q_Produto.eof();
    dbtxt_Produto->setText(found ? Q_Produto.field(Column::descricao).asString() : QString());
    Q_Produto.close();
    if (!found) {
        inform(QStringLiteral("Produto não cadastrado ou não movimentado no Almoxarifado/Câmara selecionado."),
               informacao);
        focusLater(edt_Produto);
    }
}

// Which accounts are allowed depends on the product. Account 500 without a product is refused, no
// account and no product just clears the description, and a product without an account has only
// the product checked.
void TF_Requisitar_Produto_Lote::edt_ContaContabilExit()
{
    const double account = edt_ContaContabil->value();
    if (account > 0 && edt_Produto->value() <= 0)
        refuse(QStringLiteral("Produto deve ser informado."), QMessageBox::Information);
    dbtxt_ContaContabil->clear();
    if (edt_Produto->value() <= 0)
        return;
    const double product = resolveProduct();
    if (account <= 0)
        return;
    // The account is opened for its description only after it has passed this check, so the
    // description of an account that may not be used is not shown.
    if (!m_accounts.allowedForProduct(company(), product, account, ItemAccounts::Commitments::ActiveFinancialOnly))
        refuse(QStringLiteral("Conta contábil não cadastrada."), QMessageBox::Information, informacao);
    m_accounts.openAccount(account, company());
    dbtxt_ContaContabil->setText(m_accounts.Q_ContaContabil.field(QStringLiteral("DESCRICAO_EMPENHO")).asString());
}

// The description is blank while the field is empty and also after a refusal, so a text beside the
// field means an active cost object was found.
void TF_Requisitar_Produto_Lote::edt_ObjetoCustoExit()
{
    dbtxt_ObjetoCusto->clear();
    if (edt_ObjetoCusto->value() <= 0)
        return;
    Q_ObjetoCusto.setParam(QStringLiteral("CODIGO_OBJETO_CUSTO"), edt_ObjetoCusto->value());
    Q_ObjetoCusto.open();
    const bool found = !Q_ObjetoCusto.eof();
    dbtxt_ObjetoCusto->setText(found ? Q_ObjetoCusto.field(QStringLiteral("DESCRICAO")).asString() : QString());
    Q_ObjetoCusto.close();
    if (!found)
        refuse(QStringLiteral("Objeto de custo não cadastrado ou não está ativo."), QMessageBox::Information);
}

// Offers only chambers that have an address in the current warehouse. A cancelled search sets the
// filter to 0, meaning all chambers, unlike the other searches here, which keep the number already
// entered.
void TF_Requisitar_Produto_Lote::b_CamaraClick()
{
    edt_Camara->setFocus();
    const QVariant chamber = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT * FROM (SELECT DISTINCT C.ID_CAMARA \"Código Camara\", C.DESCRICAO \"Descrição\" "
                       "FROM KELTA_MAT.CAMARA C, KELTA_MAT.ENDERECO_ALMOXARIFADO E "
                       "WHERE E.ID_CAMARA = C.ID_CAMARA AND E.CODIGO_ALMOXARIFADO = %1)V")
            .arg(RequisitionRecords::codeText(warehouse())),
        1, 2, 2, pgStyle::pgWordSearch, QString());
    edt_Camara->setValue(chamber.isNull() ? 0 : chamber.toDouble());
    edt_CamaraExit();
}

// A product appears once for each of its lots, hence the DISTINCT. The conditions refer to the lot
// as L because freeLot is written with that alias. The exit handler runs even after a cancelled
// search and refreshes the description.
void TF_Requisitar_Produto_Lote::b_ProdutoClick()
{
    edt_Produto->setFocus();
    QString sql = QStringLiteral("SELECT DISTINCT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\" "
                                 "FROM KELTA_VEN.PRODUTO P, KELTA_PCP.LOTE_ENTRADA L "
                                 "WHERE L.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
                                 "AND L.CODIGO_ALMOXARIFADO = %1")
                      .arg(RequisitionRecords::codeText(warehouse()))
        + freeLot;
    if (edt_Camara->value() > 0)
        sql += QStringLiteral(" AND L.ID_CAMARA = ") + RequisitionRecords::codeText(edt_Camara->value());
    const QVariant product = F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgStyle::pgWordSearch, QString());
    if (!product.isNull())
        edt_Produto->setValue(product.toDouble());
    edt_ProdutoExit();
}

// The list of accounts is built for one product, so a product is demanded first and resolved
// before the search opens.
void TF_Requisitar_Produto_Lote::b_ContaContabilClick()
{
    edt_ContaContabil->setFocus();
    if (edt_Produto->value() <= 0) {
        inform(QStringLiteral("Produto deve ser informado."), advertencia);
        edt_Produto->setFocus();
        // The account is set to 0 before its exit handler runs. With a number still in it, that
        // handler would refuse and show the same demand for a product a second time.
        edt_ContaContabil->setValue(0);
        edt_ContaContabilExit();
        abortSilently();
    }
    const double product = resolveProduct();
    const QVariant account = F_PesquisaGlobal5->Open(ItemLookups::batchAccounts(product, company()), 2, 1, 1,
                                                     pgStyle::pgWordSearch, QString());
    if (!account.isNull())
        edt_ContaContabil->setValue(account.toDouble());
    edt_ContaContabilExit();
}

void TF_Requisitar_Produto_Lote::b_ObjetoCustoClick()
{
    edt_ObjetoCusto->setFocus();
    // With no account entered, null is passed instead of 0, so the search is not made for an
    // account numbered 0.
    const QVariant costObject =
        F_PesquisaGlobal5->Open(m_accounts.costObjectLookup(optionalCode(edt_ContaContabil), company()), 2, 1, 1,
                                pgStyle::pgWordSearch, QString());
    if (!costObject.isNull())
        edt_ObjetoCusto->setValue(costObject.toDouble());
    edt_ObjetoCustoExit();
}

// Says whether the charge is complete enough for the requisition's movement type. A type that is
// not accounted needs nothing. Otherwise an account is required, and a cost object as well if the
// account has a cost centre: account 500 with cost centre 1 and no cost object fails, with cost
// centre 0 it passes.
bool TF_Requisitar_Produto_Lote::ValidaContabilizacao()
{
    const QVariant accounted =
        BuscaValor(QStringLiteral("KELTA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CONTABILIZAR"),
                   QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), header().field(Column::codigoTipoMovimentacao).value());
    // A type that is not found or has no value converts to 0 and so counts as not accounted.
    if (accounted.toInt() != 1)
        return true;
    if (edt_ContaContabil->value() <= 0) {
        inform(QStringLiteral("Conta Contábil deve ser informado."), advertencia);
        focusWhenPossible(edt_ContaContabil);
        return false;
    }
    m_accounts.openAccount(edt_ContaContabil->value(), company());
    if (m_accounts.possuiCentroCusto() == 1 && edt_ObjetoCusto->value() <= 0) {
        inform(QStringLiteral("Objeto de Custo deve ser informado."), advertencia);
        focusWhenPossible(edt_ObjetoCusto);
        return false;
    }
    return true;
}

// Checks the filters and lists the boxes anew. Ticks and edited quantities of the previous list
// are lost with it.
void TF_Requisitar_Produto_Lote::b_executaClick()
{
    // F9 can arrive while a number is still being typed, so the input is taken over before the
    // filters are read.
    commitPendingInput(this);
    if (edt_Produto->value() <= 0) {
        edt_Produto->setFocus();
        refuse(QStringLiteral("Produto deve ser informado."), QMessageBox::Information);
    }
    if (!ValidaContabilizacao())
        abortSilently();
    const double product = resolveProduct();
    Dataset &boxes = Q_ConsultaGrid;
    // Reached only after the checks have passed, so a refused request leaves the earlier list and
    // its ticks in place.
    boxes.close();
    boxes.setParam(Column::codigoAlmoxarifado, warehouse());
    boxes.setParam(Column::sequencialProduto, product);
    boxes.setParam(QStringLiteral("ID_CAMARA"), edt_Camara->value());
    boxes.open();
    if (boxes.isEmpty()) {
        edt_Camara->setFocus();
        refuse(QStringLiteral("Nenhum registro encontrado para os parâmetros informados."), QMessageBox::Information,
               informacao);
    }
}

// Applies the rule to each row, giving it the old tick and storing what it returns. Without an
// open, filled list there is nothing to do.
void TF_Requisitar_Produto_Lote::setTicks(const std::function<QVariant(const QVariant &)> &tick)
{
    Dataset &boxes = Q_ConsultaGrid;
    if (!boxes.isOpen() || boxes.isEmpty())
        return;
    EventGuard::run([&] {
        commitPendingInput(this);
        // The loop moves the current row to the end, so the position is noted first and restored
        // afterwards, leaving the user on the same box.
        const Dataset::Bookmark current = boxes.bookmark();
        for (boxes.first(); !boxes.eof(); boxes.next()) {
            boxes.edit();
            boxes.setValue(sel, tick(boxes.field(sel).value()));
            boxes.post();
        }
        boxes.gotoBookmark(current);
    });
}

// Stores the ticked boxes and closes the window. If storing throws, the lines after it are
// skipped, so the list stays open with its ticks and the user can correct and try again.
void TF_Requisitar_Produto_Lote::B_RequisitarClick()
{
    commitPendingInput(this);
    Dataset &boxes = Q_ConsultaGrid;
    // Also a second click after the boxes were stored: the list is gone by then.
    if (!boxes.isOpen() || boxes.isEmpty())
        abortSilently();
    // Checked again although listing did so too, because account and cost object can be changed
    // while the list is on the screen.
    if (!ValidaContabilizacao())
        abortSilently();
    // A tick or quantity still being edited must be in the row before tickedBoxes reads the list.
    if (boxes.isEditing())
        boxes.post();
    storeTickedBoxes();
    boxes.close();
    // The detail has to read its items again to show those just stored, and this comes before
    // close() because the window then goes away.
    m_detail->reopenItems();
    close();
}

// Hands all ticked boxes and one common charge to the store, and on failure leads the user to the
// box it stopped at.
void TF_Requisitar_Produto_Lote::storeTickedBoxes()
{
    QList<int> rows;
    const QList<BatchStore::Box> boxes = tickedBoxes(rows);
    // The same requisition, date, account and cost object apply to all the boxes. A filter of 0
    // goes in as null, so no item is charged to a code 0.
    const BatchStore::Charge charge{header().field(Column::idRequisicaoProduto).value(),
                                    header().field(Column::dataMovimento).value(),
                                    company(),
                                    optionalCode(edt_ObjetoCusto),
                                    optionalCode(edt_ContaContabil),
                                    UsuarioBanco()};
    try {
        m_store.store(boxes, charge, [this] { OnCommit(false); });
    } catch (const Abort &) {
        if (m_store.lastBox() >= 0)
            Q_ConsultaGrid.moveTo(rows[m_store.lastBox()]);
        throw;
    } catch (...) {
        if (m_store.lastBox() < 0)
            throw;
        // rows and boxes run in step. With grid rows 2 and 5 ticked, rows is {2, 5}, and a
        // lastBox() of 1 leads to row 5.
        Q_ConsultaGrid.moveTo(rows[m_store.lastBox()]);
        // The error window follows with the database's own words.
        MessageService::show({advertencia,
                              QStringLiteral("Nenhuma caixa foi requisitada: a gravação parou na caixa %1.")
                                  .arg(boxes[m_store.lastBox()].numeroCaixa),
                              QMessageBox::Critical, QMessageBox::Ok});
        throw;
    }
}

// Collects the ticked rows by index, without moving the current row. `rows` receives the grid row
// of each box in the same order, and with nothing ticked both lists stay empty.
QList<BatchStore::Box> TF_Requisitar_Produto_Lote::tickedBoxes(QList<int> &rows) const
{
    const Dataset &list = Q_ConsultaGrid;
    QList<BatchStore::Box> boxes;
    for (int row = 0; row < list.recordCount(); ++row) {
        const auto value = [&](const QString &column) { return list.valueAt(row, list.fieldIndex(column)); };
        if (value(sel).toString() != QLatin1String("1"))
            continue;
        rows.append(row);
        // The values are matched to the fields of the box by position. Material, weight and
        // quantity are all numbers, so swapping two of them would still compile and store the
        // wrong figures.
        boxes.append({value(Column::idLoteEntrada), value(Column::sequencialProduto), value(numeroCaixa).toString(),
                      value(unidade).toString(), value(codigoMaterial).toDouble(), value(pesoLiquido).toDouble(),
                      value(qtd).toDouble()});
    }
    return boxes;
}
