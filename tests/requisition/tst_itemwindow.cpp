// The item window as a clerk uses it, and the rules every item passes before it is stored.

#include "platform/ui/DataControls.h"
#include "requisition/U_RequisicaoProdutoItem.h"

#include "MessagesInTransaction.h"
#include "RequisitionScreens.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The values serve as positions in the list of radio buttons of rgOrigemProduto, so their order
// must match the order of the buttons: manual is 2 and picks the third one.
enum Origin { ownLabel, thirdPartyLabel, manual };

// What a clerk types into the item window: the origin chosen, then each field given, left
// with Tab, in the window's order.
struct ItemInput
{
    // The data rows fill these fields by position, so a field moved here shifts the text in each
    // of them: {thirdPartyLabel, QString(), "2001", "", "110", "18,45"} gives no box, product
    // 2001, an empty account, cost object 110 and weight 18,45.
    Origin origin = ownLabel;
    // In this and the following texts a null string leaves the field alone, while "" still visits
    // it and leaves it with Tab. The rows that want an accounted type refused pass "" as the
    // account.
    QString box;
    QString product;
    QString account;
    QString costObject;
    QString weight;
    QString quantity;
};

// Works through focus and the space bar instead of setting the button's state, so the window
// reacts as it does to a clerk's key.
void chooseOrigin(TF_RequisicaoProdutoItem *item, Origin origin)
{
    // at() needs a valid position, so the group must hold at least three radio buttons for manual
    // to work.
    auto *button = item->rgOrigemProduto->findChildren<QRadioButton *>().at(origin);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// Can be called more than once on the same open window: fields whose text is null keep what an
// earlier call left in them, which the tests of a second attempt rely on.
void typeItemInput(TF_RequisicaoProdutoItem *item, const ItemInput &input)
{
    chooseOrigin(item, input.origin);
    // The order of the pairs is the order of typing. The unit is not among them; a test that needs
    // one types it itself, as typedItems does.
    const std::pair<DBEdit *, QString> typing[] = {
        {item->edNumeroCaixa, input.box}, {item->edCodigoProduto, input.product},
        {item->DBEdit1, input.account},   {item->edObjCusto, input.costObject},
        {item->edPeso, input.weight},     {item->edQuantidade, input.quantity}};
    for (const auto &[field, text] : typing) {
        // Whether the field is enabled is asked just before its turn, so the answer reflects the
        // origin chosen and the fields already left. A disabled field is skipped without failing
        // the test.
        if (text.isNull() || !field->isEnabled())
            continue;
        typeInto(field, text);
        // Leaving the field lets the window handle the entry before the next field is typed.
        QTest::keyClick(field, Qt::Key_Tab);
    }
}

} // namespace

// Lets a data column and QFETCH carry an ItemInput. The macro specialises a template of Qt, so it
// stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ItemInput)

class TestItemWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each data row, not just around each test function, so
    // no row sees items stored by another.
    void init();
    void cleanup();

    void itemRules_data();
    void itemRules();
    void boxLostToAnotherTerminalLeavesTheItemOnScreen();
    void typedItems_data();
    void typedItems();
    void refusedAttemptLeavesNoBoxBehind_data();
    void refusedAttemptLeavesNoBoxBehind();
    void thirdPartyProductTypedBackFindsItsBox();
    void changedThirdPartyItemTakesTheBoxItNames_data();
    void changedThirdPartyItemTakesTheBoxItNames();
    void groupAccountRestrictsTheCostObject_data();
    void groupAccountRestrictsTheCostObject();
    void unitTakesNoMoreThanItsColumn_data();
    void unitTakesNoMoreThanItsColumn();

