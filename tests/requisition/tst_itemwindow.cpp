// The item window as a clerk uses it, and the rules every item passes before it is stored.

#include "platform/ui/DataControls.h"
#include "requisition/U_RequisicaoProdutoItem.h"

#include "RequisitionScreens.h"
#include "UserActions.h"
#include "WindowFixture.h"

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

private:
    // Adds an item to requisition 1002 in the item window: the box typed and left, then the
    // account and cost object, then Ctrl+S.
    void addItem(const QString &box, const QString &account, const QString &costObject);
    // Closes the item window without saving, as a clerk does after a refusal: an account the
    // window refused keeps it open until the field is corrected.
    void abandon(TF_RequisicaoProdutoItem *item);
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
    // Requisition 1002 (warehouse 2, a type that is accounted and requires a cost object) dated today.
    m_fixture->exec(
        "update kelta_ven.requisicao_produto set data_movimento = :today where id_requisicao_produto = 1002",
        {{"today", QDate::currentDate()}});
}

void TestItemWindow::cleanup()
{
    m_screens.closeList();
    m_fixture.reset();
}

void TestItemWindow::addItem(const QString &box, const QString &account, const QString &costObject)
{
    m_screens.inDetail(1002, [&](TF_RequisicaoProdutoDetalhe *detail) {
        whenModal([&](QWidget *window) {
            auto *item = static_cast<TF_RequisicaoProdutoItem *>(window);
            typeInto(item->edNumeroCaixa, box);
            QTest::keyClick(item->edNumeroCaixa, Qt::Key_Tab);
            typeInto(item->DBEdit1, account);
            QTest::keyClick(item->DBEdit1, Qt::Key_Tab);
            typeInto(item->edObjCusto, costObject);
            QTest::keyClick(item->edObjCusto, Qt::Key_Tab);
            QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
            if (item->isVisible())
                abandon(item);
        });
        QTest::mouseClick(detail->b_Adiciona, Qt::LeftButton);
    });
}

void TestItemWindow::abandon(TF_RequisicaoProdutoItem *item)
{
    typeInto(item->DBEdit1, "");
    m_fixture->messageBoxes().answerNext(QMessageBox::No);
    item->close();
    const bool closed = !item->isVisible();
    if (!closed)
        item->done(QDialog::Rejected);
    QVERIFY(closed);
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
    m_screens.inDetail(1002, [&](TF_RequisicaoProdutoDetalhe *detail) {
        whenModal([&](QWidget *window) {
            auto *item = static_cast<TF_RequisicaoProdutoItem *>(window);
            typeInto(item->edNumeroCaixa, "1000000002");
            QTest::keyClick(item->edNumeroCaixa, Qt::Key_Tab);
            typeInto(item->DBEdit1, "310201");
            QTest::keyClick(item->DBEdit1, Qt::Key_Tab);
            typeInto(item->edObjCusto, "110");
            QTest::keyClick(item->edObjCusto, Qt::Key_Tab);
            const auto other = m_fixture->anotherTerminal();
            other->exec("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                        "id_requisicao_produto, id_lote_entrada, sequencial_produto, peso, quantidade, usuario, "
                        "codigo_empenho, "
                        "codigo_objeto_custo) "
                        "values (9999, 1003, 2, 11, 19.12, 1, 'APONTADOR', 310201, 110)");
            QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(item->isVisible());
            shownBox = item->edNumeroCaixa->text();
            abandon(item);
        });
        QTest::mouseClick(detail->b_Adiciona, Qt::LeftButton);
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

QTEST_MAIN(TestItemWindow)
#include "tst_itemwindow.moc"
