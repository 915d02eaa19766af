#pragma once

#include <QSqlQuery>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// Statements prepared on the engine, kept for the next run of the same text. Preparing costs
// a parse on the embedded engine and, on a server, a round trip to prepare and another to
// release the statement again, for statements a window runs over and over: a sequence's next
// number for every box, the items read again after every scan.
//
// A query takes a cursor out while it uses it and gives it back when done, so two open
// queries never share one; a cursor whose statement failed is not given back.
class PreparedCursors
{
public:
    static constexpr qsizetype capacity = 32;

    PreparedCursors() = default;
    PreparedCursors(const PreparedCursors &) = delete;
    PreparedCursors &operator=(const PreparedCursors &) = delete;

    // The cursor prepared for `engineText`, or null when none waits.
    std::unique_ptr<QSqlQuery> take(const QString &engineText);
    // Keeps `cursor`, its last run ended (SqlDialect::letRowsGo), for the next run of
    // `engineText`; the least recently used cursor beyond the capacity is released on the
    // engine.
    void giveBack(const QString &engineText, std::unique_ptr<QSqlQuery> cursor);
    // Releases every cursor, while the connection is still there to release them on.
    void clear() { m_cursors.clear(); }
    qsizetype size() const { return qsizetype(m_cursors.size()); }

private:
    // The most recently given back last.
    std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_cursors;
};
