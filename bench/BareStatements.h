#pragma once

#include <QString>
#include <QStringList>

// The statements the module runs for each action, written as the embedded engine runs them
// bare (no dialect, no functions of the module), for timing the engine on the same files.
namespace BareStatements {

// ATTACH of every schema file of `folder`, for a connection opened on its main.db.
QString attachSchemas(const QString &folder);

// The list of one company's requisitions, of the last `days` days up to `today`'s day
// number (all days when `days` is 0).
QString list(int company, double today, int days);

// What the detail window reads to open a requisition.
QStringList detail(int requisition);

// The point query timed through `kelta-host sql` (Oracle text, one parameter :id) and bare.
QString pointQueryOracle();
QString pointQuery(int requisition);

} // namespace BareStatements

// One engine connection on the database folder, opened read-only with its schemas attached.
class BareEngine
{
public:
    explicit BareEngine(const QString &folder);
    ~BareEngine();
    BareEngine(const BareEngine &) = delete;
    BareEngine &operator=(const BareEngine &) = delete;

    struct Result
    {
        qint64 rows = 0;
        // Bytes of the values read: text and blobs by their length, numbers as 8.
        qint64 bytes = 0;
    };
    // Prepares and runs `sql`, reading every column of every row.
    Result run(const QString &sql);

private:
    struct sqlite3 *m_engine = nullptr;
};
