// The dataset with cached updates, over a small table.

#include "platform/db/DatabaseError.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/StoredRowCheck.h"

#include "TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using DatasetSteps = std::function<void(Dataset &)>;
// Qt Test keeps table cells by meta type, so the function type must be declared before
// editHoldsChanges_data() can use it as a column. The alias also gives the macro a plain name to
// work with.
Q_DECLARE_METATYPE(DatasetSteps)

namespace {

// Thrown by a hook in refusedPostKeepsTheInput(). It is unrelated to DatabaseError, so catching it
// shows that post() lets the hook's own exception through as it is.
struct Refused
{};

} // namespace

// Each test starts from a dataset just opened over three records, (1, A), (2, B) and (3, C), and
// standing on the first. Most tests change records through the dataset, then compare what it shows
// with what the table holds. The slots ending in _data fill the table for the slot of the same
// name, which Qt Test runs once for each row, with init() and cleanup() around every run.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openHoldsEveryRow();
    void valuesReadAsAQueryReadsThem_data();
    void valuesReadAsAQueryReadsThem();
    void changedValueIsReadAndStoredWithTheOthers();
    void failureOnALaterRowIsTheEnginesText();
    void navigation();
    void locateAndBookmarks();
    void storesEachKindOfChange_data();
    void storesEachKindOfChange();
    void refusedPostKeepsTheInput();
    void changeIsAppliedOncePerTransaction();
    void rollbackLetsTheChangeBeAppliedAgain();
    void failedApplyStoresNothing();
    void cancelUpdatesRestoresWhatWasRead();
    void cancelDiscardsTheRecordBeingEdited();
    void writingOutsideEditIsAnError();
    void hooksRunAtTheirPoints();
    void failedNewRecordLeavesNoRow();
    void changeOverAnotherTerminalsChange_data();
    void changeOverAnotherTerminalsChange();
    void ownSavedChangesAreNotConflicts();
    void signalsTellTheViewsWhatChanged_data();
    void signalsTellTheViewsWhatChanged();
    void editHoldsChanges_data();
    void editHoldsChanges();

private:
    // Reads the table through the database and not through the dataset, so pending changes do not
    // show here. Each string is one record with its columns joined by a tab, such as "2\tB", in
    // order of id.
    QStringList tableRows() { return m_database->rows("select id, nome from main.produto_teste order by id"); }
    // Declared before the dataset, which works on its connection: members are destroyed in reverse
    // order, so the dataset goes first here too.
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
};

void TestDataset::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_database->createTable("create table main.produto_teste (id NUMBER PRIMARY KEY, nome VARCHAR2(30) NOT NULL)");
    m_database->exec("insert into main.produto_teste values (1, 'A'), (2, 'B'), (3, 'C')");
    // The dataset is given the connection of m_database, so the table and its rows must exist
    // before open() below.
    m_dataset = std::make_unique<Dataset>(m_database->db());
    m_dataset->setSql("select id, nome from produto_teste order by id");
    // The statements for insert, update and delete, in that order. :id and :nome take the current
    // values and :OLD_id the key as it was read, so a record whose key goes from 2 to 20 is still
    // found in the table as 2.
    m_dataset->updateObject() = {{"insert into produto_teste (id, nome) values (:id, :nome)"},
                                 {"update produto_teste set id = :id, nome = :nome where id = :OLD_id"},
                                 {"delete from produto_teste where id = :OLD_id"}};
    m_dataset->open();
}

void TestDataset::cleanup()
{
    // The dataset goes before the database whose connection it uses.
    m_dataset.reset();
    m_database.reset();
}

void TestDataset::openHoldsEveryRow()
{
    QCOMPARE(m_dataset->recordCount(), 3);
    QCOMPARE(m_dataset->state(), EditableRecord::State::Browse);
    QCOMPARE(m_dataset->field("NOME").asString(), QString("A"));
    // Rows and columns count from zero: row 2, column 1 is the name in the third record. It is
    // read without moving the cursor, which stays on the first.
    QCOMPARE(m_dataset->valueAt(2, 1).toString(), QString("C"));
}