private:
    // Adds an item to requisition 1002 in the item window: the box typed and left, then the
    // account and cost object, then Ctrl+S.
    void addItem(const QString &box, const QString &account, const QString &costObject);
    // Counts on requisition 1002 alone. A box taken by another requisition gives 0 here, which is
    // why the test with another terminal also counts by id_lote_entrada.
    int itemsOfBox(const QString &box)
    {
        return m_fixture
            ->value("select count(*) from kelta_ven.requisicao_produto_item i join kelta_pcp.lote_entrada l "
                    "on l.id_lote_entrada = i.id_lote_entrada where l.numero_caixa = :box and i.id_requisicao_produto "
                    "= 1002",
                    {{"box", box}})
            .toInt();
    }

    // The box, product and weight of an item as stored ("" for no box).
    QStringList storedItem(double id)
    {
        // The left join keeps an item that has no box. Each row comes back as one string with tabs
        // between the columns, such as "1000000003\t11\t18.45", or "\t31\t..." for an item without
        // a box.
        return m_fixture->rows("select coalesce(l.numero_caixa, ''), i.sequencial_produto, i.peso "
                               "from kelta_ven.requisicao_produto_item i "
                               "left join kelta_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada "
                               "where i.id_requisicao_produto_item = :id",
                               {{"id", id}});
    }
    // Takes the highest id as the newest item. Tests read it before and after a save: a larger
    // value means an item was added, the same value that none was.
    double newestItemOf1002()
    {
        return m_fixture
            ->value("select max(id_requisicao_produto_item) from kelta_ven.requisicao_produto_item "
                    "where id_requisicao_produto = 1002")
            .toDouble();
    }
    // Items of any requisition holding the box, and the box's mark.
    int itemsHolding(const QString &box)
    {
        // Has no filter on the requisition, unlike itemsOfBox, so 0 means that no item anywhere
        // names the box.
        return m_fixture
            ->value("select count(*) from kelta_ven.requisicao_produto_item i join kelta_pcp.lote_entrada l "
                    "on l.id_lote_entrada = i.id_lote_entrada where l.numero_caixa = :box",
                    {{"box", box}})
            .toInt();
    }

    std::unique_ptr<WindowFixture> m_fixture;
    // Lives as long as the test object, while the fixture is replaced for each row, so cleanup
    // must close what it has open.
    RequisitionScreens m_screens;
};

void TestItemWindow::init()
{
    // A new fixture on the demo data; the fixed ids and box numbers in the rows below refer to
    // that data.
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    // Only requisition 1002 is handled here. The test that opens an item of requisition 1003 makes
    // the same call for that one.
    dateToday(*m_fixture, 1002);
}

void TestItemWindow::cleanup()
{
    // The list is closed while the fixture still exists; resetting the fixture first would leave a
    // window open over it.
    m_screens.closeList();
    m_fixture.reset();
}

// Reports nothing itself: callers learn the outcome from the message boxes, the error window and
// the number of items stored.
void TestItemWindow::addItem(const QString &box, const QString &account, const QString &costObject)
{
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        typeItem(item, box, account, costObject);
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
}

