/*
 * Taking a cursor out and giving it back moves it to the vector's end, so the front entry has
 * waited longest.
 */
#include "platform/db/PreparedCursors.h"

#include <algorithm>

std::unique_ptr<QSqlQuery> PreparedCursors::take(const QString &engineText)
{
    const auto found = std::find_if(m_cursors.rbegin(), m_cursors.rend(),
                                    [&](const auto &entry) { return entry.first == engineText; });
    if (found == m_cursors.rend())
        return nullptr;
    std::unique_ptr<QSqlQuery> cursor = std::move(found->second);
    // `found.base()` points one past the found entry, so stepping on first gives the entry itself.
    m_cursors.erase(std::next(found).base());
    return cursor;
}

void PreparedCursors::giveBack(const QString &engineText, std::unique_ptr<QSqlQuery> cursor)
{
    // Cursors of equal text each take a place.
    if (qsizetype(m_cursors.size()) >= capacity)
        m_cursors.erase(m_cursors.begin());
    m_cursors.emplace_back(engineText, std::move(cursor));
}
