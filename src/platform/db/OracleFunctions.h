#pragma once

#include <QSet>
#include <QString>

struct sqlite3;

// Oracle's built-in functions and pseudo-columns as functions of the embedded engine, with
// Oracle's meaning: no empty strings (they are NULL), NULL-equal matching in DECODE, dates as
// day numbers, decimal rounding, the session's national settings (SessionNls.h) in every
// conversion between numbers, dates and text. What Oracle refuses, and what the engine does
// not support, fails with an error naming it.
namespace OracleFunctions {

// `sessionUser` is what USER returns on this connection (the engine has no login).
void registerOn(sqlite3 *engine, const QString &sessionUser);

// Whether registerOn has run on this connection (a connection adopted from the host).
bool areRegisteredOn(sqlite3 *engine);
// The names of every function the engine has.
QSet<QString> names(sqlite3 *engine);

} // namespace OracleFunctions