void TestItemWindow::itemRules_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("costObject");
    // Empty when the item must be stored; otherwise the beginning of the first message shown, so a
    // row can stop before text it does not want to compare.
    QTest::addColumn<QString>("message");

    QTest::newRow("a free box, charged as the type requires") << "1000000001"
                                                              << "310201"
                                                              << "110" << QString();
    QTest::newRow("product under inventory")
        << "1000000023"
        << "310201"
        << "110"
        << "Atenção! Não é possível fazer a Requisição do Produto 2005 - FIGADO BOVINO CONGELADO com Data de Movimento";
    QTest::newRow("blocked material") << "1000000024"
                                      << "310201"
                                      << "110"
                                      << "Não é possível realizar esta operação com um material bloqueado !";
    QTest::newRow("box in another warehouse") << "1000000018"
                                              << "310201"
                                              << "110"
                                              << "Esta Etiqueta Encontra-se no Almoxarifado: \"1 - ";
    // The text stops after "do dia ": what follows in the message is left out of the comparison.
    QTest::newRow("box already requisitioned") << "1000000019"
                                               << "310201"
                                               << "110"
                                               << "A caixa 1000000019 já foi requisitada na Requisção 1001 do dia ";
    // This row and the next drop the account and the cost object in turn from the input of the
    // first row, which is accepted, so the refusal can come only from the field left out.
    QTest::newRow("accounted type without account")
        << "1000000001"
        << ""
        << "110"
        << "O Tipo de Movimentação informado exige que o campo Conta Contábil seja informado. \nPreencha esse "
           "campo para continuar!";
    QTest::newRow("account with cost centre without cost object")
        << "1000000001"
        << "310201"
        << ""
        << "A Conta Contábil informada necessita de Objeto de Custo. \nPreencha esse campo para continuar!";
    QTest::newRow("account not on the product's consumption tab")
        << "1000000001"
        << "320101"
        << "110"
        << "Conta contábil não cadastrada na aba consumo do grupo de família";
    // Another account than in the row above, yet the same message is expected.
    QTest::newRow("commitment without an account")
        << "1000000001"
        << "999001"
        << "110"
        << "Conta contábil não cadastrada na aba consumo do grupo de família";
    QTest::newRow("cost object not granted to the user") << "1000000001"
                                                         << "310201"
                                                         << "140"
                                                         << "Objeto custo não permitido pro usuário";
    // The cost object is the accepted 110; only the account differs from the first row, and that
    // alone must bring the refusal.
    QTest::newRow("type requiring a cost object, account without cost centre")
        << "1000000001"
        << "310202"
        << "110"
        << "Atenção. Não é permitido informar um \"Tipo Movimentação\"";
    QTest::newRow("product inactive in the warehouse")
        << "1000000028"
        << "310201"
        << "110"
        << "Produto: 2008-CUPIM BOVINO CONGELADO, não está ativado para o almoxarifado 2\nPor favor verifique!";
    QTest::newRow("box produced after the movement")
        << "1000000025"
        << "310201"
        << "110"
        << "Operação não permitida! A caixa 1000000025 está com Data Produção (";
    QTest::newRow("box on a pallet") << "1000000012"
                                     << "310201"
                                     << "110"
                                     << "Operação não permitida! A caixa 1000000012 pertence ao pallet 12345!";
    QTest::newRow("open return") << "1000000010"
                                 << "310201"
                                 << "110"
                                 << "Operação não permitida! Esta etiqueta é de origem \"Devolução\"";
}

void TestItemWindow::itemRules()
{
    QFETCH(QString, box);
    QFETCH(QString, account);
    QFETCH(QString, costObject);
    QFETCH(QString, message);
    // The count is compared with itself before the save, so a row may use a box that already has
    // an item on 1002.
    const int before = itemsOfBox(box);
    // Set up before the window opens so that it is in place during the save. Its list must stay
    // empty in the refused rows too, although those do show a message.
    const MessagesInTransaction inTransaction(m_fixture->messageBoxes());
    addItem(box, account, costObject);
    QCOMPARE(inTransaction.texts(), QStringList());
    const QStringList shown = m_fixture->messageBoxes().texts();
    // An entry in the error window fails the row whether a refusal is expected or not; only
    // message boxes count as refusals.
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    // Success asks for both silence and exactly one more item, so a save that does nothing without
    // a message fails here.
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
        QCOMPARE(itemsOfBox(box), before + 1);
        return;
    }
    // The test for an empty list comes first because first() must not be called on one.
    QVERIFY2(!shown.isEmpty() && shown.first().startsWith(message), qPrintable(shown.join('|')));
    QCOMPARE(itemsOfBox(box), before);
}

// Another terminal stores the box after the window looked it up: the save is refused with
// the message of a box already requisitioned, nothing is stored and the typed item stays.
void TestItemWindow::boxLostToAnotherTerminalLeavesTheItemOnScreen()
{
    // Filled inside the callback, where the window can be reached, and compared after it. If the
    // callback ends early the string stays null and the comparison fails.
    QString shownBox;
    const MessagesInTransaction inTransaction(m_fixture->messageBoxes());
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        // The box is typed and left before the other terminal stores it, so the lookup on leaving
        // the field still finds it free and only the save can meet the conflict.
        typeItem(item, "1000000002", "310201", "110");
        const auto other = m_fixture->anotherTerminal();
        // The row goes to requisition 1003 with id_lote_entrada 2, the box just typed, so the
        // expected message must name 1003.
        other->exec("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                    "id_requisicao_produto, id_lote_entrada, sequencial_produto, peso, quantidade, usuario, "
                    "codigo_empenho, "
                    "codigo_objeto_custo) "
                    "values (9999, 1003, 2, 11, 19.12, 1, 'APONTADOR', 310201, 110)");
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
        // A failing check in the callback returns from the callback only; the checks after
        // inNewItem still run.
        QVERIFY(item->isVisible());
        shownBox = item->edNumeroCaixa->text();
    });
    QCOMPARE(shownBox, QString("1000000002"));
    QCOMPARE(inTransaction.texts(), QStringList());
    QCOMPARE(itemsOfBox("1000000002"), 0);
    // The single item is the other terminal's: the count for 1002 just above is 0.
    QCOMPARE(
        m_fixture->value("select count(*) from kelta_ven.requisicao_produto_item where id_lote_entrada = 2").toInt(),
        1);
    const QStringList shown = m_fixture->messageBoxes().texts();
    QVERIFY2(!shown.isEmpty() && shown.first().startsWith("A caixa 1000000002 já foi requisitada na Requisção 1003"),
             qPrintable(shown.join('|')));
}

