/*
 * Drives the pallet part of the item window, from a code read or typed to the boxes stored as
 * items. A lookup fills m_pallet and the window's shared ItemMemory; CarregaProdutoPallet then
 * derives name, unit, unit value and account from that memory. GravaCaixasPallet checks the fields
 * that saving needs and hands the pallet, the header's values and the charge to PalletBoxes. The
 * memory must therefore hold the pallet's product before the product is loaded, and nothing is
 * stored while m_pallet is empty. Refusals do not return, so focus and state are set before them.
 */
#include "requisition/PalletPanel.h"

#include "framework/C_PesquisaGlobal5.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FieldLook.h"
#include "platform/ui/FieldRows.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NumEdit.h"
#include "requisition/ItemAccounts.h"
#include "requisition/ItemLookups.h"
#include "requisition/ItemMemory.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace Column = RequisitionRecords::Column;
using namespace RequisitionMessages;

namespace {

const QString noValue = QStringLiteral("0,00");

// Gives the focus back to a field whose text the user must look at again.
void returnFocus(QLineEdit *field)
{
    // The zero timer waits until the current event is done, because a focus set inside an exit
    // handler would be overtaken by the focus change already under way. With the field as context,
    // the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] {
        field->setFocus();
        field->selectAll();
    });
}

} // namespace

// m_pallets keeps the accounts, the box lookup and the item gate by reference, so the window and
// the detail must already have them here and must outlive the panel's use of them. The fields are
// built before the handlers are connected, since the handlers attach to them.
PalletPanel::PalletPanel(TF_RequisicaoProdutoItem &window, TF_RequisicaoProdutoDetalhe &detail)
    : QWidget(&window),
      m_window(window),
      m_detail(detail),
      m_pallets(moduleDatabase(), window.accounts(), detail.boxLookup, detail.itemGate())
{
    setObjectName(QStringLiteral("pnlDadosPallet"));
    buildFields();
    connectHandlers();
}

void PalletPanel::buildFields()
{
    edPallet = new QLineEdit(this);
    edPallet->setObjectName(QStringLiteral("edPallet"));
    lbProdutoPallet = new QLabel(this);
    edtEmpenho = new NumEdit(this);
    edtEmpenho->setObjectName(QStringLiteral("edtEmpenho"));
    b_contaPallet = sideButton(this, QStringLiteral("b_contaPallet"), QStringLiteral("..."));
    lbConta = new QLabel(QStringLiteral("-"), this);
    edObjCustoPallet = new QLineEdit(this);
    edObjCustoPallet->setObjectName(QStringLiteral("edObjCustoPallet"));
    b_objetoCustoPallet = sideButton(this, QStringLiteral("b_objetoCustoPallet"), QStringLiteral("..."));
    lbObjetoCustoPallet = new QLabel(this);
    edUnidadePallet = new QLineEdit(this);
    edUnidadePallet->setObjectName(QStringLiteral("edUnidadePallet"));
    edUnidadePallet->setMaxLength(RequisitionRecords::unidadeLength);
    b_unidadePallet = sideButton(this, QStringLiteral("b_unidadePallet"), QStringLiteral("..."));
    lbValorUnitarioPallet = new QLabel(noValue, this);
    lbUsuarioPallet = new QLabel(this);

    FieldRows rows(this);
    const auto addRow = [&](const QString &caption, QWidget *field, QWidget *button = nullptr,
                            QWidget *shown = nullptr) { rows.add(new QLabel(caption, this), field, button, shown); };
    addRow(QStringLiteral("Pallet"), edPallet);
    addRow(QStringLiteral("Produto"), lbProdutoPallet);
    addRow(QStringLiteral("Conta Contábil"), edtEmpenho, b_contaPallet, lbConta);
    addRow(QStringLiteral("Objeto Custo"), edObjCustoPallet, b_objetoCustoPallet, lbObjetoCustoPallet);
    addRow(QStringLiteral("Unid."), edUnidadePallet, b_unidadePallet);
    addRow(QStringLiteral("Valor Unitário"), lbValorUnitarioPallet);
    addRow(QStringLiteral("Usuário"), lbUsuarioPallet);
    for (QToolButton *button : {b_contaPallet, b_objetoCustoPallet, b_unidadePallet})
        button->setMinimumWidth(24);
}

