/*
 * Holds the rows of a query in memory, lets them be walked and edited there, and writes the
 * changes back later with the insert, modify and delete statements of the update object. The rows
 * read stay untouched in m_read, and a row gets its own copy of the values only when it is
 * changed. m_visible lists the indexes of the rows not deleted, m_current is a position in that
 * list, and m_fields mirrors the current row. Changes go through edit or append, setValue, post
 * and applyUpdates; commitUpdates then makes them the new baseline, while cancelUpdates returns to
 * the old one.
 */
#include "platform/db/Dataset.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredRowCheck.h"

#include <QThreadPool>

#include <tuple>

namespace {

const QString oldPrefix = QStringLiteral("OLD_");

// The threads that free rows belong to the library: on the application's own pool a task
// could still be running the library's code after the host has unloaded it. This pool waits
// for its work when it goes, as the library is unloaded or the program ends.
QThreadPool &releasePool()
{
    static QThreadPool pool;
    return pool;
}

// Frees rows on a worker thread, so that a reload reads and shows its new rows without
// waiting for the old ones to be freed. Their values are shared with nothing else that could
// change them.
template <typename... Held>
void releaseElsewhere(Held &...held)
{
    // The contents are moved, not copied, so the cost here does not grow with the number of rows.
    // Each member is then assigned a fresh empty value, since a moved-from container is not
    // guaranteed to be empty.
    auto *released = new std::tuple<Held...>(std::move(held)...);
    ((held = Held()), ...);
    releasePool().start([released] { delete released; });
}

} // namespace

Dataset::Dataset(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

Dataset::~Dataset()
{
    // A closed dataset is known to its database no more (which may be gone by now).
    if (isOpen())
        m_db.detachDataset(this);
}

void Dataset::open()
{
    close();
    Query query(m_db);
    query.setSql(m_sql);
    for (const auto &[name, value] : m_params.entries())
        query.setParam(name, value);
    query.open();
    // Values stay as the engine gave them until they are used (see moduleValue()): a date
    // read for every row would cost a time-zone lookup for each cell. A statement that fails
    // on a later row leaves none of its rows behind.
    m_read = query.takeRows();
    m_fields = query.fields();
    m_rows.reserve(m_read.rowCount());
    // A row starts as little more than an index into m_read. Identifiers keep counting across
    // openings, so a bookmark from an earlier opening finds no row in this one.
    for (int read = 0; read < m_read.rowCount(); ++read)
        m_rows.push_back(Row{m_nextId++, read, RowStatus::Unmodified, nullptr});
    // State, registration and visible list are complete before the signal goes out, so a receiver
    // can already read the new rows.
    m_state = State::Browse;
    m_db.attachDataset(this);
    rebuildVisible();
    emit rowsReset();
    setCurrent(m_visible.isEmpty() ? -1 : 0);
    run(afterOpen);
}

void Dataset::translateAhead()
{
    Query query(m_db);
    query.setSql(m_sql);
    query.translateAhead();
}

// Makes a row with no counterpart in m_read, marked by the index -1. Its change record exists from
// the start, so value lookups never reach m_read with that index. The status stays Unmodified
// until post turns it into Inserted.
Dataset::Row Dataset::newRow()
{
    Row row{m_nextId++, -1, RowStatus::Unmodified, std::make_unique<RowChange>()};
    row.change->values = QVariantList(m_fields.size());
    row.change->oldValues = QVariantList(m_fields.size());
    row.change->largeObjectWritten = QList<bool>(m_fields.size(), false);
    return row;
}

void Dataset::removeRow(int index) { m_rows.erase(m_rows.begin() + index); }

// The first call for a row copies the values read into both the current and the old list; later
// calls return the same record. The reference is good only until the record is replaced, as cancel
// does.
Dataset::RowChange &Dataset::changeOf(Row &row)
{
    if (!row.change) {
        row.change = std::make_unique<RowChange>();
        row.change->values = m_read.row(row.read);
        row.change->values.resize(m_fields.size());
        row.change->oldValues = row.change->values;
        row.change->readFromDatabase = true;
    }
    return *row.change;
}

void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    // Changes not yet written go with the rows; nothing is posted or applied here.
    releaseElsewhere(m_rows, m_read);
    m_visible.clear();
    m_fields.clear();
    m_current = -1;
    m_eof = true;
    m_state = State::Inactive;
    m_db.detachDataset(this);
    emit rowsReset();
    emit currentChanged();
}