void TestItemWindow::typedItems_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("stockVersion");
    QTest::addColumn<QString>("storedBox");
    // Compared before the save, so rows that are refused have a total as well.
    QTest::addColumn<QString>("shownTotal");
    // Compared whole with the first message box, unlike the beginnings used in itemRules; the next
    // column holds the text expected in the error window.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");

    // QtTest wants the streamed value to have the column's type, so the enum value is turned into
    // an int here and by int(manual) below.
    const int thirdParty = thirdPartyLabel;
    // The totals in these rows agree with a unit price of 41,25: 18,45 times 41,25 is 761,0625,
    // shown as 761,06.
    QTest::newRow("another producer's label: the newest box of that weight")
        << thirdParty << "2001"
        << "18.45" << QString() << QString() << 1 << "1000000003"
        << "761,06" << QString() << QString();
    QTest::newRow("a weight typed with a decimal comma") << thirdParty << "2001"
                                                         << "18,45" << QString() << QString() << 1 << "1000000003"
                                                         << "761,06" << QString() << QString();
    QTest::newRow("letters in a product code are not taken") << thirdParty << "2x0y01"
                                                             << "18.45" << QString() << QString() << 1 << "1000000003"
                                                             << "761,06" << QString() << QString();
    // The total follows the typed weight even though no box matches: 99,99 times 41,25 is
    // 4124,5875, shown as 4.124,59.
    QTest::newRow("no box of that weight")
        << thirdParty << "2001"
        << "99.99" << QString() << QString() << 1 << QString() << "4.124,59"
        << "Caixa de Terceiro não encontrada/expedida/cancelada! Tente informar outro peso." << QString();
    QTest::newRow("the weight of another company's box")
        << thirdParty << "2001"
        << "18.35" << QString() << QString() << 1 << QString() << "756,94"
        << "Caixa de Terceiro não encontrada/expedida/cancelada! Tente informar outro peso." << QString();
    // The text cannot be read as a number, so the total stays at 0,00 and the complaint is
    // expected in the error window, not in a message box.
    QTest::newRow("a weight that is not a number") << thirdParty << "2001"
                                                   << "18.4.5" << QString() << QString() << 1 << QString() << "0,00"
                                                   << QString() << "'18.4.5' não é um valor numérico válido";
    // With unit CX the quantity is charged, not the weight: 3 times 41,25 is 123,75, whereas 5 kg
    // would give 206,25.
    QTest::newRow("by hand, counted by the box") << int(manual) << "2001"
                                                 << "5"
                                                 << "CX"
                                                 << "3" << 1 << QString() << "123,75" << QString() << QString();
    // Same typing as the row above; only the version differs, so the refusal can come from nothing
    // else.
    QTest::newRow("by hand under stock-control version 2")
        << int(manual) << "2001"
        << "5"
        << "CX"
        << "3" << 2 << QString() << "123,75"
        << "Origem Produto \"Manual\" não permitida para Versão Controle Estoque 2! " << QString();
}

