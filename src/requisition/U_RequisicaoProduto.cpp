/*
 * Runs the list window of requisitions: it searches headers into MainTable by company, warehouse,
 * period and situation, and starts every action on them. Inserting, changing and deleting go to
 * the detail window, which is bound to the same MainTable, so the dataset handlers set here apply
 * to its work too. Closing and reopening run a statement of their own, and printing goes to the
 * report window. Actions that change the list's contents refresh it by clicking B_Localiza, which
 * rebuilds the statement from the filters. The detail window is created on demand, so it is
 * reached through detail().
 */
#include "requisition/U_RequisicaoProduto.h"

#include "framework/C_PesquisaGlobal2.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/ToolbarStrip.h"
#include "platform/ui/WindowTexts.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/U_RRequisicaoProduto.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Column = RequisitionRecords::Column;
using namespace RequisitionMessages;

namespace {

const QColor closedColour(Qt::darkGreen);
// How many days before the server's date the period starts when the start date is empty or
// invalid.
constexpr int defaultPeriodDays = 60;

// The warehouse and period conditions have to stay last and on one line each, because
// listStatement cuts them off by counting lines; a new condition belongs above them. The
// situations are switched by two flags, so with both boxes cleared the list is empty.
const QStringList mainStatement = sqlLines(R"(
    SELECT /*PRG#7634*/ r.id_requisicao_produto, r.data_movimento, r.codigo_almoxarifado, r.documento,
           r.observacao, r.codigo_tipo_movimentacao, r.especie, r.codigo_empresa, t.descricao, a.nome,
           r.data_aprovacao, r.usuario_aprovacao, r.justificativa_reprovacao, t.necessita_aprovacao,
           r.id_tabela_pcp, tp.descricao descricao_op, t.sobra_producao, t.conta_sobra,
           t.obj_custo_sobra, t.requer_objeto_custo, r.situacao
      FROM kelta_ven.requisicao_produto r
      JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao
      LEFT JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado
      LEFT JOIN kelta_pcp.tabela_pcp tp ON r.id_tabela_pcp = tp.id_tabela_pcp
     WHERE r.codigo_empresa           = :codigo_empresa
       AND ((:fechadas = 1 and r.situacao = 'F') or (:abertas = 1 and r.situacao = 'A'))
       AND r.codigo_almoxarifado      = DECODE(:almoxarifado, 0, r.codigo_almoxarifado, :almoxarifado)
       AND ((:periodo = 0) or ((:periodo = 1) and (r.data_movimento between :data_inicial and :data_final)))
)");

// The warehouse and period conditions of mainStatement (its last two lines) as an engine that
// plans before it sees the values needs them to seek its indexes: written only when they
// filter. A header without a warehouse stays out of the list, as DECODE leaves it out.
constexpr int filterLines = 2;
const QString anyWarehouseCondition = QStringLiteral("   AND r.codigo_almoxarifado IS NOT NULL");
const QString warehouseCondition = QStringLiteral("   AND r.codigo_almoxarifado = :almoxarifado");
const QString periodCondition = QStringLiteral("   AND r.data_movimento between :data_inicial and :data_final");

// Offers only the companies the user has permission for. The outer select sorts by the composed
// label, which begins with the two-digit code, so the order follows the code and not the name.
const QStringList companyStatement = sqlLines(R"(
    select /*PRG#7634*/ * from(
    select codigo_empresa,
    '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
    from kelta_fis.empresa
    where KELTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1
    )order by razao_social
)");

// The server's date, so that the default period and the date of new headers do not depend on the
// workstation's clock.
QDate serverDate() { return DataServidor().date(); }

} // namespace

TF_RequisicaoProduto::TF_RequisicaoProduto(QWidget *parent)
    : TF_EntryGrid5(parent),
      Q_Empresa(moduleDatabase()),
      m_headerChecks(moduleDatabase())
{
    setObjectName(QStringLiteral("F_RequisicaoProduto"));
    texts()->caption(this, {"Requisição de Produto", {}, {}});
    resize(900, 560);
    // buildFilters has to run first: it creates the client area's layout, to which buildGrid adds
    // the grid.
    buildFilters();
    buildGrid();
    setUpMainTable();
    B_Filtro->hide();
    Filtro1->setEnabled(false);
    Filtro1->setVisible(false);
}

