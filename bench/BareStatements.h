#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

// The statements the module runs for each action, written as an engine runs them bare (no
// dialect, no functions of the module), for timing the engine on the same data: the text both
// the embedded engine and the PostgreSQL server read alike, the rest told apart where they
// differ (dates, sequences, parameters).
namespace BareStatements {

// ATTACH of every schema file of `folder`, for a connection opened on its main.db.
QString attachSchemas(const QString &folder);

// How a statement names a moment: the embedded engine keeps dates as day numbers, the
// server as timestamps.
enum class Dates { DayNumbers, Timestamps };

// The list of one company's requisitions, of the last `days` days up to `today`'s day
// number (all days when `days` is 0).
QString list(int company, double today, int days, Dates dates = Dates::DayNumbers);

// The requisitions of `list` written, as the report reads them, into the session's own list
// in one transaction.
QStringList listedNumbers(const QString &list);

// A requisition's items, as the detail window shows them.
QString items(int requisition);
// What the detail window reads to open a requisition: its items and its movement type.
QStringList detail(int requisition);

// What the requisition report reads for one requisition of a company (every warehouse).
QString report(int requisition, int company);

// The point query timed through `kelta-host sql` (Oracle text, one parameter :id) and bare.
QString pointQueryOracle();
QString pointQuery(int requisition);

// The boxes of a pallet, as the pallet reading reads them before storing them.
QString palletBoxes(int pallet);
// The free boxes of a product in a warehouse, as the batch window lists them (no chamber).
QString freeBoxes(int productCode, int warehouse);

// A scanned box's lot by its box number, as the barcode reading looks it up (without the
// average cost, a host function the bare connection lacks).
QString scannedBox(qint64 boxNumber);

// One item of a requisition for a box, and what the host's rules write with it: the next
// item id (no parameter; the embedded engine's sequence row, or the server's sequence), the
// item (?1 item, ?2 requisition, ?3 box, ?4 product, ?5 weight, ?6 quantity, ?7 unit price),
// the box marked as taken (?1 item, ?2 box).
QString nextItemId();
QString nextItemIdOnServer();
QString itemInsert();
QString boxTaken();
// The same statement with the server's parameters ($1 for ?1).
QString withServerParameters(QString sql);
// Gives back every box requisitioned by an item after `lastKeptItem`: those items go, their
// boxes are free again.
QStringList releaseBoxes(qint64 lastKeptItem);

} // namespace BareStatements

// A bare connection to the engine, the same for either engine: read-only, or writing with
// the host's rules off (they call the host's own functions; the bare writes spell out what
// the rules would write).
class BareConnection
{
public:
    enum class Access { Read, Write };
    virtual ~BareConnection() = default;

    struct Result
    {
        qint64 rows = 0;
        // Bytes of the values read: text and blobs by their length, numbers as 8.
        qint64 bytes = 0;
    };
    // Prepares and runs `sql`, reading every column of every row.
    virtual Result run(const QString &sql) = 0;

    // The rows of `sql`, each value as the engine gives it, with the columns' names.
    struct Rows
    {
        QStringList columns;
        QList<QVariantList> values;
    };
    virtual Rows read(const QString &sql) = 0;

    virtual void execute(const QString &sql) = 0;

    // Requisitions the boxes of `boxes` (columns id_lote_entrada, sequencial_produto, peso,
    // quantidade) for `requisition` in one transaction, as the module stores them.
    void storeItems(const Rows &boxes, int requisition);

protected:
    struct Item
    {
        qint64 requisition = 0;
        qint64 box = 0;
        qint64 product = 0;
        double weight = 0;
        double quantity = 0;
        double unitPrice = 0;
    };
    // Stores one item with what the host's rules write beside it (the next item id, the box
    // marked as taken), on statements prepared once for all the items of a transaction.
    class ItemWriter
    {
    public:
        virtual ~ItemWriter() = default;
        virtual void write(const Item &item) = 0;
    };
    virtual std::unique_ptr<ItemWriter> itemWriter() = 0;
};

// The embedded engine's own API on the database folder with its schemas attached.
class BareEngine : public BareConnection
{
public:
    explicit BareEngine(const QString &folder, Access access = Access::Read);
    ~BareEngine() override;
    BareEngine(const BareEngine &) = delete;
    BareEngine &operator=(const BareEngine &) = delete;

    Result run(const QString &sql) override;
    Rows read(const QString &sql) override;
    void execute(const QString &sql) override;

private:
    class Writer;
    std::unique_ptr<ItemWriter> itemWriter() override;

    struct sqlite3_stmt *prepare(const QString &sql);
    // Calls `row` for each row of `sql` with the statement on it.
    void forEachRow(const QString &sql, const std::function<void(struct sqlite3_stmt *)> &row);

    struct sqlite3 *m_engine = nullptr;
};
