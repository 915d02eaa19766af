/*
 * Fills a new host database with reproducible requisitions, items and boxes for the benchmark to
 * work on. generate() creates the database, drops the host's triggers, lets Writer insert the rows
 * through prepared statements, puts the triggers back and moves the sequences past the new ids.
 * Ids are handed out by counting up from fixed starts, and the random draws come from one seeded
 * generator. largeRequisition(), scanRequisition(), lastGeneratedItem() and scanLabels() work the
 * same ids out from the DatasetSize without reading the database, so they must change together
 * with the order in which Writer writes.
 */
#include "DataGenerator.h"

#include "hostdb/HostDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DayNumber.h"
#include "platform/db/SqliteEngine.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <random>

namespace {

// Past the demo data's own keys, so both live side by side.
constexpr qint64 firstRequisition = 1'000'001;
constexpr qint64 firstItem = 10'000'001;
// Added to a box's id to give its printed number: id 10,000,001 becomes 2,010,000,001. The sum
// must keep ten digits, because the scan action cuts exactly ten out of a label.
constexpr qint64 firstBoxNumber = 2'000'000'000;
// Grouping the inserts spares a commit per row without holding the whole load in one transaction.
constexpr int requisitionsPerTransaction = 1000;

struct Warehouse
{
    int company;
    int code;
};
// Two entries per company, in company order: writeRequisition() computes the index from that
// layout.
constexpr std::array<Warehouse, 4> warehouses{{{1, 1}, {1, 2}, {2, 10}, {2, 11}}};
// Products of the demo data and the movement types that need neither approval nor on-line accounting.
constexpr std::array<int, 8> products{11, 12, 13, 14, 15, 16, 17, 18};
constexpr std::array<int, 1> movementTypes{504};
// The newest requisition's warehouse, where the free boxes lie; the pallet's boxes are of
// the demo pallets' product, the batch's of a product no demo box is free of there.
constexpr Warehouse newestWarehouse{1, DataGenerator::benchWarehouse};
constexpr qint64 palletProduct = 11;
// The demo's leftover movement type.
constexpr qint64 leftoverMovementType = 503;

// Draws on stderr, which keeps stdout for the result tables.
class ProgressBar
{
public:
    explicit ProgressBar(qint64 total) : m_total(total) {}
    void advance(qint64 done)
    {
        // Multiplied before dividing, in 64 bits, so that whole percents come out: 505 of 1010
        // gives 50.
        const int percent = int(done * 100 / m_total);
        // Called once per requisition, but redraws only when the percent changes. The start value
        // of -1 lets 0% be drawn too.
        if (percent == m_shown)
            return;
        m_shown = percent;
        const int filled = percent / 2;
        std::fprintf(stderr, "\rgenerating [%-50s] %3d%%", std::string(filled, '#').c_str(), percent);
        if (percent == 100)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    qint64 m_total;
    int m_shown = -1;
};

// A prepared insert used again for each row: bind the parameters, then run(). The overloads take
// qint64 and double, so a plain int is ambiguous and callers convert it first.
class Statement
{
public:
    Statement(sqlite3 *engine, const char *sql) : m_engine(engine), m_statement(engine, sql)
    {
        if (!m_statement.ok())
            throw DatabaseError(m_statement.error());
    }
    Statement &bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_statement.handle(), index, value);
        return *this;
    }
    Statement &bind(int index, double value)
    {
        sqlite3_bind_double(m_statement.handle(), index, value);
        return *this;
    }
    Statement &bind(int index, const QByteArray &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's array need not outlive the
        // call.
        sqlite3_bind_text(m_statement.handle(), index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        if (m_statement.step() != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_engine)));
        // The reset makes the statement ready for the next row but keeps its old values. Clearing
        // them turns a parameter left unbound into NULL, which writeFreeBox() relies on for boxes
        // without a pallet.
        sqlite3_reset(m_statement.handle());
        sqlite3_clear_bindings(m_statement.handle());
    }

private:
    sqlite3 *m_engine;
    SqliteStatement m_statement;
};