TF_RequisicaoProdutoDetalhe *TF_RequisicaoProduto::detail()
{
    // Built after the list's first rows are painted (see FormShow), or when needed before.
    if (!m_detail) {
        m_detail = new TF_RequisicaoProdutoDetalhe(this);
        m_detail->bindHeader(MainTable);
        // The report filters by this window's company and warehouse, also from the detail window.
        EventGuard::connect(m_detail->SpeedButton1, &QToolButton::clicked, this,
                            &TF_RequisicaoProduto::SpeedButton1Click);
        // Publishes the window through the global pointer; the destructor takes it back.
        F_RequisicaoProdutoDetalhe = m_detail;
    }
    return m_detail;
}

// Clears the global pointer only if it still points to this list's own detail window. If another
// list window has set it since, that one's pointer is left alone.
TF_RequisicaoProduto::~TF_RequisicaoProduto()
{
    if (m_detail && F_RequisicaoProdutoDetalhe == m_detail)
        F_RequisicaoProdutoDetalhe = nullptr;
}

void TF_RequisicaoProduto::buildFilters()
{
    auto *layout = new QVBoxLayout(clientArea());
    auto *panel = new QGridLayout;
    layout->addLayout(panel);
    Combo_Empresa = new QComboBox(clientArea());
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    edtAlmoxarifado = new QLineEdit(QStringLiteral("0"), clientArea());
    edtAlmoxarifado->setObjectName(QStringLiteral("edtAlmoxarifado"));
    // Admits digits or nothing, so the text can be converted to a number or placed in a condition
    // as it is. The empty text is turned into 0 when the field is left.
    edtAlmoxarifado->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
    btnAlmoxarifado = new QToolButton(clientArea());
    btnAlmoxarifado->setObjectName(QStringLiteral("btnAlmoxarifado"));
    btnAlmoxarifado->setText(QStringLiteral("..."));
    // A click on the button leaves the focus in the field, so the click by itself does not count
    // as leaving it.
    btnAlmoxarifado->setFocusPolicy(Qt::NoFocus);
    lblAlmoxarifado = new QLabel(clientArea());
    lblAlmoxarifado->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    chbxPeriodo = new QCheckBox(QStringLiteral("Período"), clientArea());
    chbxPeriodo->setChecked(true);
    cxDateInicial = new DateField(clientArea());
    cxDateInicial->setObjectName(QStringLiteral("cxDateInicial"));
    cxDateFinal = new DateField(clientArea());
    cxDateFinal->setObjectName(QStringLiteral("cxDateFinal"));
    ckbAbertas = new QCheckBox(QStringLiteral("Abertas"), clientArea());
    ckbAbertas->setChecked(true);
    ckbFechadas = new QCheckBox(QStringLiteral("Fechadas"), clientArea());
    ckbFechadas->setChecked(true);
    ckbFechadas->setStyleSheet(QStringLiteral("color: darkgreen;"));

    auto *companyLabel = new QLabel(QStringLiteral("E&mpresa"), clientArea());
    companyLabel->setBuddy(Combo_Empresa);
    panel->addWidget(companyLabel, 0, 0);
    panel->addWidget(Combo_Empresa, 0, 1, 1, 3);
    panel->addWidget(new QLabel(QStringLiteral("Almoxarifado"), clientArea()), 1, 0);
    panel->addWidget(edtAlmoxarifado, 1, 1);
    panel->addWidget(btnAlmoxarifado, 1, 2);
    panel->addWidget(lblAlmoxarifado, 1, 3);
    panel->addWidget(chbxPeriodo, 2, 0);
    panel->addWidget(cxDateInicial, 2, 1);
    panel->addWidget(cxDateFinal, 2, 3);
    panel->addWidget(new QLabel(QStringLiteral("Situação"), clientArea()), 3, 0);
    panel->addWidget(ckbAbertas, 3, 1);
    panel->addWidget(ckbFechadas, 3, 3);
    panel->setColumnStretch(3, 1);

    new LookupKey(edtAlmoxarifado, btnAlmoxarifado);
    new FieldExitWatcher(edtAlmoxarifado, [this] { edtAlmoxarifadoExit(); });
    // The rows shown always belong to the company shown.
    EventGuard::connect(Combo_Empresa, &QComboBox::activated, this, &TF_RequisicaoProduto::Combo_EmpresaChange);
    EventGuard::connect(btnAlmoxarifado, &QToolButton::clicked, this, &TF_RequisicaoProduto::btnAlmoxarifadoClick);

    // The caption is more than a label: B_FecharClick reads it to decide between closing and
    // reopening. It has to start as one of the two captions that MainTableAfterScroll sets.
    B_Fechar = toolbar()->addButton(QStringLiteral("B_Fechar"), QStringLiteral("&Fechar"),
                                    QStringLiteral("Fechar Requisição Produto"));
    EventGuard::connect(B_Fechar, &QToolButton::clicked, this, &TF_RequisicaoProduto::B_FecharClick);
    enableKeyPreview();
}

