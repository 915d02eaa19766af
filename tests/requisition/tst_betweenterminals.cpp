// Terminals on one PostgreSQL server at the same moment: the server's own means (a unique
// index, row locks, transactions) keep one box on one item and nothing half stored.

#include "platform/db/DatabaseError.h"

#include "TestDatabase.h"

#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <optional>

namespace {

const QString insertItem =
    QStringLiteral("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                   "id_requisicao_produto, sequencial_produto, id_lote_entrada) values (:item, :req, 1, :box)");

} // namespace

class TestBetweenTerminals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameBoxAtTheSameMoment();
    void killedTerminalStoresNothing();
    void sequenceNumbersNeverRepeat();

private:
    QVariantMap item(int id, const QVariant &box) const { return {{"item", id}, {"req", m_requisition}, {"box", box}}; }
    int itemsWithBox(const QVariant &box)
    {
        return m_first
            ->value("select count(*) from kelta_ven.requisicao_produto_item where id_lote_entrada = :box",
                    {{"box", box}})
            .toInt();
    }

    std::unique_ptr<TestDatabase> m_first;
    QVariant m_requisition;
    QVariant m_box;
};

void TestBetweenTerminals::init()
{
    m_first = std::make_unique<TestDatabase>(TestDatabase::DemoData);
    // A movement type the accounting leaves alone: the items need no ledger accounts.
    m_requisition = m_first->value(
        "select min(r.id_requisicao_produto) from kelta_ven.requisicao_produto r join kelta_mat.tipo_movimentacao t "
        "on t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao where t.contabilizar = 0");
    m_box = m_first->value("select min(id_lote_entrada) from kelta_pcp.lote_entrada "
                           "where id_requisicao_produto_item is null");
    QVERIFY(m_requisition.isValid() && m_box.isValid());
}

void TestBetweenTerminals::cleanup() { m_first.reset(); }

// The second terminal waits for the first one's insert of the same box and, once the first
// commits, is refused: one item holds the box.
void TestBetweenTerminals::sameBoxAtTheSameMoment()
{
    m_first->db().startTransaction();
    m_first->exec(insertItem, item(9001, m_box));
    std::optional<QString> refusal;
    // A connection belongs to the thread that opens it: the second terminal opens its own.
    std::unique_ptr<QThread> second(QThread::create([&] {
        const auto terminal = m_first->anotherTerminal();
        try {
            terminal->exec(insertItem, item(9002, m_box));
        } catch (const DatabaseError &error) {
            refusal = error.text();
        }
    }));
    second->start();
    // Whatever happens below, the first terminal ends its transaction and the second its wait.
    const auto joined = qScopeGuard([&] {
        if (m_first->db().inTransaction())
            m_first->db().rollback();
        second->wait();
    });
    // Seen from a third session: a transaction reads the server's activity once.
    const auto observer = m_first->anotherTerminal();
    const QString waiting = QStringLiteral("select count(*) from pg_stat_activity "
                                           "where datname = current_database() and wait_event_type = 'Lock'");
    QTRY_COMPARE_WITH_TIMEOUT(observer->value(waiting).toInt(), 1, 30000);
    m_first->db().commit();
    QVERIFY(second->wait());
    QVERIFY(refusal.has_value());
    QVERIFY2(refusal->contains("duplicate key value violates unique constraint"), qPrintable(*refusal));
    QCOMPARE(itemsWithBox(m_box), 1);
}

// A terminal whose session ends in the middle of a pallet (the program killed, the network
// gone) leaves none of the pallet's boxes stored.
void TestBetweenTerminals::killedTerminalStoresNothing()
{
    const auto killed = m_first->anotherTerminal();
    const QVariant pid = killed->value("select pg_backend_pid() from dual");
    killed->db().startTransaction();
    killed->exec(insertItem, item(9003, m_box));
    m_first->exec("select pg_terminate_backend(:pid) from dual", {{"pid", pid}});
    QCOMPARE(itemsWithBox(m_box), 0);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, killed->exec(insertItem, item(9004, m_box)));
    QCOMPARE(itemsWithBox(m_box), 0);
}

// Numbers drawn by terminals in turn, one of them in a transaction it rolls back, are never
// drawn twice.
void TestBetweenTerminals::sequenceNumbersNeverRepeat()
{
    const auto second = m_first->anotherTerminal();
    const QString next = QStringLiteral("select kelta_ven.sq_requisicao_produto.nextval from dual");
    QSet<int> drawn;
    second->db().startTransaction();
    for (int i = 0; i < 3; ++i) {
        drawn.insert(m_first->value(next).toInt());
        drawn.insert(second->value(next).toInt());
    }
    second->db().rollback();
    drawn.insert(second->value(next).toInt());
    QCOMPARE(drawn.size(), 7);
}

QTEST_MAIN(TestBetweenTerminals)
#include "tst_betweenterminals.moc"