void Dataset::requireOpen() const
{
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::requireEditing() const
{
    if (!isEditing())
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

void Dataset::requireCurrent() const
{
    requireOpen();
    if (m_current < 0)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
}

// Maps visible positions to indexes in m_rows: with the second of three rows deleted the list is
// 0, 2. It must run after each change to the length of m_rows or to a Deleted status, or positions
// would point at the wrong rows.
void Dataset::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(qsizetype(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[i].status != RowStatus::Deleted)
            m_visible.append(i);
}

void Dataset::loadCurrent()
{
    for (int i = 0; i < m_fields.size(); ++i) {
        Field &field = m_fields[i];
        if (m_current < 0) {
            field.setValue({});
            field.setOldValue({});
            field.setModified(false);
            continue;
        }
        const Row &row = currentRow();
        field.setValue(moduleValue(engineValue(row, i), i));
        field.setOldValue(moduleValue(engineOldValue(row, i), i));
        // Set only for columns written through setLargeObject; an ordinary setValue does not raise
        // this flag.
        field.setModified(row.change && row.change->largeObjectWritten.value(i));
    }
}

void Dataset::setCurrent(int row)
{
    // Callers may pass a position that no longer exists. With three visible rows 7 becomes 2 and
    // -1 becomes 0; with none the result is -1. afterScroll runs even when the position stays the
    // same.
    m_current = m_visible.isEmpty() ? -1 : std::clamp(row, 0, int(m_visible.size()) - 1);
    loadCurrent();
    emit currentChanged();
    run(afterScroll);
}

void Dataset::first()
{
    requireOpen();
    // A pending edit is posted before the move. If beforePost throws, the cursor stays on the
    // record being edited.
    if (m_state != State::Browse)
        post();
    m_eof = m_visible.isEmpty();
    setCurrent(0);
}

void Dataset::next()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    // The end is reached only by trying to step past the last row, and the cursor stays there:
    // with three rows, next at position 2 sets m_eof and leaves m_current at 2, without a signal
    // or afterScroll. With no rows, -1 + 1 >= 0 takes the same path.
    if (m_current + 1 >= m_visible.size()) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
}

void Dataset::prior()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_eof = m_visible.isEmpty();
    setCurrent(std::max(0, m_current - 1));
}

void Dataset::last()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_eof = m_visible.isEmpty();
    setCurrent(int(m_visible.size()) - 1);
}

