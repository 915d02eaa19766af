#pragma once

#include <QString>

// Number display formats of the plant's screens and reports, with Brazilian separators:
// "#,0.00;(#,0.00)" shows -1234.5 as "(1.234,50)"; "Total:,0" shows 3 as "Total:3".
// Sections are positive;negative;zero. `0` is a required digit, `#` an optional one, `,`
// anywhere asks for thousands groups, `.` marks the decimals; other text is printed as is
// (text in quotes too).
namespace DisplayFormat {

QString formatNumber(double value, const QString &format);

} // namespace DisplayFormat