// Runs one or more statements separated by semicolons, such as "COMMIT; BEGIN", and throws on the
// first that fails.
void execute(sqlite3 *engine, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(engine, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite's allocator: it is copied before being freed, and freed
        // before the throw.
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DatabaseError(text);
    }
}

// The host's rules for each new item (on-line accounting, the box marked as taken) run
// statements of their own per row, far too slow for a million rows. The generator writes
// what they would write (the box's item; the movement types need no accounting) and puts
// the rules back once the rows are in.
class RulesSuspended
{
public:
    explicit RulesSuspended(sqlite3 *engine) : m_engine(engine)
    {
        QFile rules(QStringLiteral(":/hostdb/sql/rules.sql"));
        if (!rules.open(QIODevice::ReadOnly))
            throw DatabaseError(QStringLiteral("The host's rules are not built in"));
        m_rules = rules.readAll();
        // The names to drop are read from the script itself, so a new rule is covered as long as
        // its name directly follows CREATE TRIGGER.
        static const QRegularExpression trigger(QStringLiteral("CREATE TRIGGER (\\S+)"));
        for (auto match = trigger.globalMatch(QString::fromUtf8(m_rules)); match.hasNext();)
            execute(m_engine, ("DROP TRIGGER " + match.next().captured(1).toUtf8()).constData());
    }
    // Runs the whole script again, not only its triggers, so everything in it must bear a second
    // run. Destructors are noexcept by default; noexcept(false) lets a failure here reach the
    // caller of generate() instead of ending the process.
    ~RulesSuspended() noexcept(false) { execute(m_engine, m_rules.constData()); }

private:
    sqlite3 *m_engine;
    QByteArray m_rules;
};

// Holds one prepared statement per kind of row. An item and its box share one id, bound as ?1 in
// both inserts. writeAll() comes before writeFreeBoxes(), and adding, removing or reordering a
// draw changes the rows that follow for the same seed.
class Writer
{
public:
    Writer(sqlite3 *engine, const DatasetSize &size, QDate today, quint64 seed)
        : m_size(size),
          m_random(seed),
          m_firstDay(DayNumber::fromDate(today) - (size.days - 1)),
          m_header(engine,
                   "INSERT INTO kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento,"
                   " codigo_almoxarifado, codigo_empresa, documento, observacao, codigo_tipo_movimentacao, especie,"
                   " data_aprovacao, usuario_aprovacao, situacao) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'REQ', ?8,"
                   " 'OPERADOR', ?9)"),
          m_box(engine,
                "INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto,"
                " peso, quantidade, codigo_almoxarifado, id_camara, data_producao, especie_movimento, bloqueado,"
                " expedido, cancelado, id_requisicao_produto_item)"
                " VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, 1, ?7, 'PRD', 0, 0, 0, ?1)"),
          m_freeBox(engine,
                    "INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa,"
                    " sequencial_produto, peso, quantidade, codigo_almoxarifado, id_camara, data_producao,"
                    " especie_movimento, bloqueado, expedido, cancelado, id_pallet)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, 1, ?7, 'PRD', 0, 0, 0, ?8)"),
          m_leftoverHeader(engine,
                           "INSERT INTO kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento,"
                           " codigo_almoxarifado, codigo_empresa, observacao, codigo_tipo_movimentacao, especie,"
                           " data_aprovacao, usuario_aprovacao, id_tabela_pcp, situacao) VALUES (?1, ?2, ?3, ?4,"
                           " 'SOBRAS DA DESOSSA', ?5, 'SOB', ?2, 'OPERADOR', ?6, 'A')"),
          m_leftoverBox(engine,
                        "INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa,"
                        " sequencial_produto, peso, quantidade, codigo_almoxarifado, id_camara, data_producao,"
                        " id_parametro_lote, id_tabela_pcp, especie_movimento, bloqueado, expedido, cancelado)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, 1, ?7, ?8, ?9, 'PRD', 0, 0, 0)"),
          m_pallet(engine,
                   "INSERT INTO kelta_pcp.pallet (id_pallet, tipo, sequencial_produto, codigo_empresa,"
                   " codigo_almoxarifado, data_montagem) VALUES (?1, 'U', ?2, ?3, ?4, ?5)"),
          m_item(engine,
                 "INSERT INTO kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto,"
                 " id_lote_entrada, sequencial_produto, peso, quantidade, codigo_unidade_digitada, valor_unitario,"
                 " valor_total, usuario, origem, nome_terminal) VALUES (?1, ?2, ?1, ?3, ?4, 1, 'KG', ?5, ?6,"
                 " 'OPERADOR', 'P', 'BENCH')")
    {}

