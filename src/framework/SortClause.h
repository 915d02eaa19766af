#pragma once

#include <QStringList>

class Dataset;

// Re-sorting a list on the server by rewriting its statement's lines: everything from the
// last "/* Clausula ORDER BY */" line on is replaced (a statement without markers gains
// "/* Clausula WHERE */" first), then the marker and "ORDER BY "<field>" [direction]" are added.
namespace SortClause {

void apply(QStringList &sql, const QString &fieldName, const QString &direction = QString());
// Rewrites the query's statement and opens it again, with the busy cursor meanwhile.
void resort(Dataset &query, const QString &fieldName, const QString &direction = QString());

} // namespace SortClause
