#pragma once

#include <QDateTime>

#include <cmath>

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

inline QDateTime toDateTime(double dayNumber)
{
    const double whole = std::floor(dayNumber);
    // Round to the millisecond so that values written from a QDateTime read back equal.
    qint64 ms = qRound64((dayNumber - whole) * 86400000.0);
    QDate date = epoch().addDays(qint64(whole));
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace DayNumber