    // Needs at least one requisition, since the loop opens the transaction that the final COMMIT
    // closes. `item` runs on through all requisitions, so the leftover requisition's items follow
    // directly after the others.
    void writeAll(sqlite3 *engine, ProgressBar &progress)
    {
        qint64 item = firstItem;
        for (int i = 0; i < m_size.requisitions; ++i) {
            // The first requisition opens a transaction; requisitions 1000, 2000 and so on commit
            // the one before and open the next.
            if (i % requisitionsPerTransaction == 0)
                execute(engine, i == 0 ? "BEGIN" : "COMMIT; BEGIN");
            writeRequisition(i, item);
            progress.advance(item - firstItem + i + 1);
        }
        writeLeftoverRequisition(item);
        execute(engine, "COMMIT");
    }

    // The pallet with its boxes and the batch product's boxes, none taken by an item.
    void writeFreeBoxes(sqlite3 *engine)
    {
        const double today = m_firstDay + m_size.days - 1;
        execute(engine, "BEGIN");
        m_pallet.bind(1, qint64(DataGenerator::benchPallet))
            .bind(2, palletProduct)
            .bind(3, qint64(newestWarehouse.company))
            .bind(4, qint64(newestWarehouse.code))
            .bind(5, today - 1 + 0.5)
            .run();
        // Pallet, batch and leftover boxes take consecutive ids in this order, and scanLabels()
        // skips the first two groups to find the third. firstFreeBox must lie past
        // lastGeneratedItem(), because these boxes share their id column with the items' boxes.
        qint64 box = DataGenerator::firstFreeBox;
        for (int n = 0; n < m_size.palletBoxes; ++n)
            writeFreeBox(box++, palletProduct, today, DataGenerator::benchPallet);
        for (int n = 0; n < m_size.batchBoxes; ++n)
            writeFreeBox(box++, DataGenerator::batchProduct, today, 0);
        for (int n = 0; n < m_size.scanBoxes; ++n)
            writeLeftoverBox(box++, today);
        execute(engine, "COMMIT");
    }

private:
    void writeLeftoverRequisition(qint64 &item)
    {
        const double today = m_firstDay + m_size.days - 1;
        // The id right after the newest requisition's.
        const qint64 id = DataGenerator::scanRequisition(m_size);
        m_leftoverHeader.bind(1, id)
            .bind(2, today)
            .bind(3, qint64(newestWarehouse.code))
            .bind(4, qint64(newestWarehouse.company))
            .bind(5, leftoverMovementType)
            .bind(6, DataGenerator::leftoverOrder)
            .run();
        for (int n = 0; n < m_size.largeRequisitionItems; ++n, ++item)
            writeItem(item, id, newestWarehouse.company, newestWarehouse.code, today);
    }

    // Weighed as a leftover of the order the day before, free to be scanned.
    void writeLeftoverBox(qint64 box, double today)
    {
        bindFreeBox(m_leftoverBox, box, DataGenerator::leftoverProduct, today - 1)
            .bind(8, DataGenerator::leftoverLotParameter)
            .bind(9, DataGenerator::leftoverOrder)
            .run();
    }

    void writeFreeBox(qint64 box, qint64 product, double today, qint64 pallet)
    {
        bindFreeBox(m_freeBox, box, product, today - 1 - uniform(20));
        // Without a pallet ?8 stays unbound and id_pallet is stored as NULL.
        if (pallet != 0)
            m_freeBox.bind(8, pallet);
        m_freeBox.run();
    }