// Each row gives a column type, the value to store and the value expected back. Numbers come back
// as doubles whatever was bound, so the integer 42 is expected as 42.0.
void TestDataset::valuesReadAsAQueryReadsThem_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("null text") << "VARCHAR2(30)" << QVariant() << QVariant();
    // Letters outside ASCII take several bytes each in UTF-8, so a wrong decoding or a length
    // counted in characters would show here.
    QTest::newRow("text, not ASCII") << "VARCHAR2(30)" << QVariant(QString("Açúcar ção 日本"))
                                     << QVariant(QString("Açúcar ção 日本"));
    QTest::newRow("null number") << "NUMBER" << QVariant() << QVariant();
    QTest::newRow("whole number") << "NUMBER" << QVariant(42) << QVariant(42.0);
    QTest::newRow("negative fraction") << "NUMBER" << QVariant(-0.1) << QVariant(-0.1);
    // This is 2^53 + 1, which no double can hold. It reads as 9007199254740992, and the expected
    // value goes through the same rounding.
    QTest::newRow("large whole number") << "NUMBER" << QVariant(9007199254740993LL)
                                        << QVariant(double(9007199254740993LL));
    const QDateTime moment(QDate(2024, 2, 29), QTime(13, 45, 10));
    QTest::newRow("date and time") << "DATE" << QVariant(moment) << QVariant(moment);
    QTest::newRow("null date") << "DATE" << QVariant() << QVariant();
    // The length is given because the first byte is zero: built from the literal alone, the array
    // would end before it and be empty.
    QTest::newRow("binary") << "BLOB" << QVariant(QByteArray("\x00\xff\x10", 3))
                            << QVariant(QByteArray("\x00\xff\x10", 3));
}

// The dataset reads the engine by itself; a query reads it through Qt's driver. A value must
// reach the module the same either way.
void TestDataset::valuesReadAsAQueryReadsThem()
{
    QFETCH(QString, declaration);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    m_database->createTable(QString("create table main.valor_teste (id NUMBER, valor %1)").arg(declaration));
    // Row 2 receives the value by an insert and row 1 by the update below, so the loop reads back
    // a value written in either way.
    m_database->exec("insert into main.valor_teste values (1, null), (2, :valor)", {{"valor", stored}});
    m_database->exec("update main.valor_teste set valor = :valor where id = 1", {{"valor", stored}});
    Dataset dataset(m_database->db());
    dataset.setSql("select valor from valor_teste order by id");
    dataset.open();
    Query query(m_database->db());
    query.setSql(dataset.sql());
    query.open();
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(dataset.valueAt(row, 0), expected);
        // Nullness is compared apart, since two variants that compare equal need not agree on
        // being null.
        QCOMPARE(dataset.valueAt(row, 0).isNull(), expected.isNull());
    }
    // Both cursors are on their first row after open(), so the two fields stand for the same
    // stored value.
    QCOMPARE(dataset.field("VALOR").value(), query.field("VALOR").value());
    // Nothing was edited, so the old value is the value just read.
    QCOMPARE(dataset.field("VALOR").oldValue(), expected);
    QCOMPARE(dataset.field("VALOR").asString(), query.field("VALOR").asString());
}

// Follows one edited value through its stages: shown at once by valueAt(), still known by its old
// value after post(), and written to the table only by applyUpdates(). The key beside it and the
// next record must stay as they were read.
void TestDataset::changedValueIsReadAndStoredWithTheOthers()
{
    m_dataset->moveTo(1);
    m_dataset->edit();
    m_dataset->setValue("NOME", "Ç");
    m_dataset->post();
    QCOMPARE(m_dataset->valueAt(1, 1), QVariant(QString("Ç")));
    QCOMPARE(m_dataset->valueAt(1, 0), QVariant(2.0));
    // post() does not make the new value the old one: "B" is still what the table holds until the
    // change is stored.
    QCOMPARE(m_dataset->field("NOME").oldValue(), QVariant(QString("B")));
    QCOMPARE(m_dataset->valueAt(2, 1), QVariant(QString("C")));
    m_dataset->applyUpdates();
    QCOMPARE(tableRows(), QStringList({"1\tA", "2\tÇ", "3\tC"}));
}