void TF_RequisicaoProduto::buildGrid()
{
    cxGrid1 = new DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    clientArea()->layout()->addWidget(cxGrid1);
    cxGrid1->setDataset(MainTable,
                        {{Column::idRequisicaoProduto, QStringLiteral("Requisição"), 80},
                         {Column::dataMovimento, QStringLiteral("Data"), 80},
                         {Column::codigoAlmoxarifado, QStringLiteral("Almoxarifado"), 80},
                         {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 90},
                         {QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"), 200},
                         {Column::codigoTipoMovimentacao, QStringLiteral("Movimentação"), 90},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200}});
    cxGrid1->setReadOnly(true);
    cxGrid1->applyStyle(GridStyle::Default());
    cxGrid1->setColumnsFitWindow(true);
    // Painting asks about any row, not just the current one, hence valueAt with a column index
    // instead of field(). Only 'F' gives the closed colour; every other value stays black.
    cxGrid1->model()->rowTextColor = [this](int row) {
        const int situacao = MainTable.fieldIndex(Column::situacao);
        return MainTable.valueAt(row, situacao).toString() == RequisitionRecords::situacaoFechada ? closedColour
                                                                                                  : QColor(Qt::black);
    };
    clickWhenEnabled(cxGrid1->view(), &QAbstractItemView::doubleClicked, B_Altera);
}

void TF_RequisicaoProduto::setUpMainTable()
{
    MainTable.setSql(mainStatement);
    // The list joins several tables, so these statements name what is written: the header alone.
    // They stand in the order insert, update, delete.
    MainTable.updateObject() = {RequisitionRecords::headerInsert(), RequisitionRecords::headerUpdate(),
                                RequisitionRecords::headerDelete()};
    MainTable.afterInsert = [this](Dataset &header) { MainTableAfterInsert(header); };
    MainTable.beforePost = [this](Dataset &header) { MainTableBeforePost(header); };
    MainTable.afterScroll = [this](Dataset &) { MainTableAfterScroll(); };
    Q_Empresa.setSql(companyStatement);
}

// Returns 0 when no company is chosen. mainStatement compares that 0 literally, while the report
// takes it to mean all companies.
double TF_RequisicaoProduto::chosenCompany() const
{
    return Combo_Empresa->currentIndex() < 0 ? 0 : Combo_Empresa->currentData().toDouble();
}

void TF_RequisicaoProduto::FormShow()
{
    TF_EntryGrid5::FormShow();
    // Once the rows are painted, the requisition window is built and made ready to show, and
    // its statements translated, while the user reads them.
    runAfterPaint(*cxGrid1->view()->viewport(), [this] {
        // This runs later, outside the slots connected through EventGuard, so it brings its own
        // guard. If the user has opened the detail window in the meantime, detail() returns that
        // same window.
        EventGuard::run([this] {
            prepareFirstShow(*detail());
            detail()->translateStatementsAhead();
        });
    });
}

