#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The stock's facts that every store must keep, checked on a host database: a requisition
// item and the box it takes are written in two schemas, the item's lot and the box's mark.
//
//   const QStringList broken = StockCheck::violations(db);
//   for (const QString &line : broken) print(line);
//
// Administrators run it (`kelta-host check-db`) after a crash; the tests after every fault.
namespace StockCheck {

// One line per fact that does not hold; empty when all do. On the embedded engine the
// engine's own integrity check of every file is part of it.
QStringList violations(const QSqlDatabase &db);

} // namespace StockCheck