    // What every free box in the newest requisition's warehouse binds as ?1 to ?7.
    Statement &bindFreeBox(Statement &statement, qint64 box, qint64 product, double producedOn)
    {
        // Returns the statement so that the caller can go on with ?8 and later. Both inserts must
        // keep the same meaning for ?1 to ?7.
        return statement.bind(1, box)
            .bind(2, qint64(newestWarehouse.company))
            .bind(3, firstBoxNumber + box)
            .bind(4, product)
            .bind(5, 5 + uniform(2500) / 100.0)
            .bind(6, qint64(newestWarehouse.code))
            .bind(7, producedOn);
    }

    // The newest requisition has its fixed size and the others share the rest, the first ones
    // taking the remainder. With 4 requisitions and 1010 items, 1000 of them in the newest, the
    // counts are 4, 3, 3 and 1000. The sum is exactly `items`, which lastGeneratedItem() counts
    // on. A lone requisition returns early, before the division by zero others.
    int itemCount(int index) const
    {
        if (index == m_size.requisitions - 1)
            return m_size.largeRequisitionItems;
        const int others = m_size.requisitions - 1;
        const int spread = m_size.items - m_size.largeRequisitionItems;
        return spread / others + (index < spread % others ? 1 : 0);
    }

    void writeRequisition(int index, qint64 &item)
    {
        const bool newest = index == m_size.requisitions - 1;
        // Spreads the requisitions evenly, dates rising with ids. With 1000 requisitions over 730
        // days, index 999 gives 729, which is today. The product is taken in 64 bits so that it
        // cannot overflow an int.
        const double day = m_firstDay + double(qint64(index) * m_size.days / m_size.requisitions);
        // Six in ten in company 1; the newest always there.
        const int company = newest || uniform(10) < 6 ? 1 : 2;
        // Company 2 with a draw of 1 gives index 3, warehouse 11. The draw is made for the newest
        // requisition too, though its result is not used.
        const Warehouse drawn = warehouses[(company - 1) * 2 + uniform(2)];
        // The newest is the one the pallet and batch actions add items to: open, and where
        // the free boxes are.
        const Warehouse warehouse = newest ? newestWarehouse : drawn;
        const qint64 id = firstRequisition + index;
        // True for the last 29 days, today included. About half of these stay at "A"; older ones
        // are "F".
        const bool recent = day > m_firstDay + m_size.days - 30;
        m_header.bind(1, id)
            .bind(2, day)
            .bind(3, qint64(warehouse.code))
            .bind(4, qint64(company))
            .bind(5, QByteArray::number(100000 + index))
            .bind(6, QByteArrayLiteral("CONSUMO INTERNO DA LINHA ") + QByteArray::number(uniform(40) + 1))
            .bind(7, qint64(movementTypes[uniform(int(movementTypes.size()))]))
            .bind(8, day + (480 + uniform(600)) / 1440.0)
            .bind(9, QByteArray((recent && uniform(2) == 0) || newest ? "A" : "F"))
            .run();
        for (int n = itemCount(index); n > 0; --n, ++item)
            writeItem(item, id, company, warehouse.code, day);
    }

    void writeItem(qint64 item, qint64 requisition, int company, int warehouse, double day)
    {
        const qint64 product = products[uniform(int(products.size()))];
        const double weight = 5 + uniform(2500) / 100.0;
        const double price = 10 + uniform(5000) / 100.0;
        // The box already carries its item's id, which the host's rule would otherwise have set.
        // It is produced 1 to 20 days before the movement.
        m_box.bind(1, item)
            .bind(2, qint64(company))
            .bind(3, firstBoxNumber + item)
            .bind(4, product)
            .bind(5, weight)
            .bind(6, qint64(warehouse))
            .bind(7, day - 1 - uniform(20))
            .run();
        m_item.bind(1, item)
            .bind(2, requisition)
            .bind(3, product)
            .bind(4, weight)
            .bind(5, price)
            .bind(6, price * weight)
            .run();
    }

