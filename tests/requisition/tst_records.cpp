// The statements that write requisition headers and items.

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "requisition/RequisitionRecords.h"

#include "TestDatabase.h"

#include <QtTest>

using namespace RequisitionRecords;

// Exercises the statement lists that RequisitionRecords returns by running them against a real
// test database and reading the stored rows back. A test starts from the complete parameter sets
// of header() and item(), changes the values it cares about, and passes them to run(). An item
// belongs to header 1, so header(1) has to be inserted before an item. The last two tests need no
// rows: they check the arithmetic of totals and cents directly.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newHeaderIsOpen();
    void updateLeavesSituationAlone();
    void closeAndReopen();
    void deletingAHeaderDeletesNoItems();
    void itemWriters_data();
    void itemWriters();
    void itemUpdateAndDelete();
    void valorTotal_data();
    void valorTotal();
    void cents_data();
    void cents();

private:
    void run(const QStringList &statement, const QVariantMap &params);
    QVariantMap header(double id) const;
    QVariantMap item(double id, const QString &unit) const;
    std::unique_ptr<TestDatabase> m_database;
};

void TestRecords::init()
{
    // Qt Test calls init before each test function and before each data row, so the fixed ids 1,
    // 10 and 11 can be reused and the selects without a where clause see just the current test's
    // rows. The product inserted here is the one item() refers to with sequencial_produto 1.
    m_database = std::make_unique<TestDatabase>();
    m_database->exec("insert into kelta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, "
                     "codigo_unidade_medida) values (1, 1001, 'PRODUTO', 1001, 'KG')");
}

void TestRecords::cleanup() { m_database.reset(); }

// Binds the map by parameter name to a query made for this call, so no value carries over from an
// earlier statement. A failure leaves as an exception, which deletingAHeaderDeletesNoItems relies
// on.
void TestRecords::run(const QStringList &statement, const QVariantMap &params)
{
    Query query(m_database->db());
    query.setSql(statement);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.exec();
}

QVariantMap TestRecords::header(double id) const
{
    // The empty QVariants bind nulls for the approval fields and the PCP table. The keys must
    // match the parameter names in the statements, because run() passes them on unchanged.
    return {{"id_requisicao_produto", id},
            {"data_movimento", QDate(2026, 12, 15)},
            {"codigo_almoxarifado", 2.0},
            {"codigo_empresa", 1.0},
            {"documento", "NF 10"},
            {"observacao", "CONSUMO"},
            {"codigo_tipo_movimentacao", 501.0},
            {"especie", "REQ"},
            {"data_aprovacao", QVariant()},
            {"usuario_aprovacao", QVariant()},
            {"id_tabela_pcp", QVariant()},
            {"situacao", situacaoAberta}};
}

QVariantMap TestRecords::item(double id, const QString &unit) const
{
    // The amounts agree with each other for a unit counted by weight: price 2 times weight 10
    // gives the total 20. A test that changes the unit or the quantity has to set valor_total
    // itself.
    return {{"id_lote_entrada", QVariant()},
            {"id_requisicao_produto_item", id},
            {"id_requisicao_produto", 1.0},
            {"sequencial_produto", 1.0},
            {"codigo_objeto_custo", 100.0},
            {"peso", 10.0},
            {"quantidade", 3.0},
            {"codigo_unidade_digitada", unit},
            {"valor_unitario", 2.0},
            {"usuario", "OPERADOR"},
            {"valor_total", 20.0},
            {"codigo_empenho", 310101.0},
            {"origem", "P"},
            {"nome_terminal", "TERM01"}};
}

void TestRecords::newHeaderIsOpen()
{
    run(headerInsert(), header(1));
    // rows() returns one string per row with the columns joined by tabs. Dates come out as
    // day/month/year and the number bound as 1.0 comes out as 1.
    QCOMPARE(m_database->rows("select situacao, data_movimento, codigo_empresa, documento "
                              "from kelta_ven.requisicao_produto where id_requisicao_produto = 1"),
             QStringList{"A\t15/12/2026\t1\tNF 10"});
}

void TestRecords::updateLeavesSituationAlone()
{
    run(headerInsert(), header(1));
    // The header is closed first so that the stored F differs from the A passed to the update
    // below. Had both been A, an update that overwrote the situation would go unnoticed.
    run(closeOrReopen(), {{"SITUACAO", situacaoFechada}, {"ID_REQUISICAO_PRODUTO", 1.0}});
    QVariantMap changed = header(1);
    changed["documento"] = "NF 11";
    changed["situacao"] = situacaoAberta;
    run(headerUpdate(), changed);
    QCOMPARE(m_database->rows("select documento, situacao, usuario_fechamento from kelta_ven.requisicao_produto"),
             QStringList{"NF 11\tF\tOPERADOR"});
}