// Fills the filters before the first search. The order matters: the warehouse check uses the
// chosen company, and the search uses all the filters.
void TF_RequisicaoProduto::openMainTable()
{
    Q_Empresa.open();
    Combo_Empresa->clear();
    for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
        Combo_Empresa->addItem(Q_Empresa.field(QStringLiteral("RAZAO_SOCIAL")).asString(),
                               Q_Empresa.field(Column::codigoEmpresa).asFloat());
    // The codes are stored as doubles, so the search value is converted to a double too. A current
    // company missing from the list gives index -1, which leaves nothing chosen. Setting the index
    // in code does not emit `activated`, so no search starts here; the click at the end starts it.
    Combo_Empresa->setCurrentIndex(Combo_Empresa->findData(EmpresaAtual().toDouble()));
    edtAlmoxarifadoExit();
    cxDateInicial->setDate(serverDate().addDays(-defaultPeriodDays));
    cxDateFinal->setDate(serverDate());
    B_Localiza->click();
}

void TF_RequisicaoProduto::B_LocalizaClick()
{
    // Missing dates are filled in even when the period is switched off, so that valid dates are
    // bound in either case.
    if (!cxDateInicial->date().isValid())
        cxDateInicial->setDate(serverDate().addDays(-defaultPeriodDays));
    if (!cxDateFinal->date().isValid())
        cxDateFinal->setDate(serverDate());
    // The dataset is closed before its statement and parameters change, as the text itself can
    // differ from one search to the next.
    MainTable.close();
    MainTable.setSql(listStatement(moduleDatabase().dialect().plansWithBoundValues(),
                                   edtAlmoxarifado->text().toDouble(), chbxPeriodo->isChecked()));
    // The parameters are set the same way for both forms of the statement, although the shortened
    // one has no :periodo and may lack the warehouse and the dates.
    MainTable.setParam(QStringLiteral("codigo_empresa"), chosenCompany());
    MainTable.setParam(QStringLiteral("almoxarifado"), edtAlmoxarifado->text().toDouble());
    MainTable.setParam(QStringLiteral("fechadas"), ckbFechadas->isChecked() ? 1.0 : 0.0);
    MainTable.setParam(QStringLiteral("abertas"), ckbAbertas->isChecked() ? 1.0 : 0.0);
    MainTable.setParam(QStringLiteral("periodo"), chbxPeriodo->isChecked() ? 1 : 0);
    MainTable.setParam(QStringLiteral("data_inicial"), cxDateInicial->date());
    MainTable.setParam(QStringLiteral("data_final"), cxDateFinal->date());
    MainTable.open();
}

// Chooses the text for the search. With warehouse 12 and no period, the shortened form ends in the
// warehouse condition alone; with warehouse 0 and a period, it ends in IS NOT NULL followed by the
// date condition. Both forms are meant to select the same rows, so a change to one of the
// conditions has to be made in both.
QStringList TF_RequisicaoProduto::listStatement(bool plansWithBoundValues, double warehouse, bool period)
{
    if (plansWithBoundValues)
        return mainStatement;
    QStringList lines = mainStatement.mid(0, mainStatement.size() - filterLines);
    lines.append(warehouse == 0 ? anyWarehouseCondition : warehouseCondition);
    if (period)
        lines.append(periodCondition);
    return lines;
}

// Normalises the warehouse filter and shows its name. It also runs after a company change and
// after the lookup, not only when the field is left.
void TF_RequisicaoProduto::edtAlmoxarifadoExit()
{
    if (edtAlmoxarifado->text().trimmed().isEmpty())
        edtAlmoxarifado->setText(QStringLiteral("0"));
    if (edtAlmoxarifado->text() == QLatin1String("0")) {
        lblAlmoxarifado->setText(QStringLiteral("Todos"));
        return;
    }
    // The warehouse has to belong to the chosen company. Format 'f' with no decimals writes the
    // code out in full; the default format would turn 1234567 into 1.23457e+06.
    const QVariant name = BuscaValor(QStringLiteral("kelta_mat.v_almoxarifado"), QStringLiteral("nome"),
                                     QStringLiteral("codigo_almoxarifado"), edtAlmoxarifado->text(),
                                     QStringLiteral(" codigo_empresa =%1").arg(chosenCompany(), 0, 'f', 0));
    // For an unknown code the name is cleared and a warning shown, but the code stays in the field
    // and still filters the next search.
    lblAlmoxarifado->setText(name.toString());
    if (name.isNull())
        MessageService::show({advertencia, QStringLiteral("O Almoxarifado informado não existe!"), QMessageBox::Warning,
                              QMessageBox::Ok});
}