// Items of another producer's label and items typed by hand, as a clerk types them.
void TestItemWindow::typedItems()
{
    QFETCH(int, origin);
    QFETCH(QString, product);
    QFETCH(QString, weight);
    QFETCH(QString, unit);
    QFETCH(QString, quantity);
    QFETCH(int, stockVersion);
    QFETCH(QString, storedBox);
    QFETCH(QString, shownTotal);
    QFETCH(QString, message);
    QFETCH(QString, error);
    // Changed before the window opens, so the setting is in force from the start of the entry.
    m_fixture->exec("update kelta.config_kelta set versao_controle_estoque = :version", {{"version", stockVersion}});
    const QString itemsOf1002 =
        "select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1002";
    const int before = m_fixture->value(itemsOf1002).toInt();
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        auto *originButton = item->rgOrigemProduto->findChildren<QRadioButton *>().at(origin);
        originButton->setFocus();
        QTest::keyClick(originButton, Qt::Key_Space);
        // Unlike typeItemInput, this list has the unit, placed before the quantity, and does not
        // skip disabled fields. The third-party rows leave unit and quantity null.
        const std::pair<DBEdit *, QString> typing[] = {
            {item->edCodigoProduto, product}, {item->DBEdit1, "310201"}, {item->edObjCusto, "110"},
            {item->edPeso, weight},           {item->edUnidade, unit},   {item->edQuantidade, quantity}};
        for (const auto &[field, text] : typing) {
            if (text.isNull())
                continue;
            typeInto(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        }
        // Read before Ctrl+S, so it checks the total worked out during typing and not one brought
        // back by the save.
        QCOMPARE(item->findChild<DBText *>("valorTotal")->text(), shownTotal);
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(m_fixture->errorWindow().errors(), error.isEmpty() ? QStringList() : QStringList{error});
    const QStringList shown = m_fixture->messageBoxes().texts();
    // value(0) gives an empty string when nothing was shown, so a missing message fails the
    // comparison instead of reading past the end.
    if (!message.isEmpty())
        QVERIFY2(shown.value(0) == message, qPrintable(shown.join('|')));
    // Either kind of complaint means that nothing may be stored; the count must then be unchanged.
    const bool stored = message.isEmpty() && error.isEmpty();
    QCOMPARE(m_fixture->value(itemsOf1002).toInt(), before + (stored ? 1 : 0));
    if (!stored)
        return;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
    // The descending order puts the item just saved in the first row, and %1 is replaced by the
    // column or expression each check needs.
    const QString newest = "select %1 from kelta_ven.requisicao_produto_item i left join kelta_pcp.lote_entrada l "
                           "on l.id_lote_entrada = i.id_lote_entrada where i.id_requisicao_produto = 1002 "
                           "order by i.id_requisicao_produto_item desc";
    // An item by hand has no box: the left join gives null, which reads as an empty string and
    // equals the empty storedBox of that row.
    QCOMPARE(m_fixture->value(newest.arg("l.numero_caixa")).toString(), storedBox);
    // Each row ends up with product code 2001, which is stored as sequencial_produto 11.
    QCOMPARE(m_fixture->value(newest.arg("i.sequencial_produto")).toInt(), 11);
    // Same rule as the total on screen. The tolerance covers the rounding: 761,0625 stored as
    // 761,06 is off by 0,0025, within the 0,005 allowed.
    const QString total = unit == "CX" ? "i.valor_unitario * i.quantidade" : "i.valor_unitario * i.peso";
    // Stored to the cent.
    QVERIFY(m_fixture
                ->value(newest.arg("abs(i.valor_total - " + total
                                   + ") <= 0.005 and abs(i.valor_total * 100 - round(i.valor_total * 100)) < 0.000001"))
                .toBool());
}

void TestItemWindow::refusedAttemptLeavesNoBoxBehind_data()
{
    QTest::addColumn<ItemInput>("refused");
    QTest::addColumn<ItemInput>("stored");
    QTest::addColumn<QString>("refusedBox");
    QTest::addColumn<QString>("storedBox");
    QTest::addColumn<int>("storedProduct");

    // Refused: the movement type is accounted and no account is given.
    const ItemInput ownBox{ownLabel, "1000000002", QString(), "", "110"};
    // Names no box itself; product and weight lead to box 1000000003, the one the row expects to
    // stay free.
    const ItemInput thirdPartyBox{thirdPartyLabel, QString(), "2001", "", "110", "18,45"};
    // Product code 4001 is stored as sequencial_produto 31, the storedProduct of the rows that end
    // with this input.
    const ItemInput byHand{manual, QString(), "4001", "310201", "110", "1", "2"};
    const ItemInput thirdParty{thirdPartyLabel, QString(), "2001", "310201", "110", "18,45"};
    QTest::newRow("own box, then by hand") << ownBox << byHand << "1000000002"
                                           << "" << 31;
    QTest::newRow("another producer's box, then by hand") << thirdPartyBox << byHand << "1000000003"
                                                          << "" << 31;
    // Both attempts name a box here, so the second must replace the first: 1000000003 is stored
    // and 1000000002 stays free.
    QTest::newRow("own box, then another producer's") << ownBox << thirdParty << "1000000002"
                                                      << "1000000003" << 11;
}

// The save of the first attempt is refused; the clerk then chooses another origin and saves.
// The item stored holds the box its number names, or none, and the box of the refused
// attempt stays free.
void TestItemWindow::refusedAttemptLeavesNoBoxBehind()
{
    QFETCH(ItemInput, refused);
    QFETCH(ItemInput, stored);
    QFETCH(QString, refusedBox);
    QFETCH(QString, storedBox);
    QFETCH(int, storedProduct);
    const double before = newestItemOf1002();
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        typeItemInput(item, refused);
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
        // The second attempt needs the same window, still holding what the refused save left in
        // it.
        QVERIFY(item->isVisible());
        // An input by hand has a null box, so nothing is typed over the old box number; dropping
        // the refused box is up to the window.
        typeItemInput(item, stored);
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    const QStringList shown = m_fixture->messageBoxes().texts();
    // Exactly one message: the refusal of the first attempt. The second save must pass in silence.
    QVERIFY2(shown.size() == 1 && shown.first().startsWith("O Tipo de Movimentação informado exige"),
             qPrintable(shown.join('|')));
    const double newest = newestItemOf1002();
    QVERIFY(newest > before);
    // section keeps the first two columns and drops the weight: "1000000003\t11\t18.45" becomes
    // "1000000003\t11".
    QCOMPARE(storedItem(newest).value(0).section('\t', 0, 1), storedBox + '\t' + QString::number(storedProduct));
    // In the present rows the two boxes differ, so the count runs each time; the condition is for
    // a row whose second attempt takes the same box again.
    if (refusedBox != storedBox)
        QCOMPARE(itemsHolding(refusedBox), 0);
}

// A product without a box of that weight, then the product that has one: the box found when
// saving is the one stored.
void TestItemWindow::thirdPartyProductTypedBackFindsItsBox()
{
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        // Product 2002 with weight 18,45 finds no box, and no message may appear for it, since the
        // list of messages must be empty at the end.
        typeItemInput(item, {thirdPartyLabel, QString(), "2002", "310201", "110", "18,45"});
        // Only the product is typed again. The weight is not touched, so the box must be found
        // from the new product and the weight already there.
        typeInto(item->edCodigoProduto, "2001");
        QTest::keyClick(item->edCodigoProduto, Qt::Key_Tab);
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    QVERIFY2(m_fixture->messageBoxes().texts().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    QCOMPARE(storedItem(newestItemOf1002()), QStringList{"1000000003\t11\t18.45"});
    // The link is kept on both sides: the item names box 3 and the box's own row must name the
    // item.
    QCOMPARE(m_fixture->value("select id_requisicao_produto_item from kelta_pcp.lote_entrada where id_lote_entrada = 3")
                 .toDouble(),
             newestItemOf1002());
}

void TestItemWindow::changedThirdPartyItemTakesTheBoxItNames_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");

    const QString notFound = "Caixa de Terceiro não encontrada/expedida/cancelada! Tente informar outro peso.";
    QTest::newRow("another product and its weight") << "2001"
                                                    << "18,45" << QString() << "1000000003\t11\t18.45";
    // Refused, so the stored item keeps its old box and weight although 25 was typed.
    QTest::newRow("a weight no box has") << QString() << "25" << notFound << "1000000041\t13\t20.9";
    // Finds box 1000000001 only because the test first gives that box the weight 20.9.
    QTest::newRow("another product, the weight kept") << "2001" << QString() << QString() << "1000000001\t11\t20.9";
}

// Item 5006 of requisition 1003 took box 1000000041 by another producer's label (product
// 2003, 20.90 kg). The product and the weight name its box: changing either looks the box
// up again, and the item stores the box found or is refused. Box 1000000001 of product 2001
// weighs 20.90 kg here too.
void TestItemWindow::changedThirdPartyItemTakesTheBoxItNames()
{
    QFETCH(QString, product);
    QFETCH(QString, weight);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    dateToday(*m_fixture, 1003);
    // Done before the window opens, so the lookup for product 2001 at 20.9 has a box to find.
    m_fixture->exec("update kelta_pcp.lote_entrada set peso = 20.9 where id_lote_entrada = 1");
    m_screens.inItem(1003, 5006, [&](TF_RequisicaoProdutoItem *item) {
        // Product first, then weight, each left with Tab. A null text keeps the item's stored
        // value, so a row can change just one of the two.
        for (const auto &[field, text] : {std::pair{item->edCodigoProduto, product}, {item->edPeso, weight}}) {
            if (text.isNull())
                continue;
            typeInto(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        }
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), message.isNull() ? QStringList() : QStringList{message});
    QCOMPARE(storedItem(5006), QStringList{stored});
    // One box marks the item in either case: after a change the former box must have let go of it,
    // and after a refusal the former box must still hold it.
    QCOMPARE(
        m_fixture->value("select count(*) from kelta_pcp.lote_entrada where id_requisicao_produto_item = 5006").toInt(),
        1);
}

void TestItemWindow::groupAccountRestrictsTheCostObject_data()
{
    QTest::addColumn<QString>("costObject");
    QTest::addColumn<QString>("message");
    QTest::newRow("a cost object of the account") << "110" << QString();
    QTest::newRow("one the account does not admit")
        << "150"
        << "Objeto custo não permitido pro usuário OU objeto custo não permitido pra conta informada OU objeto custo "
           "não está ativo, por favor, verifique !";
}

// Product 1001's material group fixes account 310101, which admits cost objects 100, 110 and
// 120 only; the user may charge 150 elsewhere.
void TestItemWindow::groupAccountRestrictsTheCostObject()
{
    QFETCH(QString, costObject);
    QFETCH(QString, message);
    const double before = newestItemOf1002();
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        // The account is null, so the test never types one; whatever the field shows was put there
        // by the window.
        typeItemInput(item, {manual, QString(), "1001", QString(), costObject, "1", "2"});
        QVERIFY(!item->DBEdit1->isEnabled());
        QCOMPARE(item->DBEdit1->text(), QString("310101"));
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), message.isNull() ? QStringList() : QStringList{message});
    // Ties the two outcomes together: a new item must exist when no message is expected, and must
    // not when one is.
    QCOMPARE(newestItemOf1002() > before, message.isNull());
}

