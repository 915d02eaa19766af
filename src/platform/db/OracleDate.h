#pragma once

#include <QString>

// Oracle's DATE functions and datetime format models over day numbers (see DayNumber.h),
// with the session's date language and territory (SessionNls.h). Every function throws
// OracleError with Oracle's message for what Oracle refuses, and names the element or unit
// the embedded engine does not support.
namespace OracleDate {

// TO_CHAR(date, model); model elements ignore case, a name element's case sets the result's.
QString format(double dayNumber, const QString &model);
// TO_DATE(text, model): numbers may be shorter than their element, any punctuation matches
// the model's, time elements at the end may be left out.
double parse(const QString &text, const QString &model);

// TRUNC(date, unit) and ROUND(date, unit).
double truncate(double dayNumber, const QString &unit);
double round(double dayNumber, const QString &unit);

double addMonths(double dayNumber, int months);
double lastDay(double dayNumber);
double monthsBetween(double later, double earlier);
double nextDay(double dayNumber, const QString &dayName);

} // namespace OracleDate
