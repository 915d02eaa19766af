// Two workstations on one database at the same moment: the second to store a box finds it
// taken, stores nothing of its pallet or batch and keeps what it typed; numbers drawn from a
// sequence never repeat. The other workstation's rows are still uncommitted when this one
// saves, so the save must wait for them rather than miss them.
#include "hostdb/StockCheck.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/StoredRowCheck.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "requisition/PalletPanel.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "services/DatabaseHelpers.h"

#include "RequisitionScreens.h"
#include "StorePaths.h"
#include "TerminalInThread.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

#include <chrono>
#include <list>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Long enough for this terminal's save to reach the other's uncommitted rows and wait.
constexpr auto otherTerminalHolds = 300ms;

QString itemOfBox(int item, int requisition, int box, int product, const QString &weight)
{
    return QStringLiteral("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                          "id_requisicao_produto, id_lote_entrada, sequencial_produto, peso, quantidade, usuario, "
                          "codigo_empenho, codigo_objeto_custo) "
                          "values (%1, %2, %3, %4, %5, 1, 'APONTADOR', 310201, 110)")
        .arg(item)
        .arg(requisition)
        .arg(box)
        .arg(product)
        .arg(weight);
}

// Box 1000000002 on requisition 1003: the other terminal's scan.
const QString otherScan = itemOfBox(9990, 1003, 2, 11, "19.12");
// Box 1000000020 on requisition 1003: the other terminal's scan of the box read here in a detail.
const QString otherScanOfLeftover = itemOfBox(9994, 1003, 20, 14, "12.5");
// Box 1000000013 of pallet 12345 and box 1000000002, on requisition 1003: the other terminal's pallet.
const QStringList otherPallet{itemOfBox(9991, 1003, 13, 11, "18.60"), otherScan};
// Box 1000000016 of product 2002 and box 1000000002, on requisition 1003: the other terminal's batch.
const QStringList otherBatch{itemOfBox(9992, 1003, 16, 12, "21.80"), otherScan};

} // namespace

class TestTerminals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boxScannedOnBothTerminalsAtOnce();
    void boxReadInTheDetailOnBothTerminalsAtOnce();
    void palletsSharingABoxStoredAtOnce();
    void batchesSharingABoxStoredAtOnce();
    void requisitionSavedOnBothTerminalsAtOnce();
    void itemsAddedOnBothTerminalsToOneRequisition();
    void sequenceNumbersNeverRepeat();
    void numberDrawnWhileAnotherTerminalSaves();
    void requisitionClosedElsewhereTakesNoNewItems_data();
    void requisitionClosedElsewhereTakesNoNewItems();
    void killedTerminalLeavesNothingPartial();
    void killedAtAnyMomentOfALargeStore();
    void killedAtAnyMomentOfALargeBatchOfTheWindows();

private:
    int itemsOf(int requisition, const QString &condition = QStringLiteral("1 = 1"))
    {
        return m_fixture
            ->value(QStringLiteral("select count(*) from kelta_ven.requisicao_produto_item i join "
                                   "kelta_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada "
                                   "where i.id_requisicao_produto = %1 and %2")
                        .arg(requisition)
                        .arg(condition))
            .toInt();
    }
    QStringList messages() const { return m_fixture->messageBoxes().texts(); }
    // The store of `path` with `beforeStoring` run between the clerk's typing and the store.
    void storeThrough(StorePaths::Path path, const std::function<void()> &beforeStoring)
    {
        StorePaths paths(*m_fixture, m_screens);
        (paths.*path)([&](const StoreAttempt &attempt) {
            beforeStoring();
            attempt.store();
        });
    }
    // Returns once the other terminal waits for this one's lock.
    void waitUntilBlocked(const QProcess &other);
    // `kelta-host sql` running `statement` on this database, as another terminal.
    void startHost(QProcess &host, const QString &statement);
    // 500 free boxes of `product` (SEQUENCIAL_PRODUTO) in warehouse 2, produced a month ago.
    void addFreeBoxes(int product);
    static constexpr int freeBoxes = 500;
    inline static const QString freeBoxesStored = QStringLiteral("i.id_lote_entrada > 800000");
    // After a kill: the free boxes are all on items of `requisition` or none is, and the stock
    // checker holds; a whole store is taken back for the next try.
    void checkFreeBoxesStoredWholeOrNone(int requisition);
    // kelta-host with the benchmark's probe acting as the clerk: the batch window of
    // requisition 1006 lists the free boxes of product 2002, ticks them all and requisitions
    // them. Returns once the list is shown and Requisitar about to be clicked.
    void startBatchOfTheWindows(QProcess &host);
    // The next line the host writes, without its line end; empty when it ends first.
    static QByteArray nextLine(QProcess &host);

    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