    // Gives 0 to bound - 1; bound must be positive. The engine's sequence is fixed by the C++
    // standard and the plain remainder adds nothing library-dependent, so a seed draws the same
    // numbers everywhere.
    int uniform(int bound) { return int(m_random() % quint64(bound)); }

    DatasetSize m_size;
    std::mt19937_64 m_random;
    double m_firstDay;
    Statement m_header;
    Statement m_box;
    Statement m_freeBox;
    Statement m_leftoverHeader;
    Statement m_leftoverBox;
    Statement m_pallet;
    Statement m_item;
};

} // namespace

QString DatasetSize::describe() const
{
    return QStringLiteral("%1 requisitions over %2 days, %3 items and as many boxes; a leftover requisition of %4 "
                          "items; %5 free boxes on a pallet, %6 free boxes of one product, %7 leftover boxes to scan")
        .arg(requisitions)
        .arg(days)
        .arg(items)
        .arg(largeRequisitionItems)
        .arg(palletBoxes)
        .arg(batchBoxes)
        .arg(scanBoxes);
}

int DataGenerator::largeRequisition(const DatasetSize &size) { return int(firstRequisition + size.requisitions - 1); }

// The leftover requisition has as many items as the large one, hence the second term. With 1010
// items and 1000 in the large requisition the last id is 10,002,010.
qint64 DataGenerator::lastGeneratedItem(const DatasetSize &size)
{
    return firstItem + size.items + size.largeRequisitionItems - 1;
}

int DataGenerator::scanRequisition(const DatasetSize &size) { return largeRequisition(size) + 1; }

QStringList DataGenerator::scanLabels(const DatasetSize &size)
{
    QStringList labels;
    const qint64 first = firstFreeBox + size.palletBoxes + size.batchBoxes;
    for (qint64 box = first; box < first + size.scanBoxes; ++box)
        labels.append(scanLabel(firstBoxNumber + box));
    return labels;
}

QString DataGenerator::scanLabel(qint64 boxNumber)
{
    // The ten digits of the box number stand at positions 4 to 13. The tail is passed as %2
    // because its leading digit, written straight after %1, would be read as part of the marker.
    return QStringLiteral("2004%1%2").arg(boxNumber).arg(QStringLiteral("0101250001012500"));
}

void DataGenerator::generate(const QString &folder, const DatasetSize &size, QDate today, quint64 seed)
{
    HostDatabase::create(folder, {});
    const QString connection = QStringLiteral("bench-generator");
    {
        // The handle lives in this block so that it is gone before removeDatabase(), which Qt
        // requires of connections being removed.
        QSqlDatabase db = HostDatabase::open(connection, folder, QStringLiteral("OPERADOR"));
        sqlite3 *engine = sqliteEngineOf(db);
        ProgressBar progress(qint64(size.requisitions) + size.items);
        {
            // Declared before the writer, so it is destroyed after it: the rules return once the
            // rows are committed and the writer is gone.
            RulesSuspended rules(engine);
            Writer writer(engine, size, today, seed);
            writer.writeAll(engine, progress);
            writer.writeFreeBoxes(engine);
        }
        const QByteArray lastItem = QByteArray::number(lastGeneratedItem(size));
        execute(engine, "BEGIN");
        // The rows were inserted with explicit ids, so the sequences are moved to the last ones
        // used; otherwise new requisitions and items could be given ids already taken.
        execute(engine,
                ("UPDATE kelta_ven.sequence_state SET last_value = "
                 + QByteArray::number(DataGenerator::scanRequisition(size))
                 + " WHERE sequence_name = 'sq_requisicao_produto'")
                    .constData());
        execute(engine,
                ("UPDATE kelta_ven.sequence_state SET last_value = " + lastItem
                 + " WHERE sequence_name = 'sq_requisicao_produto_item'")
                    .constData());
        execute(engine, "COMMIT");
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