// An error met while fetching must reach the caller with the same text whether a dataset or a
// query reads the rows.
void TestDataset::failureOnALaterRowIsTheEnginesText()
{
    // The row with id 1 gives 1 / -1 and reads well; id 2 divides by zero. The failure therefore
    // comes after a good row, not when the statement is prepared.
    const QString sql = "select 1 / (id - 2) inverso from produto_teste order by id";
    QString queryError;
    try {
        Query query(m_database->db());
        query.setSql(sql);
        for (query.open(); !query.eof(); query.next()) {}
    } catch (const DatabaseError &error) {
        queryError = error.text();
    }
    // Without an error from the query there would be nothing to compare the dataset's text with.
    QVERIFY(!queryError.isEmpty());
    m_dataset->setSql(sql);
    try {
        m_dataset->open();
        QFAIL("the dataset opened over a failing row");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), queryError);
    }
    // A failed open() leaves the dataset closed, not open with the rows read before the error, and
    // the steps below show that it can be used again with another statement.
    QVERIFY(!m_dataset->isOpen());
    m_dataset->setSql("select id, nome from produto_teste order by id");
    m_dataset->open();
    QCOMPARE(m_dataset->recordCount(), 3);
    QCOMPARE(m_dataset->valueAt(0, 1), QVariant(QString("A")));
}

void TestDataset::navigation()
{
    QStringList seen;
    for (m_dataset->first(); !m_dataset->eof(); m_dataset->next())
        seen.append(m_dataset->field("NOME").asString());
    QCOMPARE(seen, QStringList({"A", "B", "C"}));
    // Reaching eof() leaves the cursor on the last record, C, so one step back gives B.
    m_dataset->prior();
    QCOMPARE(m_dataset->field("NOME").asString(), QString("B"));
    m_dataset->last();
    QCOMPARE(m_dataset->recNo(), 2);
}

// A search that fails must not move the cursor, and a bookmark must follow its record and not its
// position.
void TestDataset::locateAndBookmarks()
{
    QVERIFY(m_dataset->locate("nome", "B"));
    const Dataset::Bookmark b = m_dataset->bookmark();
    // No record is named Z, so the cursor stays on id 2, as the next check shows. Field names
    // match in either case: "nome" above, "NOME" here.
    QVERIFY(!m_dataset->locate("NOME", "Z"));
    QCOMPARE(m_dataset->field("ID").asInteger(), 2);
    m_dataset->first();
    // Removing A moves B from row 1 to row 0. A bookmark that held the row number would now lead
    // to C.
    m_dataset->remove();
    QVERIFY(m_dataset->gotoBookmark(b));
    QCOMPARE(m_dataset->field("NOME").asString(), QString("B"));
}

void TestDataset::storesEachKindOfChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("insert") << "insert" << QStringList({"1\tA", "2\tB", "3\tC", "4\tD"});
    // The update changes the key it searches by. The record moves to the end because tableRows()
    // sorts by id, and 20 comes after 3.
    QTest::newRow("modify, key included") << "modify" << QStringList({"1\tA", "3\tC", "20\tBB"});
    QTest::newRow("delete") << "delete" << QStringList({"1\tA", "3\tC"});
}

void TestDataset::storesEachKindOfChange()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    if (change == "insert") {
        m_dataset->append();
        m_dataset->setValue("ID", 4);
        m_dataset->setValue("NOME", "D");
        m_dataset->post();
    } else {
        m_dataset->locate("ID", 2);
        if (change == "modify") {
            m_dataset->edit();
            m_dataset->setValue("ID", 20);
            m_dataset->setValue("NOME", "BB");
            m_dataset->post();
        } else {
            m_dataset->remove();
        }
    }
    // A posted change stays pending through applyUpdates(); after commitUpdates() nothing is
    // pending any more.
    QVERIFY(m_dataset->updatesPending());
    m_dataset->applyUpdates();
    m_dataset->commitUpdates();
    QVERIFY(!m_dataset->updatesPending());
    QCOMPARE(tableRows(), expected);
}

void TestDataset::refusedPostKeepsTheInput()
{
    // The hook runs before the record leaves the Insert state, so its exception stops post() with
    // the typed values still in place. With the name filled in, the second post() passes.
    m_dataset->beforePost = [](Dataset &d) {
        if (d.field("NOME").isNull())
            throw Refused();
    };
    m_dataset->append();
    m_dataset->setValue("ID", 9);
    QVERIFY_THROWS_EXCEPTION(Refused, m_dataset->post());
    QCOMPARE(m_dataset->state(), EditableRecord::State::Insert);
    QCOMPARE(m_dataset->field("ID").asInteger(), 9);
    m_dataset->setValue("NOME", "X");
    m_dataset->post();
    QCOMPARE(m_dataset->state(), EditableRecord::State::Browse);
}