void TestTerminals::init()
{
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    dateToday(*m_fixture, 1002);
}

void TestTerminals::cleanup()
{
    m_screens.closeList();
    m_fixture.reset();
}

void TestTerminals::boxScannedOnBothTerminalsAtOnce()
{
    QString boxOnScreen;
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        typeItem(item, "1000000002", "310201", "110");
        TerminalInThread other(*m_fixture, {otherScan}, otherTerminalHolds);
        QVERIFY(other.waitUntilWritten());
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(other.finish(), QString());
        QVERIFY(item->isVisible());
        boxOnScreen = item->edNumeroCaixa->text();
    });
    QCOMPARE(boxOnScreen, QString("1000000002"));
    QCOMPARE(itemsOf(1002, "l.numero_caixa = 1000000002"), 0);
    QCOMPARE(itemsOf(1003, "l.numero_caixa = 1000000002"), 1);
    const QStringList shown = messages();
    QVERIFY2(!shown.isEmpty() && shown.first().startsWith("A caixa 1000000002 já foi requisitada na Requisção 1003"),
             qPrintable(shown.join('|')));
}

void TestTerminals::boxReadInTheDetailOnBothTerminalsAtOnce()
{
    int listed = -1;
    m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
        TerminalInThread other(*m_fixture, {otherScanOfLeftover}, otherTerminalHolds);
        QVERIFY(other.waitUntilWritten());
        scanInto(detail, boxLabel("1000000020"));
        QCOMPARE(other.finish(), QString());
        QCOMPARE(detail->edtCodigoBarras->text(), QString());
        listed = detail->qryRequisicaoProdutoItem.recordCount();
    });
    QCOMPARE(itemsOf(1005, "l.numero_caixa = 1000000020"), 0);
    QCOMPARE(itemsOf(1003, "l.numero_caixa = 1000000020"), 1);
    QCOMPARE(listed, itemsOf(1005));
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    const QStringList shown = messages();
    QVERIFY2(shown.size() == 1 && shown.first().startsWith("A caixa 1000000020 já foi requisitada na Requisção 1003"),
             qPrintable(shown.join('|')));
}

void TestTerminals::palletsSharingABoxStoredAtOnce()
{
    const int itemsBefore = itemsOf(1002);
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        item->cbPallet->setFocus();
        QTest::keyClick(item->cbPallet, Qt::Key_Space);
        PalletPanel *panel = item->pnlDadosPallet;
        typePallet(panel, {"12345", "310201", "110", QString()});
        TerminalInThread other(*m_fixture, otherPallet, otherTerminalHolds);
        QVERIFY(other.waitUntilWritten());
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(other.finish(), QString());
        QVERIFY(item->isVisible());
        QCOMPARE(panel->edPallet->text(), QString("12345"));
    });
    QCOMPARE(itemsOf(1002), itemsBefore);
    QCOMPARE(itemsOf(1003, "i.id_requisicao_produto_item in (9991, 9990)"), 2);
    const QStringList shown = messages();
    QVERIFY2(!shown.isEmpty() && shown.first().startsWith("A caixa 1000000013 já foi requisitada na Requisção 1003"),
             qPrintable(shown.join('|')));
}