void Dataset::moveTo(int row)
{
    requireOpen();
    // Moving to the row already current does not post, so an edit in progress goes on.
    if (row == m_current)
        return;
    if (m_state != State::Browse)
        post();
    m_eof = m_visible.isEmpty();
    setCurrent(row);
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    requireOpen();
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    for (int row = 0; row < m_visible.size(); ++row) {
        const QVariant candidate = valueAt(row, column);
        // The second comparison is by text, so a number 12 is found by the string "12". A null in
        // the row can match only through the first comparison, otherwise it would equal an empty
        // string.
        if (candidate == value || (!candidate.isNull() && candidate.toString() == value.toString())) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

// Returns the row's identifier, not its position, so it stays good when rows before it come or go.
// Zero stands for no current row.
Dataset::Bookmark Dataset::bookmark() const { return m_current < 0 ? 0 : currentRow().id; }

bool Dataset::gotoBookmark(Bookmark bookmark)
{
    for (int row = 0; row < m_visible.size(); ++row) {
        if (m_rows[m_visible[row]].id == bookmark) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

int Dataset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Field *Dataset::findField(const QString &name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? nullptr : &m_fields[index];
}

const Field &Dataset::field(const QString &name) const
{
    const Field *found = findField(name);
    if (!found)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *found;
}

void Dataset::setValue(const QString &name, const QVariant &value)
{
    requireEditing();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    // The row's record and the field are separate copies, so both are written. The old value
    // stays, and the row counts as changed only after post.
    changeOf(currentRow()).values[index] = value;
    m_fields[index].setValue(value);
    emit rowChanged(m_current);
    emit currentChanged();
}

void Dataset::setLargeObject(const QString &name, const QByteArray &value)
{
    setValue(name, value);
    const int index = fieldIndex(name);
    QList<bool> &written = changeOf(currentRow()).largeObjectWritten;
    // A record made by changeOf has an empty list here, so it is brought to one flag for each
    // field before the index is used.
    written.resize(std::max(written.size(), qsizetype(m_fields.size())), false);
    written[index] = true;
    m_fields[index].setModified(true);
}

QVariant Dataset::valueAt(int row, int column) const
{
    return moduleValue(engineValue(m_rows[m_visible[row]], column), column);
}

// A changed row answers from its own record, any other row straight from m_read. Both give the
// engine's form; moduleValue converts it each time it is asked for.
QVariant Dataset::engineValue(const Row &row, int column) const
{
    return row.change ? row.change->values.value(column) : m_read.value(row.read, column);
}

QVariant Dataset::engineOldValue(const Row &row, int column) const
{
    return row.change ? row.change->oldValues.value(column) : m_read.value(row.read, column);
}

QVariant Dataset::moduleValue(const QVariant &engineValue, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    return m_db.dialect().fromEngine(engineValue, m_fields[column].type());
}

Dataset::RowStatus Dataset::statusAt(int row) const { return m_rows[m_visible[row]].status; }

void Dataset::append()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    // The new row goes to the end, which makes it the last visible one; setCurrent below relies on
    // that.
    m_rows.push_back(newRow());
    rebuildVisible();
    m_state = State::Insert;
    emit rowsReset();
    setCurrent(int(m_visible.size()) - 1);
    try {
        run(afterInsert);
    } catch (...) {
        // A new record that could not be set up is no record: nothing stays behind.
        cancel();
        throw;
    }
}

void Dataset::edit()
{
    requireCurrent();
    if (isEditing())
        return;
    const Row &row = currentRow();
    // A null backup records that the row had no changes before this edit. cancel then drops the
    // record, and the row reads from m_read again.
    m_editBackup = row.change ? std::make_unique<RowChange>(*row.change) : nullptr;
    m_state = State::Edit;
    emit currentChanged();
    run(afterEdit);
}

void Dataset::post()
{
    requireOpen();
    if (!isEditing())
        return;
    // Runs while the record is still being edited, so a handler can set values, and one that
    // throws leaves the edit open.
    run(beforePost);
    Row &row = currentRow();
    // An applied row already exists in the table, so changing it again calls for the modify
    // statement, even if it began as an insert. An Inserted row not yet applied keeps its status
    // and is later inserted once, with its latest values. An Unmodified row becomes Modified even
    // if no value was set.
    if (isApplied(row))
        row.status = RowStatus::Modified;
    else if (m_state == State::Insert)
        row.status = RowStatus::Inserted;
    else if (row.status == RowStatus::Unmodified)
        row.status = RowStatus::Modified;
    // Clears the mark so that the next applyUpdates writes the row again.
    changeOf(row).appliedIn = notApplied;
    m_state = State::Browse;
    emit rowChanged(m_current);
    emit currentChanged();
    run(afterPost);
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        removeRow(m_visible[m_current]);
        rebuildVisible();
        m_state = State::Browse;
        emit rowsReset();
        // The removed row was the last one, so the clamping in setCurrent lands on the row before
        // it, or on -1 when none is left.
        setCurrent(m_current);
    } else if (m_state == State::Edit) {
        currentRow().change = std::move(m_editBackup);
        m_state = State::Browse;
        loadCurrent();
        emit rowChanged(m_current);
        emit currentChanged();
    }
}

void Dataset::remove()
{
    requireCurrent();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Unposted values are dropped first, so the delete statement is bound with the row as last
    // posted.
    if (m_state == State::Edit)
        cancel();
    run(beforeDelete);
    Row &row = currentRow();
    // A row that never reached the database just disappears. Any other stays in m_rows, hidden, so
    // that applyUpdates can send its delete statement.
    if (row.status == RowStatus::Inserted && !isApplied(row)) {
        removeRow(m_visible[m_current]);
    } else {
        row.status = RowStatus::Deleted;
        changeOf(row).appliedIn = notApplied;
    }
    rebuildVisible();
    emit rowsReset();
    // The same position now holds the row that followed: removing position 1 of three leaves the
    // former third row current, and removing the last one steps back.
    setCurrent(m_current);
    run(afterDelete);
}

void Dataset::restorePosition(Bookmark bookmark)
{
    rebuildVisible();
    emit rowsReset();
    // When the bookmarked row is already at m_current, gotoBookmark returns without reloading the
    // fields, so loadCurrent is called for that case.
    if (!gotoBookmark(bookmark))
        setCurrent(m_current);
    else
        loadCurrent();
}

// A row written in transaction 5 counts as applied only while transaction 5 is open. After a
// rollback it is written again by the next applyUpdates, with no marks to undo. The same holds
// after a commit, so commitUpdates must follow it before applyUpdates runs again.
bool Dataset::isApplied(const Row &row) const
{
    if (!row.change)
        return false;
    const qint64 appliedIn = row.change->appliedIn;
    if (appliedIn == appliedForGood)
        return true;
    return appliedIn != notApplied && m_db.inTransaction() && appliedIn == m_db.transactionId();
}

// Counts posted changes, including those applied but not yet confirmed by commitUpdates. An edit
// still open is the business of editHoldsChanges.
bool Dataset::updatesPending() const
{
    for (const Row &row : m_rows)
        if (row.status != RowStatus::Unmodified)
            return true;
    return false;
}

bool Dataset::editHoldsChanges() const
{
    if (m_state == State::Insert)
        return true;
    if (m_state != State::Edit)
        return false;
    const Row &row = currentRow();
    // Changes posted earlier count as well, even if this edit has altered nothing so far.
    if (row.status != RowStatus::Unmodified)
        return true;
    if (!row.change)
        return false;
    // Without a backup the record was created during this edit, so its old values are what the row
    // held before.
    const QVariantList &before = m_editBackup ? m_editBackup->values : row.change->oldValues;
    return row.change->values != before;
}

void Dataset::applyUpdates()
{
    requireOpen();
    if (isEditing())
        post();
    // Rows are written in list order and the first failure ends the loop. Rows already written
    // keep their mark, so a second call in the same transaction skips them.
    for (Row &row : m_rows)
        if (row.status != RowStatus::Unmodified && !isApplied(row))
            applyRow(row);
}

void Dataset::applyRow(Row &row)
{
    const QStringList &statement = row.status == RowStatus::Inserted ? m_updateObject.insertSql
        : row.status == RowStatus::Modified                          ? m_updateObject.modifySql
                                                                     : m_updateObject.deleteSql;
    RowChange &change = changeOf(row);
    if (row.status != RowStatus::Inserted)
        verifyStoredRow(change, statement);
    Query query(m_db);
    query.setSql(statement);
    bindRow(query, change);
    query.exec();
    // Outside a transaction the statement stands on its own and no later rollback can undo it.
    change.appliedIn = m_db.inTransaction() ? m_db.transactionId() : appliedForGood;
    // Kept apart from oldValues, which must stay as they were for cancelUpdates, while
    // storedValues needs what the table holds now.
    change.written = change.values;
    change.writtenIn = change.appliedIn;
}

// Binds each field twice: under its own name with the new value, and with the OLD_ prefix with the
// value before the change, by which a statement can find the row.
void Dataset::bindRow(Query &query, const RowChange &change) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        query.setParam(m_fields[i].name(), change.values[i]);
        query.setParam(oldPrefix + m_fields[i].name(), change.oldValues[i]);
    }
}

