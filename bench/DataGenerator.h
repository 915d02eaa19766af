#pragma once

#include <QDate>
#include <QString>

// A large database for the benchmark, made through the host's own schema: the demo data
// for the keys (companies, warehouses, movement types, products), then requisitions with
// their items and one box per item. The same seed and sizes give the same rows; dates
// count back from `today`, so the windows' default period always holds recent rows.
struct DatasetSize
{
    int requisitions = 100'000;
    int items = 1'000'000;
    // Items of the newest requisition of company 1, the one the detail action opens.
    int largeRequisitionItems = 1'000;
    int days = 730;

    static DatasetSize small() { return {10'000, 100'000, 1'000, 730}; }
    QString describe() const;
};

namespace DataGenerator {

constexpr quint64 defaultSeed = 20261215;

// The requisition the detail action opens: the newest one.
int largeRequisition(const DatasetSize &size);

// Creates the database in `folder` (which must not exist yet), drawing a progress bar on
// standard error.
void generate(const QString &folder, const DatasetSize &size, QDate today, quint64 seed = defaultSeed);

} // namespace DataGenerator
