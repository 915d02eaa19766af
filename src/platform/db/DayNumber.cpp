#include "platform/db/DayNumber.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace DayNumber {
namespace {

QDateTime convert(double dayNumber)
{
    const double whole = std::floor(dayNumber);
    // A number no count of days can be (not a number, or beyond any calendar) is no date.
    if (!(whole >= double(std::numeric_limits<qint64>::min()) && whole < double(std::numeric_limits<qint64>::max())))
        return {};
    // Round to the millisecond so that values written from a QDateTime read back equal.
    qint64 ms = qRound64((dayNumber - whole) * 86400000.0);
    QDate date = epoch().addDays(qint64(whole));
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace

QDateTime toDateTime(double dayNumber)
{
    // A local QDateTime asks the C library for the zone's offset when it is built, and the
    // library checks the zone file on disk each time. The rows of a grid repeat a few dates
    // over and over, so recent conversions are kept.
    struct Converted
    {
        double dayNumber = std::numeric_limits<double>::quiet_NaN();
        QDateTime value;
    };
    thread_local std::array<Converted, 64> recent;
    Converted &slot = recent[std::hash<double>{}(dayNumber) % recent.size()];
    if (slot.dayNumber != dayNumber)
        slot = {dayNumber, convert(dayNumber)};
    return slot.value;
}

} // namespace DayNumber