void PalletPanel::connectHandlers()
{
    new FieldExitWatcher(edPallet, [this] { edPalletExit(); });
    edtEmpenho->onExit = [this] { edtEmpenhoExit(); };
    new FieldExitWatcher(edObjCustoPallet, [this] { edObjCustoPalletExit(); });
    const std::pair<QToolButton *, void (PalletPanel::*)()> lookups[] = {
        {b_contaPallet, &PalletPanel::b_contaPalletClick},
        {b_objetoCustoPallet, &PalletPanel::b_objetoCustoPalletClick},
        {b_unidadePallet, &PalletPanel::b_unidadePalletClick}};
    // A refusal unwinds out of its handler, and Qt does not support exceptions passing through
    // signal delivery, so the clicks are connected through EventGuard.
    for (const auto &[button, handler] : lookups)
        EventGuard::connect(button, &QToolButton::clicked, this, handler);
    new LookupKey(edtEmpenho, b_contaPallet);
    new LookupKey(edObjCustoPallet, b_objetoCustoPallet);
    new LookupKey(edUnidadePallet, b_unidadePallet);
}

double PalletPanel::empresa() const { return m_detail.header().field(Column::codigoEmpresa).asFloat(); }

ItemAccounts &PalletPanel::accounts() const { return m_window.accounts(); }

void PalletPanel::start()
{
    const ItemMemory &memory = m_window.memory();
    edPallet->clear();
    // From here until the next successful lookup GravaCaixasPallet has nothing to write.
    m_pallet.reset();
    lbProdutoPallet->clear();
    lbUsuarioPallet->setText(UsuarioBanco());
    edObjCustoPallet->setText(RequisitionRecords::codeText(memory.vCodigoObjCusto));
    lbObjetoCustoPallet->setText(m_window.costObjectName(memory.vCodigoObjCusto).toString());
    edUnidadePallet->setText(memory.vCodigoUnidade);
}

bool PalletPanel::BuscaPallet(const QString &pallet, bool setaDados)
{
    const auto found = m_pallets.find(PalletBoxes::palletNumber(pallet));
    // Assigned even when nothing was found, so that a failed lookup cannot leave the previous
    // pallet ready to be stored.
    if (setaDados)
        m_pallet = found;
    if (!found)
        return false;
    if (setaDados) {
        // The number goes back without its prefix: "P1234" is looked up as 1234 and shown as
        // "1234", the form b_unidadePalletClick can convert.
        edPallet->setText(RequisitionRecords::codeText(found->idPallet));
        ItemMemory &memory = m_window.memory();
        if (found->mixed()) {
            lbProdutoPallet->setText(QStringLiteral("Misto"));
            memory.forgetProduct();
        } else {
            lbProdutoPallet->setText(found->codigoProduto + QStringLiteral(" - ") + found->descricaoProduto);
            // CarregaProdutoPallet looks the product up by the code kept here, so the memory has
            // to be filled before it runs.
            memory.vSequencialProduto = found->sequencialProduto;
            memory.vCodigoProduto = found->codigoProduto;
            memory.vCodigoMaterial = found->codigoMaterial;
        }
    }
    return true;
}

void PalletPanel::readCode(const QString &code)
{
    if (code.isEmpty())
        return;
    if (BuscaPallet(code, true))
        CarregaProdutoPallet();
    else
        showPalletNotFound();
}

void PalletPanel::showPalletNotFound()
{
    MessageService::show(
        {advertencia, QStringLiteral("Pallet não encontrado !"), QMessageBox::Critical, QMessageBox::Ok});
}

void PalletPanel::edPalletExit()
{
    const QString typed = edPallet->text().trimmed();
    // A typed pallet number lacks the label's prefix.
    if (!typed.isEmpty() && typed.front().toUpper() != u'P') {
        // palletNumber drops the first character whatever it is, so without the prefix a typed
        // 1234 would be looked up as 234. A lower-case "p" already counts as the prefix.
        edPallet->setText(u'P' + edPallet->text());
        returnFocus(edPallet);
    }
    const QString code = edPallet->text().trimmed();
    // An emptied field names no pallet, so the last one found must not remain storable.
    if (code.isEmpty())
        m_pallet.reset();
    else if (!BuscaPallet(code, true)) {
        showPalletNotFound();
        returnFocus(edPallet);
    }
    CarregaProdutoPallet();
}

