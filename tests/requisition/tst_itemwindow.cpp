// The item window as a clerk uses it, and the rules every item passes before it is stored.

#include "platform/ui/DataControls.h"
#include "requisition/U_RequisicaoProdutoItem.h"

#include "RequisitionScreens.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

class TestItemWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemRules_data();
    void itemRules();
    void boxLostToAnotherTerminalLeavesTheItemOnScreen();
    void typedItems_data();
    void typedItems();

private:
    // Adds an item to requisition 1002 in the item window: the box typed and left, then the
    // account and cost object, then Ctrl+S.
    void addItem(const QString &box, const QString &account, const QString &costObject);
    int itemsOfBox(const QString &box)
    {
        return m_fixture
            ->value("select count(*) from kelta_ven.requisicao_produto_item i join kelta_pcp.lote_entrada l "
                    "on l.id_lote_entrada = i.id_lote_entrada where l.numero_caixa = :box and i.id_requisicao_produto "
                    "= 1002",
                    {{"box", box}})
            .toInt();
    }

    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

void TestItemWindow::init()
{
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    dateToday(*m_fixture, 1002);
}

void TestItemWindow::cleanup()
{
    m_screens.closeList();
    m_fixture.reset();
}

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
    QTest::newRow("box already requisitioned") << "1000000019"
                                               << "310201"
                                               << "110"
                                               << "A caixa 1000000019 já foi requisitada na Requisção 1001 do dia ";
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
    QTest::newRow("commitment without an account")
        << "1000000001"
        << "999001"
        << "110"
        << "Conta contábil não cadastrada na aba consumo do grupo de família";
    QTest::newRow("cost object not granted to the user") << "1000000001"
                                                         << "310201"
                                                         << "140"
                                                         << "Objeto custo não permitido pro usuário";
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
    const int before = itemsOfBox(box);
    addItem(box, account, costObject);
    const QStringList shown = m_fixture->messageBoxes().texts();
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
        QCOMPARE(itemsOfBox(box), before + 1);
        return;
    }
    QVERIFY2(!shown.isEmpty() && shown.first().startsWith(message), qPrintable(shown.join('|')));
    QCOMPARE(itemsOfBox(box), before);
}

// Another terminal stores the box after the window looked it up: the save is refused with
// the message of a box already requisitioned, nothing is stored and the typed item stays.
void TestItemWindow::boxLostToAnotherTerminalLeavesTheItemOnScreen()
{
    QString shownBox;
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        typeItem(item, "1000000002", "310201", "110");
        const auto other = m_fixture->anotherTerminal();
        other->exec("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                    "id_requisicao_produto, id_lote_entrada, sequencial_produto, peso, quantidade, usuario, "
                    "codigo_empenho, "
                    "codigo_objeto_custo) "
                    "values (9999, 1003, 2, 11, 19.12, 1, 'APONTADOR', 310201, 110)");
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(item->isVisible());
        shownBox = item->edNumeroCaixa->text();
    });
    QCOMPARE(shownBox, QString("1000000002"));
    QCOMPARE(itemsOfBox("1000000002"), 0);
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
    QTest::addColumn<QString>("shownTotal");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");

    const int thirdParty = 1;
    const int manual = 2;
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
    QTest::newRow("no box of that weight")
        << thirdParty << "2001"
        << "99.99" << QString() << QString() << 1 << QString() << "4.124,59"
        << "Caixa de Terceiro não encontrada/expedida/cancelada! Tente informar outro peso." << QString();
    QTest::newRow("a weight that is not a number") << thirdParty << "2001"
                                                   << "18.4.5" << QString() << QString() << 1 << QString() << "0,00"
                                                   << QString() << "'18.4.5' não é um valor numérico válido";
    QTest::newRow("by hand, counted by the box") << manual << "2001"
                                                 << "5"
                                                 << "CX"
                                                 << "3" << 1 << QString() << "123,75" << QString() << QString();
    QTest::newRow("by hand under stock-control version 2")
        << manual << "2001"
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
    m_fixture->exec("update kelta.config_kelta set versao_controle_estoque = :version", {{"version", stockVersion}});
    const QString itemsOf1002 =
        "select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1002";
    const int before = m_fixture->value(itemsOf1002).toInt();
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        auto *originButton = item->rgOrigemProduto->findChildren<QRadioButton *>().at(origin);
        originButton->setFocus();
        QTest::keyClick(originButton, Qt::Key_Space);
        const std::pair<DBEdit *, QString> typing[] = {
            {item->edCodigoProduto, product}, {item->DBEdit1, "310201"}, {item->edObjCusto, "110"},
            {item->edPeso, weight},           {item->edUnidade, unit},   {item->edQuantidade, quantity}};
        for (const auto &[field, text] : typing) {
            if (text.isNull())
                continue;
            typeInto(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        }
        QCOMPARE(item->findChild<DBText *>("valorTotal")->text(), shownTotal);
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(m_fixture->errorWindow().errors(), error.isEmpty() ? QStringList() : QStringList{error});
    const QStringList shown = m_fixture->messageBoxes().texts();
    if (!message.isEmpty())
        QVERIFY2(shown.value(0) == message, qPrintable(shown.join('|')));
    const bool stored = message.isEmpty() && error.isEmpty();
    QCOMPARE(m_fixture->value(itemsOf1002).toInt(), before + (stored ? 1 : 0));
    if (!stored)
        return;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
    const QString newest = "select %1 from kelta_ven.requisicao_produto_item i left join kelta_pcp.lote_entrada l "
                           "on l.id_lote_entrada = i.id_lote_entrada where i.id_requisicao_produto = 1002 "
                           "order by i.id_requisicao_produto_item desc";
    QCOMPARE(m_fixture->value(newest.arg("l.numero_caixa")).toString(), storedBox);
    QCOMPARE(m_fixture->value(newest.arg("i.sequencial_produto")).toInt(), 11);
    const QString total = unit == "CX" ? "i.valor_unitario * i.quantidade" : "i.valor_unitario * i.peso";
    QVERIFY(m_fixture->value(newest.arg("abs(i.valor_total - " + total + ") < 0.000001")).toBool());
}

QTEST_MAIN(TestItemWindow)
#include "tst_itemwindow.moc"