// Chooses the values the table is expected to hold, or null when there is nothing to compare. A
// row written in a transaction since rolled back falls through to the values first read; a row
// neither read nor written for good gives null.
const QVariantList *Dataset::storedValues(const RowChange &change) const
{
    // A row written in the open transaction is locked against every other session.
    if (change.writtenIn != notApplied && m_db.inTransaction() && change.writtenIn == m_db.transactionId())
        return nullptr;
    if (change.writtenIn == appliedForGood)
        return &change.written;
    return change.readFromDatabase ? &change.oldValues : nullptr;
}

void Dataset::verifyStoredRow(const RowChange &change, const QStringList &statement)
{
    const QVariantList *stored = storedValues(change);
    // A lock lasts until the transaction ends, so it is asked for only inside one; there it keeps
    // the row unchanged between this check and the statement that follows.
    const auto lock = m_db.inTransaction() ? StoredRowCheck::RowLock::Take : StoredRowCheck::RowLock::None;
    const QString check =
        StoredRowCheck::sql(statement.join(u'\n'), m_updateObject.modifySql.join(u'\n'), m_fields, lock);
    if (!stored || check.isEmpty())
        return;
    Query query(m_db);
    query.setSql(check);
    bindRow(query, change);
    for (int i = 0; i < m_fields.size(); ++i)
        query.setParam(StoredRowCheck::storedParameter(m_fields[i].name()), stored->value(i));
    query.open();
    // Gone, or changed in any of the rows the statement would touch.
    if (query.eof())
        throw DatabaseError(StoredRowCheck::changedByAnotherUser());
    for (; !query.eof(); query.next())
        if (query.field(QStringLiteral("UNCHANGED")).asFloat() == 0)
            throw DatabaseError(StoredRowCheck::changedByAnotherUser());
}