void TestTerminals::batchesSharingABoxStoredAtOnce()
{
    const int itemsBefore = itemsOf(1006);
    std::optional<TerminalInThread> other;
    storeThrough(&StorePaths::batch, [&] {
        other.emplace(*m_fixture, otherBatch, otherTerminalHolds);
        QVERIFY(other->waitUntilWritten());
    });
    QVERIFY(other);
    QCOMPARE(other->finish(), QString());
    QCOMPARE(itemsOf(1006), itemsBefore);
    QCOMPARE(itemsOf(1003, "i.id_requisicao_produto_item in (9992, 9990)"), 2);
    const QStringList shown = messages();
    QVERIFY2(shown.size() == 1 && shown.first().startsWith("A caixa 1000000016 já foi requisitada na Requisção 1003"),
             qPrintable(shown.join('|')));
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

// The other terminal saves the same requisition while this one saves it: this one is told and
// keeps its typing, and the other's save stands.
void TestTerminals::requisitionSavedOnBothTerminalsAtOnce()
{
    // Without items the document may be changed.
    m_fixture->exec("delete from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1006");
    QString documentOnScreen;
    m_screens.inDetail(1006, [&](TF_RequisicaoProdutoDetalhe *detail) {
        typeInto(detail->DBEdit2, "777");
        TerminalInThread other(*m_fixture,
                               {"update kelta_ven.requisicao_produto set observacao = 'MUDADA NO OUTRO' "
                                "where id_requisicao_produto = 1006"},
                               otherTerminalHolds);
        QVERIFY(other.waitUntilWritten());
        QTest::mouseClick(detail->B_Grava, Qt::LeftButton);
        QCOMPARE(other.finish(), QString());
        QVERIFY(detail->isVisible());
        documentOnScreen = detail->DBEdit2->text();
        m_fixture->messageBoxes().answerNext(QMessageBox::No);
    });
    QCOMPARE(documentOnScreen, QString("777"));
    QCOMPARE(m_fixture->errorWindow().errors(), QStringList{StoredRowCheck::changedByAnotherUser()});
    QCOMPARE(m_fixture->rows("select documento, observacao from kelta_ven.requisicao_produto "
                             "where id_requisicao_produto = 1006"),
             QStringList{"10298\tMUDADA NO OUTRO"});
}

// Terminals draw header numbers at once, each in transactions it keeps open a moment.
// Another terminal adds an item to the same requisition, which stamps its header: adding an
// item here, the header unchanged, stores nothing of the header and is not refused.
void TestTerminals::itemsAddedOnBothTerminalsToOneRequisition()
{
    bool itemWindowShown = false;
    m_screens.inDetail(1006, [&](TF_RequisicaoProdutoDetalhe *detail) {
        m_fixture->anotherTerminal()->exec("update kelta_ven.requisicao_produto set data_aprovacao = sysdate, "
                                           "usuario_aprovacao = 'APONTADOR' where id_requisicao_produto = 1006");
        RequisitionScreens::inNewItemOf(detail, [&](TF_RequisicaoProdutoItem *) { itemWindowShown = true; });
    });
    QVERIFY(itemWindowShown);
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    QCOMPARE(m_fixture
                 ->value("select usuario_aprovacao from kelta_ven.requisicao_produto "
                         "where id_requisicao_produto = 1006")
                 .toString(),
             QString("APONTADOR"));
}

void TestTerminals::sequenceNumbersNeverRepeat()
{
    constexpr int terminals = 3;
    constexpr int numbersEach = 20;
    const QString draw = QStringLiteral("insert into main.drawn (n) select kelta_ven.sq_requisicao_produto.nextval "
                                        "from dual");
    m_fixture->createTable("create table main.drawn (n NUMBER)");
    std::list<TerminalInThread> others;
    for (int i = 0; i < terminals; ++i)
        others.emplace_back(*m_fixture, QStringList(numbersEach, draw), 20ms);
    for (TerminalInThread &other : others)
        QCOMPARE(other.finish(), QString());
    QStringList drawn = m_fixture->rows("select n from main.drawn");
    QCOMPARE(drawn.size(), terminals * numbersEach);
    // On a server, as in Oracle, a number drawn in a transaction rolled back is not drawn again;
    // the embedded engine keeps its sequences in a table, which the rollback restores.
    if (TestDatabase::onServer()) {
        m_fixture->db().startTransaction();
        drawn.append(m_fixture->value("select kelta_ven.sq_requisicao_produto.nextval from dual").toString());
        m_fixture->db().rollback();
        drawn.append(m_fixture->value("select kelta_ven.sq_requisicao_produto.nextval from dual").toString());
    }
    QCOMPARE(QSet<QString>(drawn.cbegin(), drawn.cend()).size(), drawn.size());
}

// Novo, Adiciona or a scan draws a number while another terminal's save holds its write locks:
// the draw waits for that save and then gets its number, and the save commits too.
void TestTerminals::numberDrawnWhileAnotherTerminalSaves()
{
    TerminalInThread other(*m_fixture, {otherScan}, otherTerminalHolds);
    QVERIFY(other.waitUntilWritten());
    double drawn = 0;
    QString error;
    try {
        drawn = ProximoSequencial(RequisitionRecords::itemSequence);
    } catch (const DatabaseError &failure) {
        error = failure.text();
    }
    QCOMPARE(error, QString());
    QVERIFY(drawn > 0);
    QCOMPARE(other.finish(), QString());
    QCOMPARE(m_fixture
                 ->value("select count(*) from kelta_ven.requisicao_produto_item "
                         "where id_requisicao_produto_item = 9990")
                 .toInt(),
             1);
}

void TestTerminals::requisitionClosedElsewhereTakesNoNewItems_data()
{
    QTest::addColumn<StorePaths::Path>("path");
    QTest::addColumn<int>("requisition");
    QTest::newRow("item window") << &StorePaths::typedItem << 1002;
    QTest::newRow("scan") << &StorePaths::scannedLeftover << 1005;
    QTest::newRow("pallet") << &StorePaths::pallet << 1002;
    QTest::newRow("batch") << &StorePaths::batch << 1006;
}

// The window still shows the requisition open when another terminal closes it: the store
// reads it again inside its transaction and adds nothing.
void TestTerminals::requisitionClosedElsewhereTakesNoNewItems()
{
    QFETCH(StorePaths::Path, path);
    QFETCH(int, requisition);
    int before = 0;
    storeThrough(path, [&] {
        before = itemsOf(requisition);
        m_fixture->anotherTerminal()->exec(
            QStringLiteral("update kelta_ven.requisicao_produto set situacao = 'F' where id_requisicao_produto = %1")
                .arg(requisition));
    });
    QCOMPARE(itemsOf(requisition), before);
    const QStringList shown = messages();
    QVERIFY2(!shown.isEmpty() && shown.first().contains("já foi Fechada"), qPrintable(shown.join('|')));
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

// A terminal killed while it stores several boxes in one go leaves none of them stored. Its
// block stores box 1000000002, then waits for box 1000000013, which this terminal holds
// uncommitted, and is killed there.
void TestTerminals::killedTerminalLeavesNothingPartial()
{
    m_fixture->db().startTransaction();
    m_fixture->exec(itemOfBox(9991, 1003, 13, 11, "18.60"));
    QProcess other;
    startHost(other, QStringLiteral("BEGIN %1; %2; END;").arg(otherScan, itemOfBox(9993, 1004, 13, 11, "18.60")));
    waitUntilBlocked(other);
    other.kill();
    QVERIFY(other.waitForFinished());
    m_fixture->db().rollback();

    // The box the killed terminal stored first is free again: this terminal takes it.
    m_fixture->exec(itemOfBox(9994, 1002, 2, 11, "19.12"));
    QCOMPARE(itemsOf(1002, "l.numero_caixa = 1000000002"), 1);
    QCOMPARE(itemsOf(1003, "i.id_requisicao_produto_item in (9990, 9991)"), 0);
    QCOMPARE(itemsOf(1004, "i.id_requisicao_produto_item = 9993"), 0);
    QCOMPARE(StockCheck::violations(m_fixture->db().connection()), QStringList());
}

// 500 boxes stored in one statement by a terminal killed at moments spread over its run (and
// before and after it): each time all of them are stored or none, the stock's facts hold, and
// the next opening finds the database as it should be.
void TestTerminals::killedAtAnyMomentOfALargeStore()
{
    addFreeBoxes(11);
    const QString store = QStringLiteral(
        "insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto, "
        "id_lote_entrada, sequencial_produto, peso, quantidade, usuario, codigo_empenho, codigo_objeto_custo) "
        "select id_lote_entrada - 100000, 1003, id_lote_entrada, 11, 20, 1, 'APONTADOR', 310201, 110 "
        "from kelta_pcp.lote_entrada where id_lote_entrada > 800000");
    // The whole run takes some 40 to 80 ms on this machine: the kills fall every 4 ms over it.
    for (int killAfterMs = 0; killAfterMs <= 120; killAfterMs += 4) {
        QProcess other;
        startHost(other, store);
        QTest::qWait(killAfterMs);
        other.kill();
        QVERIFY2(other.state() == QProcess::NotRunning || other.waitForFinished(),
                 qPrintable(other.readAllStandardError()));
        checkFreeBoxesStoredWholeOrNone(1003);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("killed %1 ms into the store").arg(killAfterMs)));
    }
    QProcess whole;
    startHost(whole, store);
    QVERIFY(whole.waitForFinished());
    QVERIFY2(whole.exitCode() == 0, qPrintable(whole.readAllStandardError()));
    QCOMPARE(itemsOf(1003, freeBoxesStored), freeBoxes);
    QCOMPARE(StockCheck::violations(m_fixture->db().connection()), QStringList());
}

