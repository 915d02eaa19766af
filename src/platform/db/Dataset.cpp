#include "platform/db/Dataset.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredRowCheck.h"

#include <QThreadPool>

namespace {

const QString oldPrefix = QStringLiteral("OLD_");

// Frees rows on a worker thread, so that a reload reads and shows its new rows without
// waiting for the old ones to be freed. Their values are shared with nothing else that could
// change them, and the application waits for the worker before it ends.
template <typename Rows>
void releaseElsewhere(Rows &rows)
{
    if (rows.isEmpty())
        return;
    auto *released = new Rows(std::move(rows));
    rows = Rows();
    QThreadPool::globalInstance()->start([released] { delete released; });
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
    query.openUnread();
    m_fields = query.fields();
    // Values stay as the engine gave them until they are used (see value()): a date read
    // for every row would cost a time-zone lookup for each cell.
    QVariantList values;
    while (query.nextEngineRow(values)) {
        Row row;
        row.id = m_nextId++;
        row.oldValues = values;
        row.values = std::move(values);
        row.readFromDatabase = true;
        m_rows.append(std::move(row));
    }
    m_state = State::Browse;
    m_db.attachDataset(this);
    rebuildVisible();
    emit rowsReset();
    setCurrent(m_visible.isEmpty() ? -1 : 0);
    run(afterOpen);
}

Dataset::Row Dataset::newRow()
{
    Row row;
    row.id = m_nextId++;
    row.largeObjectWritten = QList<bool>(m_fields.size(), false);
    return row;
}

void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    releaseElsewhere(m_rows);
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

void Dataset::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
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
        field.setValue(value(row.values, i));
        field.setOldValue(value(row.oldValues, i));
        field.setModified(row.largeObjectWritten.value(i));
    }
}

void Dataset::setCurrent(int row)
{
    m_current = m_visible.isEmpty() ? -1 : std::clamp(row, 0, int(m_visible.size()) - 1);
    loadCurrent();
    emit currentChanged();
    run(afterScroll);
}

void Dataset::first()
{
    requireOpen();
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
        if (candidate == value || (!candidate.isNull() && candidate.toString() == value.toString())) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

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
    currentRow().values[index] = value;
    m_fields[index].setValue(value);
    emit rowChanged(m_current);
    emit currentChanged();
}

void Dataset::setLargeObject(const QString &name, const QByteArray &value)
{
    setValue(name, value);
    const int index = fieldIndex(name);
    QList<bool> &written = currentRow().largeObjectWritten;
    written.resize(std::max(written.size(), qsizetype(m_fields.size())), false);
    written[index] = true;
    m_fields[index].setModified(true);
}

QVariant Dataset::valueAt(int row, int column) const { return value(m_rows[m_visible[row]].values, column); }

QVariant Dataset::value(const QVariantList &values, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    return m_db.dialect().fromEngine(values.value(column), m_fields[column].type());
}

Dataset::RowStatus Dataset::statusAt(int row) const { return m_rows[m_visible[row]].status; }

void Dataset::append()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    Row row = newRow();
    row.values = QVariantList(m_fields.size());
    row.oldValues = QVariantList(m_fields.size());
    m_rows.append(row);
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
    m_editBackup = currentRow();
    m_state = State::Edit;
    emit currentChanged();
    run(afterEdit);
}

void Dataset::post()
{
    requireOpen();
    if (!isEditing())
        return;
    run(beforePost);
    Row &row = currentRow();
    if (isApplied(row))
        row.status = RowStatus::Modified;
    else if (m_state == State::Insert)
        row.status = RowStatus::Inserted;
    else if (row.status == RowStatus::Unmodified)
        row.status = RowStatus::Modified;
    row.appliedIn = notApplied;
    m_state = State::Browse;
    emit rowChanged(m_current);
    emit currentChanged();
    run(afterPost);
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        m_rows.removeAt(m_visible[m_current]);
        rebuildVisible();
        m_state = State::Browse;
        emit rowsReset();
        setCurrent(m_current);
    } else if (m_state == State::Edit) {
        currentRow() = m_editBackup;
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
    if (m_state == State::Edit)
        cancel();
    run(beforeDelete);
    Row &row = currentRow();
    if (row.status == RowStatus::Inserted && !isApplied(row)) {
        m_rows.removeAt(m_visible[m_current]);
    } else {
        row.status = RowStatus::Deleted;
        row.appliedIn = notApplied;
    }
    rebuildVisible();
    emit rowsReset();
    setCurrent(m_current);
    run(afterDelete);
}

