#pragma once

#include <QString>

struct sqlite3;

// Oracle's built-in functions and pseudo-columns as functions of the embedded engine, with
// Oracle's meaning: no empty strings (they are NULL), NULL-equal matching in DECODE, dates as
// day numbers, Brazilian decimal and group characters in number formats.
namespace OracleFunctions {

// `sessionUser` is what USER returns on this connection (the engine has no login).
void registerOn(sqlite3 *engine, const QString &sessionUser);

bool exists(sqlite3 *engine, const QString &functionName);

// Oracle's TO_CHAR for a number and a format model such as '09', '999G990D00' or 'FM990'.
QString formatNumber(double value, const QString &model);
// Oracle's TO_CHAR and TO_DATE for a day number and a model such as 'DD/MM/YYYY HH24:MI:SS'.
QString formatDate(double dayNumber, const QString &model);
bool parseDate(const QString &text, const QString &model, double &dayNumber);

} // namespace OracleFunctions