void TestDataset::changeIsAppliedOncePerTransaction()
{
    m_dataset->append();
    m_dataset->setValue("ID", 4);
    m_dataset->setValue("NOME", "D");
    m_dataset->post();
    m_database->db().startTransaction();
    // The change is marked as applied for the running transaction, so the repeated call below
    // sends nothing for it.
    m_dataset->applyUpdates();
    m_dataset->applyUpdates(); // a second insert would break the key
    m_database->db().commit();
    // Called after the engine's commit: from here on the dataset takes the changes as stored and
    // has no means to apply them again.
    m_dataset->commitUpdates();
    QCOMPARE(tableRows().size(), 4);
}

void TestDataset::rollbackLetsTheChangeBeAppliedAgain()
{
    m_dataset->locate("ID", 3);
    m_dataset->edit();
    m_dataset->setValue("NOME", "CC");
    m_dataset->post();
    m_database->db().startTransaction();
    m_dataset->applyUpdates();
    // No call to the dataset stands between this rollback and the next applyUpdates(), so the
    // dataset must learn by itself that its applied change was undone.
    m_database->db().rollback();
    QCOMPARE(tableRows().last(), QString("3\tC"));
    m_database->db().startTransaction();
    m_dataset->applyUpdates();
    m_database->db().commit();
    m_dataset->commitUpdates();
    QCOMPARE(tableRows().last(), QString("3\tCC"));
}

// One good record and one with a key already in use are applied together. After the rollback the
// table has its three records, while the dataset keeps both new ones, so the user can correct the
// key and try again.
void TestDataset::failedApplyStoresNothing()
{
    m_dataset->append();
    m_dataset->setValue("ID", 5);
    m_dataset->setValue("NOME", "E");
    // Appending while another new record is being edited posts that one first, which is why both
    // count below: 3 + 2 = 5.
    m_dataset->append();
    m_dataset->setValue("ID", 1); // the key exists
    m_dataset->setValue("NOME", "DUP");
    m_dataset->post();
    m_database->db().startTransaction();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->applyUpdates());
    m_database->db().rollback();
    QCOMPARE(tableRows().size(), 3);
    QVERIFY(m_dataset->updatesPending());
    QCOMPARE(m_dataset->recordCount(), 5);
}

// Makes one change of each kind, then expects the records as they were read, in their first order.
void TestDataset::cancelUpdatesRestoresWhatWasRead()
{
    m_dataset->first();
    m_dataset->edit();
    m_dataset->setValue("NOME", "Z");
    m_dataset->post();
    m_dataset->next();
    m_dataset->remove();
    m_dataset->append();
    m_dataset->setValue("ID", 7);
    // The name is left empty although the table demands one: the constraint belongs to the engine,
    // which sees the record only when updates are applied.
    m_dataset->post();
    m_dataset->cancelUpdates();
    QStringList names;
    for (m_dataset->first(); !m_dataset->eof(); m_dataset->next())
        names.append(m_dataset->field("NOME").asString());
    QCOMPARE(names, QStringList({"A", "B", "C"}));
    QVERIFY(!m_dataset->updatesPending());
}

// Cancelling a new record removes its row, while cancelling an edit keeps the row and brings back
// its values. Neither leaves anything pending.
void TestDataset::cancelDiscardsTheRecordBeingEdited()
{
    m_dataset->append();
    m_dataset->cancel();
    QCOMPARE(m_dataset->recordCount(), 3);
    m_dataset->first();
    m_dataset->edit();
    m_dataset->setValue("NOME", "Q");
    m_dataset->cancel();
    QCOMPARE(m_dataset->field("NOME").asString(), QString("A"));
    QVERIFY(!m_dataset->updatesPending());
}

// setValue() needs edit() or append() first, and an unknown field name is an error instead of an
// empty field.
void TestDataset::writingOutsideEditIsAnError()
{
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->setValue("NOME", "X"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->field("NAO_EXISTE"));
}

void TestDataset::hooksRunAtTheirPoints()
{
    QStringList events;
    // The record is already in insert state when this hook runs, so setValue() is allowed and can
    // fill in defaults.
    m_dataset->afterInsert = [&](Dataset &d) {
        events << "afterInsert";
        d.setValue("NOME", "PADRAO");
    };
    m_dataset->afterEdit = [&](Dataset &) { events << "afterEdit"; };
    m_dataset->beforePost = [&](Dataset &) { events << "beforePost"; };
    m_dataset->afterPost = [&](Dataset &) { events << "afterPost"; };
    m_dataset->beforeDelete = [&](Dataset &) { events << "beforeDelete"; };
    m_dataset->afterDelete = [&](Dataset &) { events << "afterDelete"; };
    m_dataset->append();
    QCOMPARE(m_dataset->field("NOME").asString(), QString("PADRAO"));
    m_dataset->setValue("ID", 8);
    m_dataset->post();
    m_dataset->edit();
    // A post() with nothing changed still runs both hooks around it, so the list below has
    // beforePost and afterPost twice.
    m_dataset->post();
    m_dataset->remove();
    QCOMPARE(events,
             QStringList({"afterInsert", "beforePost", "afterPost", "afterEdit", "beforePost", "afterPost",
                          "beforeDelete", "afterDelete"}));
}

