#pragma once

#include <QString>

// Oracle's NUMBER is decimal. The embedded engine stores binary doubles, so every function
// whose result shows the difference (rounding, truncation, formatting, text) works on the
// value's decimal text: a double's 15 significant digits, which is what a value written as a
// decimal literal or computed from such values stands for. Decimal text here is plain:
// an optional '-', digits, an optional '.' and digits, no exponent, no needless zeros.
namespace OracleNumber {

QString decimalText(double value);
QString decimalText(qint64 value);
double toDouble(const QString &decimal);
bool isZero(const QString &decimal);

// ROUND (half away from zero) and TRUNC to `places` decimals; negative places round to tens,
// hundreds, ...
QString rounded(const QString &decimal, int places);
QString truncated(const QString &decimal, int places);

// The text Oracle gives a number without a model (TO_CHAR(n), n || '', LENGTH(n)): as few
// characters as possible, the session's decimal mark, no zero before it (",5").
QString toText(const QString &decimal);
// TO_CHAR(n, model). Throws OracleError for an invalid model or an unsupported element.
QString format(const QString &decimal, const QString &model);
// TO_NUMBER(text) and TO_NUMBER(text, model) as decimal text; throws ORA-01722.
QString parse(const QString &text);
QString parse(const QString &text, const QString &model);

} // namespace OracleNumber
