#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// A large database for the benchmark, made through the host's own schema: the demo data
// for the keys (companies, warehouses, movement types, products, the user's batch right),
// then requisitions with their items and one box per item, and the free boxes the pallet
// and batch actions requisition. The same seed and sizes give the same rows; dates count
// back from `today`, so the windows' default period always holds recent rows.
struct DatasetSize
{
    int requisitions = 100'000;
    int items = 1'000'000;
    // Items of the newest requisition of company 1, the one the detail action opens.
    int largeRequisitionItems = 1'000;
    int days = 730;
    // Free boxes on the pallet the pallet action reads, and free boxes of the product the
    // batch action lists, both in the newest requisition's warehouse.
    int palletBoxes = 50;
    int batchBoxes = 500;
    // Leftover boxes the scan action reads, one label each, into the leftover requisition
    // (which holds as many items as the newest one).
    int scanBoxes = 20;

    static DatasetSize small() { return {10'000, 100'000, 1'000, 730, 50, 500, 20}; }
    QString describe() const;
};

namespace DataGenerator {

constexpr quint64 defaultSeed = 20261215;

// The requisition the detail action opens: the newest one, open, in company 1's warehouse 2.
int largeRequisition(const DatasetSize &size);

// The requisition the scan action reads labels into: a production leftover of the demo's
// order, open, dated today, after the newest requisition.
int scanRequisition(const DatasetSize &size);
// The labels of the leftover boxes the scan action reads, as a reader sends them.
QStringList scanLabels(const DatasetSize &size);
// The label of the box numbered `boxNumber` (10 digits), as a reader sends it: 30 characters,
// the box number at 5-14.
QString scanLabel(qint64 boxNumber);

// What the pallet and batch actions work on: the newest requisition's warehouse (company
// 1), the pallet of free boxes, the product code of the batch's free boxes, and a cost
// object of the demo data the clerk may charge.
constexpr int benchWarehouse = 2;
constexpr int benchPallet = 900'001;
constexpr int batchProductCode = 2005;
constexpr int costObject = 110;
// The batch's product (the demo's product of that code).
constexpr qint64 batchProduct = 15;
// The demo's production order with leftovers, the product of its leftovers (and that
// product's code), and the lot parameter of leftover weighings.
constexpr qint64 leftoverOrder = 1001;
constexpr qint64 leftoverProduct = 14;
constexpr int leftoverProductCode = 2004;
constexpr qint64 leftoverLotParameter = 2;
// Every free box the generator writes has this id or a higher one.
constexpr qint64 firstFreeBox = 30'000'001;
// The last item the generator writes: every item a run stores comes after it, so that the
// run can give back the boxes it requisitioned (the batch's listing takes a free box of the
// demo data too).
qint64 lastGeneratedItem(const DatasetSize &size);

// Creates the database in `folder` (which must not exist yet), drawing a progress bar on
// standard error.
void generate(const QString &folder, const DatasetSize &size, QDate today, quint64 seed = defaultSeed);

} // namespace DataGenerator