void TF_RequisicaoProduto::Combo_EmpresaChange()
{
    // The typed warehouse may not exist in the new company, so it is checked again before
    // searching. The search runs even after the warning.
    edtAlmoxarifadoExit();
    B_Localiza->click();
}

void TF_RequisicaoProduto::btnAlmoxarifadoClick()
{
    const QVariant code = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT /*PRG#7634*/ codigo_almoxarifado \"Código\",        a.nome \"Nome\"   "
                       "FROM kelta_mat.v_almoxarifado a  WHERE a.codigo_empresa = %1")
            .arg(chosenCompany(), 0, 'f', 0),
        1, 2, 3, pgStyle::pgWordSearch);
    // Without a choice the filter stays as it was.
    if (code.isNull())
        return;
    // Passes the code through a Float field to get its text the way a field shows it. Choosing a
    // warehouse updates the name but does not start a search.
    Field value(QString(), FieldType::Float);
    value.setValue(code);
    edtAlmoxarifado->setText(value.asString());
    edtAlmoxarifadoExit();
}

void TF_RequisicaoProduto::B_NovoClick() { detail()->NovoRegistro(MainTable); }

void TF_RequisicaoProduto::B_AlteraClick() { detail()->AlteraRegistro(MainTable); }

void TF_RequisicaoProduto::B_ExcluiClick() { detail()->ExcluiRegistro(MainTable, true, 0); }

// The number is taken from the sequence when the record is inserted, not when it is posted, so it
// is known while the user is still filling in the header. A cancelled insert therefore leaves a
// gap in the numbering.
void TF_RequisicaoProduto::MainTableAfterInsert(Dataset &header)
{
    header.setValue(Column::idRequisicaoProduto, ProximoSequencial(RequisitionRecords::headerSequence));
    // Stored at midnight because the period filter compares with plain dates: a header stamped at
    // 14:00 on the last day of the period would lie after :data_final and drop out of the list.
    header.setValue(Column::dataMovimento, serverDate().startOfDay());
    header.setValue(Column::codigoEmpresa, chosenCompany());
    header.setValue(Column::situacao, RequisitionRecords::situacaoAberta);
}

// Maps the field named by a refusal to its control in the detail window. The result is null when
// the refusal concerns no single field, and callers have to check for that.
QWidget *TF_RequisicaoProduto::headerField(HeaderChecks::Refusal::Field field)
{
    using Field = HeaderChecks::Refusal::Field;
    switch (field) {
    case Field::MovementType:
        return detail()->DBEdit3;
    case Field::Warehouse:
        return detail()->DBEdit1;
    case Field::MovementDate:
        return detail()->cxDBDateEdit1;
    case Field::None:
        break;
    }
    return nullptr;
}

// Runs before each post of a header. Without a refusal it simply returns and the post goes on.
void TF_RequisicaoProduto::MainTableBeforePost(Dataset &header)
{
    const auto refusal = m_headerChecks.refusal(header, detail()->DBEdit3->text());
    if (!refusal)
        return;
    // The focus moves before the message is shown. A disabled or hidden control is passed over, as
    // it could not take the focus.
    if (QWidget *field = headerField(refusal->field); field && field->isEnabled() && field->isVisible())
        field->setFocus();
    if (refusal->asDialog)
        refuseWithDialog(refusal->message, QMessageBox::Warning);
    refuse(refusal->message);
}