void Dataset::commitUpdates()
{
    // Only hidden rows go: whoever shows the rows sees the same ones in the same order.
    std::erase_if(m_rows, [](const Row &row) { return row.status == RowStatus::Deleted; });
    for (Row &row : m_rows) {
        row.status = RowStatus::Unmodified;
        if (!row.change)
            continue;
        RowChange &change = *row.change;
        // What was written becomes the baseline for the next change. An inserted row now counts as
        // read from the database too, so its next change is checked like any other.
        change.oldValues = change.values;
        change.readFromDatabase = true;
        change.largeObjectWritten.fill(false);
        change.appliedIn = notApplied;
        change.writtenIn = notApplied;
    }
    // Erasing hidden rows shifts the indexes: visible rows 0, 2 become 0, 1. Positions stay the
    // same, so m_current needs no change.
    rebuildVisible();
    // The current record's fields now hold what is stored: nothing of it is changed any more.
    loadCurrent();
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    const Bookmark current = bookmark();
    // Inserted rows go altogether, while deleted ones come back into view through the status reset
    // below.
    std::erase_if(m_rows, [](const Row &row) { return row.status == RowStatus::Inserted; });
    for (Row &row : m_rows) {
        row.status = RowStatus::Unmodified;
        if (!row.change)
            continue;
        RowChange &change = *row.change;
        change.values = change.oldValues;
        change.largeObjectWritten.fill(false);
        change.appliedIn = notApplied;
    }
    // Returns to the row that was current; if it was an inserted one and is gone, the old position
    // is clamped to the rows left.
    restorePosition(current);
}