void TestItemWindow::unitTakesNoMoreThanItsColumn_data()
{
    QTest::addColumn<bool>("pallet");
    QTest::newRow("an item's unit") << false;
    QTest::newRow("a pallet's unit") << true;
}

void TestItemWindow::unitTakesNoMoreThanItsColumn()
{
    QFETCH(bool, pallet);
    // Taken while the window is open, because the field is out of reach once the callback returns.
    // Nothing is saved in this test.
    QString shown;
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        // The base class pointer lets the same typing and reading serve the item's field and the
        // pallet's.
        QLineEdit *unit = item->edUnidade;
        if (pallet) {
            // The space bar ticks the check box as a clerk would, before the pallet's own unit
            // field is used.
            item->cbPallet->setFocus();
            QTest::keyClick(item->cbPallet, Qt::Key_Space);
            unit = item->pnlDadosPallet->edUnidadePallet;
        } else {
            chooseOrigin(item, manual);
        }
        // Eight letters are typed and six must remain, so "GH" is refused at the keyboard and not
        // first when saving.
        typeInto(unit, "ABCDEFGH");
        shown = unit->text();
    });
    QCOMPARE(shown, QString("ABCDEF"));
}

// Creates the application object that the widgets need and runs the test slots. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestItemWindow)
#include "tst_itemwindow.moc"
