#pragma once

#include <QDateTime>

// Dates travel through the embedded engine as day numbers counted from 1899-12-30: the whole
// part is the date, the fraction the time of day. Adding n to a date adds n days and
// truncating gives midnight, exactly as Oracle's DATE arithmetic behaves.
namespace DayNumber {

inline const QDate &epoch()
{
    static const QDate e(1899, 12, 30);
    return e;
}

inline double fromDateTime(const QDateTime &value)
{
    const double days = epoch().daysTo(value.date());
    const double ms = value.time().msecsSinceStartOfDay();
    return days + ms / 86400000.0;
}

inline double fromDate(const QDate &value) { return epoch().daysTo(value); }

// The local date and time of a day number, to the millisecond; an invalid QDateTime for a
// number no date stands for.
QDateTime toDateTime(double dayNumber);

} // namespace DayNumber