void PalletPanel::CarregaProdutoPallet()
{
    ItemMemory &memory = m_window.memory();
    // The unit value stays 0 for a mixed pallet, because its boxes are charged at their own
    // products' costs when they are stored.
    if (mixed()) {
        showNoProduct(QStringLiteral("Misto"));
        return;
    }
    // The cost depends on the movement date and the company of the requisition header, so both
    // must be filled in before a pallet is read.
    const auto product =
        m_pallets.product(memory.vCodigoProduto, m_detail.header().field(Column::dataMovimento).value(), empresa());
    if (!product) {
        showNoProduct(QString());
        return;
    }
    memory.vSequencialProduto = product->sequencialProduto;
    memory.vCodigoMaterial = product->codigoMaterial;
    vValorUnitario = product->custo;
    lbProdutoPallet->setText(product->codigoProduto + QStringLiteral(" - ") + product->descricao);
    edUnidadePallet->setText(m_window.UnidadeMaterial(product->codigoMaterial));
    // The label shows two decimals, while vValorUnitario keeps the cost as it was read, and that
    // is the value storeBoxes passes on.
    lbValorUnitarioPallet->setText(DisplayFormat::formatNumber(vValorUnitario, QStringLiteral("###,###,###,##0.00")));
    const auto account = accounts().groupAccount(product->codigoMaterial);
    // An account that belongs to the material's group is filled in and locked. Without one, the
    // account entered earlier stays in the field and can be changed.
    if (account) {
        edtEmpenho->setValue(account->codigoEmpenho.toDouble());
        lbConta->setText(account->descricao);
    }
    edtEmpenho->setEnabled(!account);
    b_contaPallet->setEnabled(!account);
    lbConta->setEnabled(true);
}

// Serves both a mixed pallet and a product that was not found. Clearing the unit makes
// GravaCaixasPallet insist on a new one before it stores anything.
void PalletPanel::showNoProduct(const QString &caption)
{
    ItemMemory &memory = m_window.memory();
    memory.vSequencialProduto = 0;
    memory.vCodigoMaterial = 0;
    vValorUnitario = 0;
    lbProdutoPallet->setText(caption);
    edUnidadePallet->clear();
    lbValorUnitarioPallet->setText(noValue);
}

void PalletPanel::edtEmpenhoExit()
{
    // This loads the account that the flags, the name and the cost object below are read from, so
    // it has to come first.
    accounts().openAccount(edtEmpenho->value(), empresa());
    const auto setCostObjectEditable = [this](bool editable) {
        b_objetoCustoPallet->setEnabled(editable);
        setEditable(edObjCustoPallet, editable);
    };
    if (!accounts().accountFound()) {
        lbConta->clear();
        setCostObjectEditable(true);
        return;
    }
    const Dataset &account = accounts().Q_ContaContabil;
    lbConta->setText(account.field(QStringLiteral("DESCRICAO_EMPENHO")).asString());
    // The account decides who chooses the cost object. With both flags at 1 its own cost object is
    // filled in and locked; with any other non-zero possuiCentroCusto the user chooses; with 0 the
    // field is emptied and locked. So 1 and 0 leave the field open, while 0 and 1 clear it.
    if (accounts().possuiCentroCusto() == 1 && accounts().possuiObjetoCusto() == 1) {
        edObjCustoPallet->setText(account.field(Column::codigoObjetoCusto).asString());
        lbObjetoCustoPallet->setText(account.field(Column::descricaoObjeto).asString());
        setCostObjectEditable(false);
    } else if (accounts().possuiCentroCusto() != 0) {
        setCostObjectEditable(true);
    } else {
        edObjCustoPallet->clear();
        lbObjetoCustoPallet->clear();
        setCostObjectEditable(false);
    }
    // Checked last, because the refusal ends the handler and the fields should already match the
    // account by then. A mixed pallet has no single product to check the account against.
    if (!mixed()
        && !accounts().allowedForProduct(empresa(), m_window.memory().vSequencialProduto, edtEmpenho->value())) {
        refuseWithDialog(QStringLiteral("Conta contábil não cadastrada na aba consumo do grupo de família do material "
                                        "do produto do pallet OU conta não visível no módulo financeiro OU conta não "
                                        "é do último nível OU conta não está ativa, por favor, verifique !"),
                         QMessageBox::Warning);
    }
}

void PalletPanel::edObjCustoPalletExit()
{
    ItemMemory &memory = m_window.memory();
    const QString typed = edObjCustoPallet->text().trimmed();
    // Forgotten first, so that an empty, unknown or inactive code leaves 0 behind. Only a cost
    // object that passes both checks is remembered, and start() offers it again for the next
    // reading.
    memory.vCodigoObjCusto = 0;
    lbObjetoCustoPallet->clear();
    if (typed.isEmpty())
        return;
    const auto costObject = m_window.costObject(typed);
    if (!costObject) {
        // Queued before the refusal, since nothing after it would run; the field gets the focus
        // once control is back in the event loop.
        returnFocus(edObjCustoPallet);
        refuseWithDialog(QStringLiteral("Objeto de Custo não encontrado!!"), QMessageBox::Warning);
    }
    lbObjetoCustoPallet->setText(costObject->descricao);
    if (!costObject->ativo) {
        returnFocus(edObjCustoPallet);
        refuseWithDialog(QStringLiteral("Objeto de Custo não esta Ativo!!"), QMessageBox::Warning);
    }
    memory.vCodigoObjCusto = typed.toDouble();
}