// If the hook that fills a new record fails, append() must undo the row it had added, or an empty
// record would stay in the grid.
void TestDataset::failedNewRecordLeavesNoRow()
{
    bool failing = true;
    // The flag is captured by reference, so clearing it further down lets the same hook pass on
    // the second append().
    m_dataset->afterInsert = [&failing](Dataset &) {
        if (failing)
            throw DatabaseError("database is locked");
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->append());
    QCOMPARE(m_dataset->recordCount(), 3);
    QCOMPARE(m_dataset->state(), EditableRecord::State::Browse);
    QVERIFY(!m_dataset->updatesPending());

    failing = false;
    m_dataset->append();
    QCOMPARE(m_dataset->state(), EditableRecord::State::Insert);
    QCOMPARE(m_dataset->recordCount(), 4);
}

// The other terminal writes after this dataset has read its records. A change made here is refused
// when the stored record no longer holds the values read, or no longer exists.
void TestDataset::changeOverAnotherTerminalsChange_data()
{
    QTest::addColumn<QString>("otherTerminal");
    QTest::addColumn<bool>("deleteHere");
    QTest::addColumn<bool>("refused");
    QTest::newRow("record changed there, changed here")
        << "update produto_teste set nome = 'X' where id = 2" << false << true;
    QTest::newRow("record deleted there, changed here") << "delete from produto_teste where id = 2" << false << true;
    QTest::newRow("record changed there, deleted here")
        << "update produto_teste set nome = 'X' where id = 2" << true << true;
    // Only the records changed here are compared with the table, so a write to id 3 does not stop
    // a change to id 2.
    QTest::newRow("another record changed there")
        << "update produto_teste set nome = 'X' where id = 3" << false << false;
    // The check compares values and does not notice the write itself: "B" over "B" is no conflict.
    QTest::newRow("same values written there") << "update produto_teste set nome = 'B' where id = 2" << false << false;
}

void TestDataset::changeOverAnotherTerminalsChange()
{
    QFETCH(QString, otherTerminal);
    QFETCH(bool, deleteHere);
    QFETCH(bool, refused);
    const auto other = m_database->anotherTerminal();
    other->exec(otherTerminal);
    // Taken after the other terminal's write and before any change here: a refused change must
    // leave exactly this.
    const QStringList storedThere = tableRows();

    m_dataset->moveTo(1);
    if (deleteHere) {
        m_dataset->remove();
    } else {
        m_dataset->edit();
        m_dataset->setValue("NOME", "Y");
        m_dataset->post();
    }
    Database &db = m_database->db();
    db.startTransaction();
    try {
        m_dataset->applyUpdates();
        db.commit();
        // Reached only when nothing was thrown, so it fails the rows that expect a refusal.
        QVERIFY(!refused);
    } catch (const DatabaseError &error) {
        db.rollback();
        QVERIFY2(refused, qPrintable(error.text()));
        QCOMPARE(error.text(), StoredRowCheck::changedByAnotherUser());
        QCOMPARE(tableRows(), storedThere);
        // The typed "Y" must survive the refusal. After a delete the current record is another
        // one, so there is nothing to compare.
        if (!deleteHere)
            QCOMPARE(m_dataset->field("NOME").asString(), QString("Y"));
    }
}

// After a save, the values just stored become the ones the conflict check compares with. Here the
// second save must expect "Y" in the table; still expecting "B", it would take its own first save
// for another user's change.
void TestDataset::ownSavedChangesAreNotConflicts()
{
    Database &db = m_database->db();
    // The order matters: commitUpdates() makes the new values the old ones, so it may run only
    // once the commit has succeeded.
    auto save = [&] {
        db.startTransaction();
        m_dataset->applyUpdates();
        db.commit();
        m_dataset->commitUpdates();
    };
    m_dataset->moveTo(1);
    m_dataset->edit();
    m_dataset->setValue("NOME", "Y");
    m_dataset->post();
    save();
    m_dataset->edit();
    m_dataset->setValue("NOME", "Z");
    m_dataset->post();
    save();
    QCOMPARE(tableRows(), QStringList({"1\tA", "2\tZ", "3\tC"}));
}

