// A disk that fails under a store at each of the store's writes in turn, or a server that
// cancels each of its statements in turn: whatever fails, the clerk is told the truth. Either nothing of the store is
// there, the error window says so and the input stays on screen for the same store to succeed once the disk is back; or
// the store got past its commit, and it is all there with no error shown.
#include "hostdb/StockCheck.h"

#include "DatabaseRows.h"
#include "FaultyDisk.h"
#include "FaultyServerLink.h"
#include "StorePaths.h"

#include <QtTest>

class TestStoreFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void faultAtEveryStepOfAStore_data();
    void faultAtEveryStepOfAStore();
    void superJournalIsItsOwnersOnly();

private:
    // The store of `path` with its `nth` write (the disk) or statement (the server) failing,
    // counted from the moment it is pressed; false when the store made fewer than that.
    bool storeFailingAt(StorePaths::Path path, int nth);
    void checkTheTruthAfterTheFault(const StoreAttempt &attempt, const QMap<QString, QStringList> &before);
    // What the error window and message boxes have told the clerk; a question asks instead.
    QStringList told() const;
    // The embedded engine's disk fails at a write; the server's link at a statement.
    static FaultCountdown &fault()
    {
        return TestDatabase::onServer() ? FaultyServerLink::statements() : FaultyDisk::operations();
    }
    QMap<QString, QStringList> everyTable() { return DatabaseRows::everyTable(m_fixture->db()); }

    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

void TestStoreFaults::initTestCase()
{
    if (!TestDatabase::onServer())
        FaultyDisk::install();
}

void TestStoreFaults::cleanup()
{
    fault().heal();
    m_screens.closeList();
    m_fixture.reset();
}

void TestStoreFaults::faultAtEveryStepOfAStore_data()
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

void TestStoreFaults::faultAtEveryStepOfAStore()
{
    QFETCH(StorePaths::Path, path);
    for (int nth = 1; storeFailingAt(path, nth); ++nth) {
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("with step %1 of the store failing").arg(nth)));
        cleanup();
    }
}

// A store writes an item and its box's mark, two files, and lists their journals in a
// super-journal: like the database's files, it is for their owner's eyes only.
void TestStoreFaults::superJournalIsItsOwnersOnly()
{
    if (TestDatabase::onServer())
        QSKIP("the embedded engine's files");
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    QList<QFileDevice::Permissions> superJournals;
    FaultyDisk::watchWrites([&](const QString &path) {
        if (path.contains("-mj"))
            superJournals.append(QFileInfo(path).permissions());
    });
    StorePaths(*m_fixture, m_screens).scannedLeftover([](const StoreAttempt &attempt) { attempt.store(); });
    FaultyDisk::watchWrites({});
    QVERIFY(!superJournals.isEmpty());
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (QFileDevice::Permissions permissions : superJournals)
        QCOMPARE(permissions & others, QFileDevice::Permissions());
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
        fault().failAt(nth);
        attempt.store();
        reached = fault().failed();
        fault().heal();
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
        // On the server the statements after the store fail too: the list read again after a
        // close may say so, the close stored.
        QVERIFY2(toldOfTheFault.isEmpty() || TestDatabase::onServer(),
                 qPrintable("stored, yet the clerk was told: " + toldOfTheFault.join('|')));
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
