// A disk that fails under a store, at each of the store's writes in turn: whatever the write,
// the clerk is told the truth. Either nothing of the store is there, the error window says so
// and the input stays on screen for the same store to succeed once the disk is back; or the
// store got past its commit, and it is all there with no error shown.
#include "hostdb/StockCheck.h"

#include "DatabaseRows.h"
#include "FaultyDisk.h"
#include "StorePaths.h"

#include <QtTest>

class TestStoreFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void diskFailingAtEveryWriteOfAStore_data();
    void diskFailingAtEveryWriteOfAStore();

private:
    // The store of `path` with the `nth` write from the moment it is pressed failing; false
    // when the store made fewer writes than that.
    bool storeFailingAt(StorePaths::Path path, int nth);
    void checkTheTruthAfterTheFault(const StoreAttempt &attempt, const QMap<QString, QStringList> &before);
    // What the error window and message boxes have told the clerk; a question asks instead.
    QStringList told() const;
    QMap<QString, QStringList> everyTable() { return DatabaseRows::everyTable(m_fixture->db()); }

    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

void TestStoreFaults::initTestCase()
{
    if (TestDatabase::onServer())
        QSKIP("the embedded engine's own files fail here");
    FaultyDisk::install();
}

void TestStoreFaults::cleanup()
{
    FaultyDisk::heal();
    m_screens.closeList();
    m_fixture.reset();
}

void TestStoreFaults::diskFailingAtEveryWriteOfAStore_data()
{
    QTest::addColumn<StorePaths::Path>("path");
    QTest::newRow("item window") << &StorePaths::typedItem;
    QTest::newRow("scan") << &StorePaths::scannedLeftover;
    QTest::newRow("pallet") << &StorePaths::pallet;
    QTest::newRow("batch") << &StorePaths::batch;
    QTest::newRow("new header") << &StorePaths::newHeader;
    QTest::newRow("closed") << &StorePaths::closed;
    QTest::newRow("reopened") << &StorePaths::reopened;
    QTest::newRow("deleted") << &StorePaths::deletedHeader;
}

void TestStoreFaults::diskFailingAtEveryWriteOfAStore()
{
    QFETCH(StorePaths::Path, path);
    for (int nth = 1; storeFailingAt(path, nth); ++nth) {
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("with write %1 of the store failing").arg(nth)));
        cleanup();
    }
}

bool TestStoreFaults::storeFailingAt(StorePaths::Path path, int nth)
{
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    dateToday(*m_fixture, 1002);
    StorePaths paths(*m_fixture, m_screens);
    bool reached = false;
    (paths.*path)([&](const StoreAttempt &attempt) {
        QCOMPARE(told(), QStringList());
        const QMap<QString, QStringList> before = everyTable();
        FaultyDisk::failOperation(nth);
        attempt.store();
        reached = FaultyDisk::failed();
        FaultyDisk::heal();
        if (reached)
            checkTheTruthAfterTheFault(attempt, before);
    });
    return reached;
}

void TestStoreFaults::checkTheTruthAfterTheFault(const StoreAttempt &attempt, const QMap<QString, QStringList> &before)
{
    QCOMPARE(StockCheck::violations(m_fixture->db().connection()), QStringList());
    const QStringList toldOfTheFault = told();
    if (everyTable() != before) {
        QVERIFY2(toldOfTheFault.isEmpty(), qPrintable("stored, yet the clerk was told: " + toldOfTheFault.join('|')));
        return;
    }
    QVERIFY2(!toldOfTheFault.isEmpty(), "nothing stored and nothing said");
    QVERIFY2(attempt.inputOnScreen(), qPrintable(toldOfTheFault.join('|')));
    attempt.store();
    QCOMPARE(told(), toldOfTheFault);
    QVERIFY2(everyTable() != before, "the same store failed again with the disk back");
    QCOMPARE(StockCheck::violations(m_fixture->db().connection()), QStringList());
}

QStringList TestStoreFaults::told() const
{
    QStringList texts = m_fixture->errorWindow().errors();
    for (const MessageService::Message &message : m_fixture->messageBoxes().messages())
        if (message.icon != QMessageBox::Question)
            texts.append(message.text);
    return texts;
}

QTEST_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