void TestRecords::closeAndReopen()
{
    run(headerInsert(), header(1));
    // The two dates are reduced to 0 for null and 1 for set, because their exact values depend on
    // when the test runs.
    const QString stamps = "select situacao, usuario_fechamento, usuario_reabertura, "
                           "case when data_fechamento is null then 0 else 1 end, "
                           "case when data_reabertura is null then 0 else 1 end from kelta_ven.requisicao_produto";
    run(closeOrReopen(), {{"SITUACAO", situacaoFechada}, {"ID_REQUISICAO_PRODUTO", 1.0}});
    QCOMPARE(m_database->rows(stamps), QStringList{"F\tOPERADOR\t\t1\t0"});
    const QDateTime closedAt =
        m_database->value("select data_fechamento from kelta_ven.requisicao_produto").toDateTime();
    // The closing time is compared with this computer's clock, with a tolerance of less than five
    // seconds in either direction.
    QVERIFY(qAbs(closedAt.secsTo(QDateTime::currentDateTime())) < 5);
    run(closeOrReopen(), {{"SITUACAO", situacaoAberta}, {"ID_REQUISICAO_PRODUTO", 1.0}});
    // Reopening empties the closing user and date and fills the reopening pair. The parameters
    // carry no user, so OPERADOR comes from the statement or its session.
    QCOMPARE(m_database->rows(stamps), QStringList{"A\t\tOPERADOR\t0\t1"});
}

void TestRecords::deletingAHeaderDeletesNoItems()
{
    run(headerInsert(), header(1));
    // Header 2 has no items and shows that the delete works when nothing refers to the header.
    // Header 1 has item 10, so its delete must fail and leave both rows in place.
    run(headerInsert(), header(2));
    run(itemInsert(), item(10, "KG"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, run(headerDelete(), {{"OLD_id_requisicao_produto", 1.0}}));
    QCOMPARE(m_database->value("select count(*) from kelta_ven.requisicao_produto_item").toInt(), 1);
    run(headerDelete(), {{"OLD_id_requisicao_produto", 2.0}});
    QCOMPARE(m_database->rows("select id_requisicao_produto from kelta_ven.requisicao_produto"), QStringList{"1"});
}

void TestRecords::itemWriters_data()
{
    // The writer number is an index into the statements array of itemWriters, so the rows here and
    // the array must keep the same order.
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("typedUnit");
    QTest::addColumn<QString>("stored"); // unit, origin, terminal
    QTest::newRow("detail window normalises the unit") << 0 << " kg "
                                                       << "KG\tP\tTERM01";
    QTest::newRow("pallet writer stores the unit as passed") << 1 << "kg"
                                                             << "kg\t\t";
    QTest::newRow("batch window normalises, no terminal") << 2 << "cx"
                                                          << "CX\tP\t";
}

void TestRecords::itemWriters()
{
    QFETCH(int, writer);
    QFETCH(QString, typedUnit);
    QFETCH(QString, stored);
    const QStringList statements[] = {itemInsert(), itemInsertFromPallet(), itemInsertFromBatch()};
    run(headerInsert(), header(1));
    // The three writers get the same parameters, terminal and origin included, so a difference in
    // the stored row comes from the statement itself. The pallet writer, for instance, leaves both
    // columns empty although values were passed.
    run(statements[writer], item(10, typedUnit));
    QCOMPARE(m_database->rows("select codigo_unidade_digitada, origem, nome_terminal "
                              "from kelta_ven.requisicao_produto_item"),
             QStringList{stored});
}

void TestRecords::itemUpdateAndDelete()
{
    run(headerInsert(), header(1));
    run(itemInsert(), item(10, "KG"));
    run(itemInsert(), item(11, "KG"));
    // The trailing space and lower case check that the update normalises the unit too: "cx " is
    // stored as CX. The total 8 is price 2 times the new quantity 4.
    QVariantMap changed = item(10, "cx ");
    changed["quantidade"] = 4.0;
    changed["valor_total"] = 8.0;
    run(itemUpdate(), changed);
    // Item 11 exists to be deleted. The single row expected below proves both that it went and
    // that item 10 stayed.
    run(itemDelete(), {{"OLD_id_requisicao_produto_item", 11.0}});
    QCOMPARE(m_database->rows("select id_requisicao_produto_item, codigo_unidade_digitada, quantidade, valor_total, "
                              "nome_terminal from kelta_ven.requisicao_produto_item"),
             QStringList{"10\tCX\t4\t8\tTERM01"});
}

void TestRecords::valorTotal_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("expected");
    QTest::newRow("by weight") << "KG" << 20.0;
    QTest::newRow("by quantity") << "CX" << 6.0;
    QTest::newRow("weight unit in any case") << "kg" << 20.0;
}

void TestRecords::valorTotal()
{
    QFETCH(QString, unit);
    QFETCH(double, expected);
    // The arguments are unit, unit price, weight and quantity. KG gives 2 * 10 = 20 and CX gives 2
    // * 3 = 6, so swapping the last two would fail both cases.
    QCOMPARE(RequisitionRecords::valorTotal(unit, 2, 10, 3), expected);
}

void TestRecords::cents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("expected");
    // The exact product is 739.845, but the double lies slightly under it, and plain rounding to
    // two places could give 739.84. The product 134.375 in the next row is exact in binary and
    // tests the ordinary half.
    QTest::newRow("a half cent that binary writes below the half") << 40.10 * 18.45 << 739.85;
    QTest::newRow("a half cent") << 10.75 * 12.5 << 134.38;
    QTest::newRow("below the half") << 41.25 * 18.45 << 761.06;
    // Halves round away from zero, so -1.005 becomes -1.01 and not -1.00.
    QTest::newRow("a negative half cent") << -1.005 << -1.01;
    QTest::newRow("whole cents stay") << 1234.5 << 1234.5;
}

void TestRecords::cents()
{
    QFETCH(double, amount);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, far smaller than a cent, so a result one
    // cent off still fails.
    QCOMPARE(RequisitionRecords::cents(amount), expected);
}

// The guiless main creates a QCoreApplication, which is enough here because no widget is used.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