// Adding or removing rows calls for a reset, since the rows after them move, while typing reports
// just the row being edited.
void TestDataset::signalsTellTheViewsWhatChanged_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("rowsReset");
    QTest::addColumn<QList<int>>("rowsChanged");
    QTest::addColumn<bool>("currentChanged");

    QTest::newRow("moving") << "next" << false << QList<int>{} << true;
    QTest::newRow("typing a value") << "setValue" << false << QList<int>{0} << true;
    QTest::newRow("appending") << "append" << true << QList<int>{} << true;
    QTest::newRow("deleting") << "remove" << true << QList<int>{} << true;
    QTest::newRow("cancelling a new record") << "cancel new" << true << QList<int>{} << true;
    QTest::newRow("opening again") << "open" << true << QList<int>{} << true;
    QTest::newRow("closing") << "close" << true << QList<int>{} << true;
}

// The grid repaints from these signals alone: a change it is not told about stays on screen.
void TestDataset::signalsTellTheViewsWhatChanged()
{
    QFETCH(QString, action);
    QFETCH(bool, rowsReset);
    QFETCH(QList<int>, rowsChanged);
    QFETCH(bool, currentChanged);
    // Preparing steps run before the spies exist, so their signals are not counted for the action
    // under test.
    if (action == "setValue")
        m_dataset->edit();
    if (action == "cancel new")
        m_dataset->append();

    QSignalSpy reset(m_dataset.get(), &Dataset::rowsReset);
    QSignalSpy changed(m_dataset.get(), &Dataset::rowChanged);
    QSignalSpy current(m_dataset.get(), &Dataset::currentChanged);
    if (action == "next")
        m_dataset->next();
    else if (action == "setValue")
        m_dataset->setValue("NOME", "AA");
    else if (action == "append")
        m_dataset->append();
    else if (action == "remove")
        m_dataset->remove();
    else if (action == "cancel new")
        m_dataset->cancel();
    else if (action == "open")
        m_dataset->open();
    else if (action == "close")
        m_dataset->close();

    // Only whether a signal came is compared, not how often, so a change may announce itself more
    // than once.
    QCOMPARE(!reset.isEmpty(), rowsReset);
    QList<int> rows;
    // The first argument of rowChanged is the row; repeats of one row are counted once.
    for (const QList<QVariant> &signal : changed)
        if (!rows.contains(signal.first().toInt()))
            rows.append(signal.first().toInt());
    QCOMPARE(rows, rowsChanged);
    QCOMPARE(!current.isEmpty(), currentChanged);
}

// The steps run on the first record, whose name is "A". What counts is a difference from the
// stored values, not the state: edit() alone, or typing "A" again, is no change.
void TestDataset::editHoldsChanges_data()
{
    QTest::addColumn<DatasetSteps>("steps");
    QTest::addColumn<bool>("holdsChanges");
    QTest::newRow("browsing") << DatasetSteps([](Dataset &) {}) << false;
    QTest::newRow("edited, nothing typed") << DatasetSteps([](Dataset &d) { d.edit(); }) << false;
    QTest::newRow("the same value typed again") << DatasetSteps([](Dataset &d) {
        d.edit();
        d.setValue("NOME", "A");
    }) << false;
    QTest::newRow("a value changed") << DatasetSteps([](Dataset &d) {
        d.edit();
        d.setValue("NOME", "Z");
    }) << true;
    // The second edit() has typed nothing yet, but the record still differs from the table because
    // its posted "Z" was not stored.
    QTest::newRow("a change posted, not stored, edited again") << DatasetSteps([](Dataset &d) {
        d.edit();
        d.setValue("NOME", "Z");
        d.post();
        d.edit();
    }) << true;
    // A new record counts as a change even before anything is typed into it.
    QTest::newRow("a new record") << DatasetSteps([](Dataset &d) { d.append(); }) << true;
}

void TestDataset::editHoldsChanges()
{
    QFETCH(DatasetSteps, steps);
    QFETCH(bool, holdsChanges);
    steps(*m_dataset);
    QCOMPARE(m_dataset->editHoldsChanges(), holdsChanges);
}

// The generated main() creates an application without a GUI, so the test runs with no display. The
// class with Q_OBJECT is in this .cpp, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
