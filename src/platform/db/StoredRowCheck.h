#pragma once

#include "platform/db/Field.h"

#include <QList>
#include <QString>
#include <QStringList>

// Before a change to a record read for editing is written, the stored row must still hold
// the values the change was made from; otherwise another user changed (or deleted) it in
// between, and writing would silently undo that user's work.
//
// The check is built from the update object's own statements, which stay as they are:
// the table and WHERE clause of the statement to run (UPDATE ... SET ... WHERE ... or
// DELETE [FROM] ... WHERE ...), and the columns the modify statement writes as
// `column = :column`. It reads the rows the statement would touch and tells, of each, whether
// its compared columns equal the `:STORED_column` parameters.
namespace StoredRowCheck {

// The parameter that carries the value a compared column should hold.
QString storedParameter(const QString &column);

// Within a transaction the check locks the rows it reads: a server (and Oracle) reads the last
// committed row without waiting for a change another terminal has yet to commit, and the
// write would then wait for that change and undo it.
enum class RowLock { None, Take };

// The Oracle text of the check: a row `UNCHANGED` (1 or 0) for each row the statement would
// touch. An empty text when `statement` is not of a form it understands (then there is
// nothing to check). Large objects are not compared.
QString sql(const QString &statement, const QString &modifyStatement, const QList<Field> &fields, RowLock lock);

// The columns of `fields` that the check compares.
QStringList comparedColumns(const QString &modifyStatement, const QList<Field> &fields);

// The refusal when the stored row is no longer the one read.
QString changedByAnotherUser();

} // namespace StoredRowCheck