// The host killed at moments spread over the windows' own store of 500 boxes in one batch:
// the store is there whole or not at all, the stock checker holds, and the next host opens the
// database and lists the boxes again.
void TestTerminals::killedAtAnyMomentOfALargeBatchOfTheWindows()
{
    addFreeBoxes(12);
    // Left alone, the store shows how long it takes; the kills fall across that time.
    QProcess whole;
    startBatchOfTheWindows(whole);
    QVERIFY2(whole.waitForFinished(120000), "the store never ended");
    const QByteArray timing = whole.readAllStandardOutput();
    QVERIFY2(itemsOf(1006, freeBoxesStored) == freeBoxes, whole.readAllStandardError().constData());
    const int storeMs = QRegularExpression("batch-store (\\d+)").match(timing).captured(1).toInt();
    QVERIFY2(storeMs > 0, timing.constData());
    checkFreeBoxesStoredWholeOrNone(1006);
    for (int tenth = 0; tenth <= 12; ++tenth) {
        QProcess host;
        startBatchOfTheWindows(host);
        QTest::qWait(storeMs * tenth / 10);
        host.kill();
        host.waitForFinished();
        checkFreeBoxesStoredWholeOrNone(1006);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("killed %1 ms into the store").arg(storeMs * tenth / 10)));
    }
}

