/*
 * Looks for stock records that contradict each other and describes each contradiction as a line of
 * text. A table of queries selects the offending rows, and each row's columns are filled into the
 * message paired with its query. On the embedded engine, the findings of its file check are put in
 * front.
 */
#include "hostdb/StockCheck.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StockCheck {
namespace {

// The query must select at least as many columns as the message has placeholders, in the same
// order.
struct Fact
{
    // Rows that break the fact, each read as text into `line` (%1, %2 ... the columns).
    const char *brokenRows;
    // A percent sign may appear here only as part of a placeholder, since brokenFacts counts them
    // to know how many columns to read.
    const char *line;
};

// The link is checked from both ends, so one mismatch can give two lines. If box lot 7 is marked
// by item 12 but item 12 has lot 9, the second query reports the box, and the third reports the
// item unless lot 9 is marked by it too. The left join keeps items whose lot does not exist; their
// mark prints as ''.
const Fact facts[] = {
    {"SELECT l.numero_caixa, l.id_lote_entrada, l.id_requisicao_produto_item FROM kelta_pcp.lote_entrada l "
     "WHERE l.id_requisicao_produto_item IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
     "kelta_ven.requisicao_produto_item i WHERE i.id_requisicao_produto_item = l.id_requisicao_produto_item)",
     "box %1 (lot %2) is marked taken by item %3, which does not exist"},
    {"SELECT l.numero_caixa, l.id_lote_entrada, i.id_requisicao_produto_item, i.id_lote_entrada "
     "FROM kelta_pcp.lote_entrada l JOIN kelta_ven.requisicao_produto_item i "
     "ON i.id_requisicao_produto_item = l.id_requisicao_produto_item "
     "WHERE i.id_lote_entrada IS NULL OR i.id_lote_entrada <> l.id_lote_entrada",
     "box %1 (lot %2) is marked taken by item %3, whose lot is %4"},
    {"SELECT i.id_requisicao_produto_item, i.id_requisicao_produto, i.id_lote_entrada, l.id_requisicao_produto_item "
     "FROM kelta_ven.requisicao_produto_item i LEFT JOIN kelta_pcp.lote_entrada l "
     "ON l.id_lote_entrada = i.id_lote_entrada WHERE i.id_lote_entrada IS NOT NULL "
     "AND (l.id_requisicao_produto_item IS NULL OR l.id_requisicao_produto_item <> i.id_requisicao_produto_item)",
     "item %1 of requisition %2 takes lot %3, whose box is not marked taken by it (its mark: '%4')"},
};

QSqlQuery run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw DatabaseError(query.lastError().databaseText());
    return query;
}

// Each arg call fills the lowest-numbered placeholder left, so column 0 lands in %1, column 1 in
// %2.
QString columnsInto(const QString &line, const QSqlQuery &row, int columns)
{
    QString text = line;
    for (int column = 0; column < columns; ++column)
        text = text.arg(row.value(column).toString());
    return text;
}

QStringList brokenFacts(const QSqlDatabase &db)
{
    QStringList lines;
    for (const Fact &fact : facts) {
        QSqlQuery rows = run(db, QString::fromLatin1(fact.brokenRows));
        const int columns = QString::fromLatin1(fact.line).count(u'%');
        while (rows.next())
            lines.append(columnsInto(QString::fromLatin1(fact.line), rows, columns));
    }
    return lines;
}

QStringList damagedFiles(const QSqlDatabase &db)
{
    QStringList lines;
    // A sound file answers with the single row `ok`; otherwise a row may hold several findings,
    // which are split into lines.
    for (const QString &schema : QStringList{QStringLiteral("main")} + EmbeddedDatabase::schemaNames()) {
        QSqlQuery result = run(db, QStringLiteral("PRAGMA %1.integrity_check").arg(schema));
        while (result.next())
            if (const QString text = result.value(0).toString(); text != QLatin1String("ok"))
                for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts))
                    lines.append(QStringLiteral("%1.db: %2").arg(schema, line));
    }
    return lines;
}

} // namespace

// Damage does not stop the facts from being checked; both sets of lines are returned.
QStringList violations(const QSqlDatabase &db)
{
    const bool embedded = db.driverName() == QLatin1String("QSQLITE");
    // A damaged file may answer the facts' statements wrongly: it is reported first.
    QStringList lines = embedded ? damagedFiles(db) : QStringList();
    lines += brokenFacts(db);
    return lines;
}

} // namespace StockCheck
