#pragma once

#include <QStringList>

// Re-sorting a list on the server by rewriting its statement's lines: everything from the
// last "/* Clausula ORDER BY */" line on is replaced (a statement without markers gains
// "/* Clausula WHERE */" first), then the marker and "ORDER BY "<field>" [direction]" are added.
namespace SortClause {

void apply(QStringList &sql, const QString &fieldName, const QString &direction = QString());

} // namespace SortClause
