#pragma once

#include <QString>
#include <QStringList>

// The boxes the load run's terminals compete for, written on the server for the run and
// removed after it, so that the timed actions never see them. Two pools, each wanted by two
// kinds of store at once:
//
//   leftovers  boxes weighed as leftovers of the demo's order: their labels are scanned in
//              turn, and batches of their product list every other one (those in one chamber)
//   pallets    pallets of one product, read one after the other, and batches of that product
//              list their boxes
//
// Terminals of a kind take the boxes in the same order (labels and pallets in turn, batches
// the lowest numbers listed), so they want the same box at about the same moment. A batch
// takes five boxes in the time a scan takes one: listing only every other leftover, the
// batches leave the scanning terminals boxes to win. Box numbers are below the generated ones
// and above the demo's, so that a batch ticks the pools' boxes before the timed actions' free
// boxes.
struct LoadPools
{
    int leftoverBoxes = 0;
    int pallets = 0;
    int palletBoxes = 5;
    // The boxes were produced this many days ago: before every requisition a run stores into,
    // which may not take a box produced after its own date.
    static constexpr int producedDaysAgo = 40;
    // The chamber of every other leftover box, where batches of leftovers list them.
    static constexpr int batchedChamber = 2;

    // Pools that terminals storing for `seconds` do not run out of on this kind of machine.
    static LoadPools forSeconds(int seconds);

    // The labels of the leftover boxes, and the pallets' numbers, in the order of their boxes'
    // numbers.
    QStringList labels() const;
    QStringList palletNumbers() const;
    // The statements that write the pools (the boxes free).
    QStringList create() const;
    // The statements that remove them; the items that took them must be gone first.
    static QStringList remove();
    // The statement that counts each pool's boxes still free: columns leftovers, leftovers
    // in the batched chamber, pallets' boxes.
    static QString freeBoxes();
};