void TF_RequisicaoProduto::MainTableAfterScroll()
{
    // An empty list has no situation to read and is treated as not closed, so the button then
    // offers to close.
    const bool closed = MainTable.hasCurrentRecord()
        && MainTable.field(Column::situacao).asString() == RequisitionRecords::situacaoFechada;
    B_Fechar->setText(closed ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar"));
    B_Fechar->setToolTip(closed ? QStringLiteral("Reabrir Requisição de Produtos")
                                : QStringLiteral("Fechar Requisição de Produtos"));
}

void TF_RequisicaoProduto::B_FecharClick()
{
    // The action follows the caption the user saw. The comparison includes the ampersand, so a
    // change of caption has to be made here, in MainTableAfterScroll and in buildFilters alike.
    const QString situacao = B_Fechar->text() == QLatin1String("&Fechar") ? RequisitionRecords::situacaoFechada
                                                                          : RequisitionRecords::situacaoAberta;
    // With an empty list the number is 0, and AlteraSituacao is still called with it.
    const double requisicao = MainTable.hasCurrentRecord() ? MainTable.field(Column::idRequisicaoProduto).asFloat() : 0;
    // Searches again only after success, which brings the new situation into the row colours and
    // the button.
    if (AlteraSituacao(situacao, requisicao))
        B_Localiza->click();
}

// Closes or reopens one requisition and returns whether the statement ran; failures are reported
// to the user here, so the caller shows nothing. It does not refresh MainTable.
bool TF_RequisicaoProduto::AlteraSituacao(const QString &situacao, double requisicao)
{
    const QString user = UsuarioBanco();
    const QVariant mayReopen =
        BuscaValor(QStringLiteral("KELTA_RH.FUNCIONARIO"), QStringLiteral("PERMITE_REABRIR_REQ_PRODUTO"),
                   QStringLiteral("USERNAME"), user);
    const bool closing = situacao == RequisitionRecords::situacaoFechada;
    // Only reopening needs the permission. A user without an employee record, or with an empty
    // permission, is refused just like one whose value is not 1.
    if (!closing && (mayReopen.isNull() || mayReopen.toDouble() != 1)) {
        MessageService::show(
            {QStringLiteral("Erro"),
             QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Usuário (%1) não possui permissão para Reabrir a "
                            "Requisição de Produtos. Por favor verifique")
                 .arg(user),
             QMessageBox::Critical, QMessageBox::Ok});
        return false;
    }
    try {
        Query change(moduleDatabase());
        change.setSql(RequisitionRecords::closeOrReopen());
        change.setParam(Column::situacao, situacao);
        change.setParam(Column::idRequisicaoProduto, requisicao);
        // If another session is changing this requisition's items, it holds the header's row
        // through RequisitionState::refuseIfClosed, and this update waits for that transaction to
        // end.
        change.exec();
    } catch (const DatabaseError &error) {
        // Only database errors become a message; other exceptions pass on to the caller. The Float
        // field supplies the number's text for it.
        Field number(QString(), FieldType::Float);
        number.setValue(requisicao);
        MessageService::show(
            {QStringLiteral("Erro"),
             QStringLiteral("OPERAÇÃO CANCELADA! Falha ao %1 a Requisição de Produto (%2). \nErro: (%3)")
                 .arg(closing ? QStringLiteral("Fechar") : QStringLiteral("Reabrir"), number.asString(), error.text()),
             QMessageBox::Critical, QMessageBox::Ok});
        return false;
    }
    return true;
}

void TF_RequisicaoProduto::B_PrintClick()
{
    TF_EntryGrid5::B_PrintClick();
    // Has to come before the report: requisition 0 tells it to read the numbers stored here. The
    // company and warehouse filters are then applied to those numbers once more.
    storeListedNumbers();
    showRequisitionReport(this, 0, chosenCompany(), edtAlmoxarifado->text().toDouble());
}

// The report reads the listed requisitions from the work table. Written in one transaction, a
// long list costs one commit instead of one per row, and the list does not move meanwhile.
void TF_RequisicaoProduto::storeListedNumbers()
{
    Transaction transaction(moduleDatabase());
    // Empties key 3 first; otherwise numbers from an earlier print would be reported along with
    // these.
    LimpaClausulaIn(3);
    const int id = MainTable.fieldIndex(Column::idRequisicaoProduto);
    for (int row = 0; row < MainTable.recordCount(); ++row)
        GravaClausulaIn(3, MainTable.valueAt(row, id).toDouble());
    transaction.commit();
}

// Prints only the current requisition and so leaves the work table alone. m_detail can be used
// directly, because the click comes from a button of that window, and as the parent it makes the
// report open over it.
void TF_RequisicaoProduto::SpeedButton1Click()
{
    showRequisitionReport(m_detail, MainTable.field(Column::idRequisicaoProduto).asFloat(), chosenCompany(),
                          edtAlmoxarifado->text().toDouble());
}