bool PalletPanel::GravaCaixasPallet()
{
    if (edPallet->text().trimmed().isEmpty())
        return false;
    // Only a pallet that was found is written: the text of one that was not is no number.
    if (!m_pallet) {
        showPalletNotFound();
        returnFocus(edPallet);
        return false;
    }
    const QString costObject = edObjCustoPallet->text().trimmed();
    // This tests only that the code exists: the value fetched is the code itself, and null is
    // taken as no such cost object.
    if (BuscaValor(QStringLiteral("KELTA_GER.OBJETO_CUSTO"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                   QStringLiteral("CODIGO_OBJETO_CUSTO"), costObject)
            .isNull()) {
        edObjCustoPallet->setFocus();
        refuse(QStringLiteral("Informe o \"Objeto de Custo\" para poder continuar !"));
    }
    if (edUnidadePallet->text().trimmed().isEmpty()) {
        edUnidadePallet->setFocus();
        refuse(QStringLiteral("Informe a \"Unidade\" para poder continuar !"));
    }
    // A failed check or write leaves storeBoxes by unwinding. The guard turns that into false, so
    // the general message can follow and the caller gets a plain result.
    if (!EventGuard::run([this] { storeBoxes(); })) {
        MessageService::show({advertencia, QStringLiteral("Problemas ao Gravar caixas do Pallet ..."),
                              QMessageBox::Warning, QMessageBox::Ok});
        return false;
    }
    refreshItems();
    return true;
}

void PalletPanel::storeBoxes()
{
    const Dataset &header = m_detail.header();
    const PalletBoxes::Requisition requisition{
        header.field(Column::idRequisicaoProduto).value(), header.field(Column::codigoEmpresa).value(),
        header.field(Column::dataMovimento).value(), header.field(Column::codigoAlmoxarifado).value()};
    // The cost object comes from the field and not from the memory, because edtEmpenhoExit can
    // fill the field from the account without touching the memory.
    const PalletBoxes::Charge charge{edtEmpenho->value(), edObjCustoPallet->text().trimmed().toDouble(),
                                     edUnidadePallet->text(), vValorUnitario};
    m_pallets.store(*m_pallet, requisition, charge);
}

void PalletPanel::refreshItems()
{
    Dataset &items = m_detail.qryRequisicaoProdutoItem;
    try {
        // An item edit still open in the list is discarded, not posted, before the list is read
        // again for this requisition.
        if (items.isEditing())
            items.cancel();
        items.close();
        items.setParam(QStringLiteral("id_requisicao_produto"),
                       m_detail.header().field(Column::idRequisicaoProduto).value());
        items.open();
    } catch (const std::exception &) {
        // The boxes are stored; the list shows them at its next refresh.
    }
}

void PalletPanel::LimpaPallet()
{
    edPallet->clear();
    m_pallet.reset();
    m_window.memory().forgetProduct();
    // Qt remembers a focus request made on a hidden widget and grants it when the widget is shown,
    // so the request is made only while the field is visible.
    if (edPallet->isVisible())
        edPallet->setFocus();
}

void PalletPanel::b_contaPalletClick()
{
    edtEmpenho->setFocus();
    const QVariant code =
        F_PesquisaGlobal5->Open(ItemLookups::palletAccounts(m_window.memory().vSequencialProduto, mixed(), empresa()),
                                2, 1, 1, pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    edtEmpenho->setValue(code.toDouble());
    // Called directly, so that an account picked from the list goes through the same lookup and
    // product check as a typed one.
    edtEmpenhoExit();
}

void PalletPanel::b_objetoCustoPalletClick()
{
    edObjCustoPallet->setFocus();
    // The pallet's account, 0 when none, restricts the list as the item's does.
    const QVariant code = F_PesquisaGlobal5->Open(accounts().costObjectLookup(edtEmpenho->value(), empresa()), 2, 1, 1,
                                                  pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    edObjCustoPallet->setText(code.toString());
    // Picking from the list runs the same checks as typing, so an inactive cost object is refused
    // here too and a good one is remembered.
    edObjCustoPalletExit();
}

void PalletPanel::b_unidadePalletClick()
{
    if (edPallet->text().trimmed().isEmpty())
        return;
    edUnidadePallet->setFocus();
    // The units offered follow from the materials on the pallet, which works for a mixed one as
    // well. wholeNumber accepts no prefix, so this relies on the bare number that a successful
    // lookup wrote into the field.
    const QString materials = ItemLookups::materialsOnPallet(PalletBoxes::wholeNumber(edPallet->text()));
    const QVariant code =
        F_PesquisaGlobal5->Open(ItemLookups::units(materials), 2, 1, 1, pgStyle::pgWordSearch, QString());
    if (!code.isNull())
        edUnidadePallet->setText(code.toString());
}