void TestTerminals::addFreeBoxes(int product)
{
    m_fixture->exec(QStringLiteral("insert into kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, "
                                   "sequencial_produto, peso, quantidade, codigo_almoxarifado, data_producao, "
                                   "especie_movimento, expedido, cancelado) "
                                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                   "select 800000 + i, 1, 8000000000 + i, %2, 20, 1, 2, :produced, 'PRD', 0, 0 from n")
                        .arg(freeBoxes)
                        .arg(product),
                    {{"produced", QDate::currentDate().addDays(-30)}});
}

void TestTerminals::checkFreeBoxesStoredWholeOrNone(int requisition)
{
    // A server finishes the statement it was given, and commits it, though its client is gone.
    if (TestDatabase::onServer())
        QTRY_COMPARE(m_fixture
                         ->value("select count(*) from pg_stat_activity where datname = current_database() "
                                 "and pid <> pg_backend_pid() and state <> 'idle'")
                         .toInt(),
                     0);
    const int items = itemsOf(requisition, freeBoxesStored);
    QVERIFY2(items == 0 || items == freeBoxes, qPrintable(QString("%1 of %2 boxes stored").arg(items).arg(freeBoxes)));
    QCOMPARE(StockCheck::violations(m_fixture->db().connection()), QStringList());
    if (items == freeBoxes)
        m_fixture->exec("delete from kelta_ven.requisicao_produto_item where id_lote_entrada > 800000");
}

void TestTerminals::startBatchOfTheWindows(QProcess &host)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELTA_DB_PASSWORD", QString());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LD_PRELOAD", KELTA_PROBE);
    environment.insert("KELTA_BENCH_ACTION", "batch");
    environment.insert("KELTA_BENCH_REQUISITION", "1006");
    environment.insert("KELTA_BENCH_PRODUCT", "2002");
    host.setProcessEnvironment(environment);
    const QStringList database =
        TestDatabase::onServer() ? m_fixture->hostCommandArguments() : QStringList{"--database", m_fixture->folder()};
    host.start(KELTA_HOST, database + QStringList{"--workstation", "OUTRA"});
    QVERIFY(host.waitForStarted());
    for (QByteArray line = nextLine(host); !line.startsWith("batch-list"); line = nextLine(host))
        QVERIFY2(!line.isEmpty(), host.readAllStandardError().constData());
}

QByteArray TestTerminals::nextLine(QProcess &host)
{
    while (!host.canReadLine())
        if (!host.waitForReadyRead(60000))
            return {};
    return host.readLine().trimmed();
}

void TestTerminals::startHost(QProcess &host, const QString &statement)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELTA_DB_PASSWORD"), QString());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(KELTA_HOST),
               QStringList{"sql"} + m_fixture->hostCommandArguments() + QStringList{statement});
    QVERIFY(host.waitForStarted());
}

void TestTerminals::waitUntilBlocked(const QProcess &other)
{
    if (!TestDatabase::onServer()) {
        // The embedded engine lets one terminal write at a time: the other waits at its first box.
        QTest::qWait(1000);
        return;
    }
    const auto observer = m_fixture->anotherTerminal();
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::Running
                                 && observer
                                         ->value("select count(*) from pg_stat_activity "
                                                 "where wait_event_type = 'Lock'")
                                         .toInt()
                                     == 1,
                             10'000);
}

QTEST_MAIN(TestTerminals)
#include "tst_terminals.moc"