void Dataset::restorePosition(Bookmark bookmark)
{
    rebuildVisible();
    emit rowsReset();
    if (!gotoBookmark(bookmark))
        setCurrent(m_current);
    else
        loadCurrent();
}

bool Dataset::isApplied(const Row &row) const
{
    if (row.appliedIn == appliedForGood)
        return true;
    return row.appliedIn != notApplied && m_db.inTransaction() && row.appliedIn == m_db.transactionId();
}

bool Dataset::updatesPending() const
{
    for (const Row &row : m_rows)
        if (row.status != RowStatus::Unmodified)
            return true;
    return false;
}

void Dataset::applyUpdates()
{
    requireOpen();
    if (isEditing())
        post();
    for (Row &row : m_rows)
        if (row.status != RowStatus::Unmodified && !isApplied(row))
            applyRow(row);
}

void Dataset::applyRow(Row &row)
{
    const QStringList &statement = row.status == RowStatus::Inserted ? m_updateObject.insertSql
        : row.status == RowStatus::Modified                          ? m_updateObject.modifySql
                                                                     : m_updateObject.deleteSql;
    if (row.status != RowStatus::Inserted)
        verifyStoredRow(row, statement);
    Query query(m_db);
    query.setSql(statement);
    bindRow(query, row);
    query.exec();
    row.appliedIn = m_db.inTransaction() ? m_db.transactionId() : appliedForGood;
    row.written = row.values;
    row.writtenIn = row.appliedIn;
}

void Dataset::bindRow(Query &query, const Row &row) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        query.setParam(m_fields[i].name(), row.values[i]);
        query.setParam(oldPrefix + m_fields[i].name(), row.oldValues[i]);
    }
}

const QVariantList *Dataset::storedValues(const Row &row) const
{
    // A row written in the open transaction is locked against every other session.
    if (row.writtenIn != notApplied && m_db.inTransaction() && row.writtenIn == m_db.transactionId())
        return nullptr;
    if (row.writtenIn == appliedForGood)
        return &row.written;
    return row.readFromDatabase ? &row.oldValues : nullptr;
}

void Dataset::verifyStoredRow(const Row &row, const QStringList &statement)
{
    const QVariantList *stored = storedValues(row);
    const QString check = StoredRowCheck::sql(statement.join(u'\n'), m_updateObject.modifySql.join(u'\n'), m_fields);
    if (!stored || check.isEmpty())
        return;
    Query query(m_db);
    query.setSql(check);
    bindRow(query, row);
    for (int i = 0; i < m_fields.size(); ++i)
        query.setParam(StoredRowCheck::storedParameter(m_fields[i].name()), stored->value(i));
    query.open();
    const double found = query.field(QStringLiteral("FOUND")).asFloat();
    if (found == 0 || query.field(QStringLiteral("UNCHANGED")).asFloat() < found)
        throw DatabaseError(StoredRowCheck::changedByAnotherUser());
}

void Dataset::commitUpdates()
{
    const Bookmark current = bookmark();
    for (Row &row : m_rows) {
        row.oldValues = row.values;
        row.readFromDatabase = true;
        row.largeObjectWritten.fill(false);
        row.appliedIn = notApplied;
        row.writtenIn = notApplied;
    }
    m_rows.removeIf([](const Row &row) { return row.status == RowStatus::Deleted; });
    for (Row &row : m_rows)
        row.status = RowStatus::Unmodified;
    restorePosition(current);
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    const Bookmark current = bookmark();
    m_rows.removeIf([](const Row &row) { return row.status == RowStatus::Inserted; });
    for (Row &row : m_rows) {
        row.values = row.oldValues;
        row.largeObjectWritten.fill(false);
        row.status = RowStatus::Unmodified;
        row.appliedIn = notApplied;
    }
    restorePosition(current);
}
