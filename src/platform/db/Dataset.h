#pragma once

#include "platform/db/EditableRecord.h"
#include "platform/db/Field.h"
#include "platform/db/ParameterList.h"
#include "platform/db/RowStore.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class Database;
class Query;

// The statements that store a dataset's cached changes. In each, `:name` takes the row's
// current value of column `name` and `:OLD_name` the value the column had when read.
struct UpdateObject
{
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
};

// The rows of one query held in memory, edited one record at a time and stored later
// through an update object ("cached updates"):
//
//   Dataset items(db);
//   items.setSql(lines);  items.setParam("id_requisicao_produto", id);  items.open();
//   items.beforePost = [this](Dataset &d) { validateItem(d); };   // throw to refuse the post
//   items.append();  items.setValue("ORIGEM", "P");  items.post();
//   items.applyUpdates();  db.commit();  items.commitUpdates();
//
// States: Inactive (closed), Browse, Edit, Insert. Field values are read with `field(name)`
// (names compared without case) and written with `setValue` in Edit or Insert state.
// Hooks run at the same points as the platform's dataset events; a hook that throws stops
// the operation (a throwing beforePost refuses the post and leaves the record in edit).
// A posted change stays in the cache until `commitUpdates` (kept) or `cancelUpdates`
// (undone); `applyUpdates` sends the pending ones to the database, each change once per
// transaction: after a rollback, applying again sends them again. A change to a record
// read from the database is sent only while the stored row still holds the values read
// (see StoredRowCheck); otherwise applyUpdates throws and writes nothing of that row.
class Dataset : public QObject, public EditableRecord
{
    Q_OBJECT
public:
    enum class RowStatus { Unmodified, Modified, Inserted, Deleted };
    using Hook = std::function<void(Dataset &)>;
    // Identifies a row across inserts and deletes of other rows.
    using Bookmark = qint64;

    explicit Dataset(Database &db, QObject *parent = nullptr);
    ~Dataset() override;

    Database &database() const { return m_db; }

    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines) { m_sql = lines; }
    void setSql(const QString &text) { m_sql = text.split(u'\n'); }
    void setParam(const QString &name, const QVariant &value) { m_params.set(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }

    UpdateObject &updateObject() { return m_updateObject; }

    // Runs the statement and holds every row; the current record is the first.
    void open();
    // See Query::translateAhead.
    void translateAhead();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const override { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Visible rows (deleted ones are not counted).
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    // Index of the current record among the visible rows, -1 when there is none.
    int recNo() const { return m_current; }
    bool hasCurrentRecord() const override { return m_current >= 0; }
    bool eof() const { return m_eof; }

    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    // Moves to the first row whose `fieldName` equals `value`; false (and stays) when none.
    bool locate(const QString &fieldName, const QVariant &value);
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);

    const QList<Field> &fields() const override { return m_fields; }
    int fieldIndex(const QString &name) const;
    // Throws DatabaseError when there is no such field.
    const Field &field(const QString &name) const;
    const Field *findField(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    // Marks a large object as written (large objects are compared by this flag only).
    void setLargeObject(const QString &name, const QByteArray &value);
    // A value of any visible row, for grids.
    QVariant valueAt(int row, int column) const;
    RowStatus statusAt(int row) const;

    void append();
    void edit();
    void post();
    void cancel();
    // Deletes the current record (kept in the cache until the deletion is stored).
    void remove();

    bool updatesPending() const;
    // Does the record being edited hold anything to store: a new record, a value changed since
    // `edit`, or a change posted before and not stored yet?
    bool editHoldsChanges() const;
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();

    Hook afterOpen;
    Hook afterInsert;
    Hook afterEdit;
    Hook beforePost;
    Hook afterPost;
    Hook afterScroll;
    Hook beforeDelete;
    Hook afterDelete;

signals:
    // The set or order of rows changed (open, close, insert, delete, cancel).
    void rowsReset();
    // Values of one visible row changed.
    void rowChanged(int row);
    // The current record moved, or its values or the state changed.
    void currentChanged();

private:
    static constexpr qint64 notApplied = 0;
    static constexpr qint64 appliedForGood = -1;

    // What a row holds besides the values read: its own values once it is changed or
    // inserted, and what storing the change needs to know.
    struct RowChange
    {
        QVariantList values;
        // The values as read, or as last committed.
        QVariantList oldValues;
        // Empty when none was written.
        QList<bool> largeObjectWritten;
        // The transaction in which the row's change was applied; see isApplied().
        qint64 appliedIn = notApplied;
        // oldValues are what the database held (the row was read or its change committed).
        bool readFromDatabase = false;
        // The values last written and when (a transaction, or for good): what the database
        // holds while that write stands.
        QVariantList written;
        qint64 writtenIn = notApplied;
    };
    // Most rows stay as read: they hold a bookmark and where their values are in m_read, so
    // that a list of many rows takes little more memory than its values.
    struct Row
    {
        Bookmark id;
        // The row's values in m_read; -1 for a row inserted here.
        int read = -1;
        RowStatus status = RowStatus::Unmodified;
        // None while the row is as read.
        std::unique_ptr<RowChange> change;
    };
    Row &currentRow() { return m_rows[m_visible[m_current]]; }
    const Row &currentRow() const { return m_rows[m_visible[m_current]]; }
    void requireOpen() const;
    void requireEditing() const;
    void requireCurrent() const;
    void loadCurrent();
    // The row's change, made from the values read when the row has none yet.
    RowChange &changeOf(Row &row);
    // One of a row's values as the engine gave it, current or as read.
    QVariant engineValue(const Row &row, int column) const;
    QVariant engineOldValue(const Row &row, int column) const;
    // A value as the module sees it.
    QVariant moduleValue(const QVariant &engineValue, int column) const;
    void setCurrent(int row);
    void rebuildVisible();
    // After rows were dropped or restored: back on `bookmark`'s row when it is still there.
    void restorePosition(Bookmark bookmark);
    bool isApplied(const Row &row) const;
    void applyRow(Row &row);
    void bindRow(Query &query, const RowChange &change) const;
    // What the database should hold for `row`; none when it cannot be known or nobody else
    // can have changed it.
    const QVariantList *storedValues(const RowChange &change) const;
    // Throws when the stored row no longer holds those values.
    void verifyStoredRow(const RowChange &change, const QStringList &statement);
    void run(const Hook &hook)
    {
        if (hook)
            hook(*this);
    }
    Row newRow();
    void removeRow(int index);

    Database &m_db;
    QStringList m_sql;
    ParameterList m_params;
    UpdateObject m_updateObject;
    QList<Field> m_fields;
    RowStore m_read;
    std::vector<Row> m_rows;
    QList<int> m_visible;
    int m_current = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
    Bookmark m_nextId = 1;
    // The change of the row being edited as it was before; cancelling puts it back. (The
    // row being inserted is in m_rows already; cancelling removes it.)
    std::unique_ptr<RowChange> m_editBackup;
};
