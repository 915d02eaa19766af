#include "platform/db/OracleDate.h"

#include "platform/db/DayNumber.h"
#include "platform/db/OracleError.h"
#include "platform/db/SessionNls.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace OracleDate {
namespace {

const QStringList &supportedElements()
{
    static const QStringList elements = [] {
        QStringList names{"SYYYY", "YYYY",  "Y,YYY", "YYY", "YY",  "Y",    "RRRR", "RR", "IYYY", "IW",   "MONTH",
                          "MON",   "MM",    "RM",    "DAY", "DDD", "DD",   "DY",   "D",  "HH24", "HH12", "HH",
                          "MI",    "SSSSS", "SS",    "AM",  "PM",  "A.M.", "P.M.", "AD", "BC",   "A.D.", "B.C.",
                          "Q",     "WW",    "W",     "J",   "CC",  "SCC",  "FM",   "FX"};
        return names;
    }();
    return elements;
}

// Valid in Oracle's models, not carried out here.
const QStringList &unsupportedElements()
{
    static const QStringList elements{"YEAR", "SYEAR", "SPTH", "THSP", "SP", "TH", "FF", "TZH", "TZM", "TZR",
                                      "TZD",  "TS",    "DS",   "DL",   "EE", "E",  "X",  "IYY", "IY",  "I"};
    return elements;
}

struct ModelPart
{
    bool literal = false;
    QString element; // upper case
    QString written; // as the model writes it; a literal's text
};

bool isPunctuation(QChar c) { return QStringLiteral("-/,.;: ").contains(c); }

QList<ModelPart> tokenize(const QString &model)
{
    QList<ModelPart> parts;
    const QString upper = model.toUpper();
    for (qsizetype i = 0; i < model.size();) {
        if (model[i] == u'"') {
            const qsizetype end = model.indexOf(u'"', i + 1);
            if (end < 0)
                throw OracleError(QStringLiteral("ORA-01821: date format not recognized"));
            parts.append({true, {}, model.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        if (isPunctuation(model[i])) {
            parts.append({true, {}, model.mid(i, 1)});
            ++i;
            continue;
        }
        const auto longestAt = [&](const QStringList &names) {
            QString best;
            for (const QString &name : names)
                if (name.size() > best.size() && QStringView(upper).mid(i).startsWith(name))
                    best = name;
            return best;
        };
        const QString element = longestAt(supportedElements());
        const QString unsupported = longestAt(unsupportedElements());
        if (unsupported.size() > element.size())
            throw OracleError::unsupported(QStringLiteral("the date format element %1").arg(unsupported));
        if (element.isEmpty())
            throw OracleError(QStringLiteral("ORA-01821: date format not recognized"));
        parts.append({false, element, model.mid(i, element.size())});
        i += element.size();
    }
    return parts;
}

// A name printed in the case of its element: MONTH, Month or month.
QString inCaseOf(const QString &name, const QString &written)
{
    if (written.size() > 1 && written[0].isUpper() && written[1].isLower())
        return name.left(1).toUpper() + name.mid(1).toLower();
    return written[0].isLower() ? name.toLower() : name.toUpper();
}

qsizetype longest(const QStringList &names)
{
    qsizetype width = 0;
    for (const QString &name : names)
        width = std::max(width, name.size());
    return width;
}

QString romanMonth(int month)
{
    static const char *numerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    return QString::fromLatin1(numerals[month - 1]);
}

// Day of the week counted from the territory's first day: 0 for Sunday in Brazil.
int weekdayIndex(const QDate &date) { return (date.dayOfWeek() - SessionNls::firstDayOfWeek + 7) % 7; }

double julianDay(const QDate &date) { return double(date.toJulianDay()); }

[[noreturn]] void fail(const char *message) { throw OracleError(QString::fromUtf8(message)); }

bool isDateField(const QString &element)
{
    return !QStringList{"HH24", "HH12", "HH", "MI", "SS", "SSSSS", "AM", "PM", "A.M.", "P.M.", "FM", "FX"}.contains(
        element);
}

// Reads TO_DATE's input, one model element after the other.
class DateReader
{
public:
    explicit DateReader(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    void literal(const QString &expected)
    {
        if (QStringView(m_text).mid(m_pos).startsWith(expected, Qt::CaseInsensitive))
            m_pos += expected.size();
        else if (expected.size() == 1 && !atEnd() && !m_text[m_pos].isLetterOrNumber())
            ++m_pos; // any punctuation stands for the model's
    }

    bool number(int maxDigits, int &value, bool signAllowed = false)
    {
        skipBlanks();
        bool negative = false;
        if (signAllowed && !atEnd() && (m_text[m_pos] == u'-' || m_text[m_pos] == u'+'))
            negative = m_text[m_pos++] == u'-';
        const qsizetype start = m_pos;
        while (!atEnd() && m_pos - start < maxDigits && m_text[m_pos].isDigit())
            ++m_pos;
        if (m_pos == start)
            return false;
        m_lastDigits = int(m_pos - start);
        value = m_text.mid(start, m_pos - start).toInt() * (negative ? -1 : 1);
        return true;
    }

    int numberOrFail(int maxDigits, bool signAllowed = false)
    {
        int value = 0;
        if (!number(maxDigits, value, signAllowed))
            fail("ORA-01858: a non-numeric character was found where a numeric was expected");
        return value;
    }

    // Index of the longest name (or abbreviation) found here, or -1.
    int name(const QStringList &names, const QStringList &abbreviations)
    {
        skipBlanks();
        for (const QStringList *list : {&names, &abbreviations}) {
            for (int i = 0; i < list->size(); ++i) {
                if (QStringView(m_text).mid(m_pos).startsWith((*list)[i], Qt::CaseInsensitive)) {
                    m_pos += (*list)[i].size();
                    return i;
                }
            }
        }
        return -1;
    }

    int lastDigits() const { return m_lastDigits; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    int m_lastDigits = 0;
};

// A two-digit RR year: the century closest to the current year.
int rrYear(int twoDigits, int currentYear)
{
    const int century = currentYear / 100 * 100;
    const int current = currentYear % 100;
    if (twoDigits < 50)
        return current < 50 ? century + twoDigits : century + 100 + twoDigits;
    return current < 50 ? century - 100 + twoDigits : century + twoDigits;
}

// Oracle's dates run from the year -4713 to 9999, without a year 0: a date computed beyond
// them, or a number read as a date that stands for none, fails as in Oracle.
bool isOracleYear(int year) { return year != 0 && year >= -4713 && year <= 9999; }

[[noreturn]] void failYear() { fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"); }

const QDate &oracleDate(const QDate &date)
{
    if (!date.isValid() || !isOracleYear(date.year()))
        failYear();
    return date;
}

QDateTime momentOf(double dayNumber)
{
    const QDateTime moment = DayNumber::toDateTime(dayNumber);
    oracleDate(moment.date());
    return moment;
}

double dayNumberOf(const QDate &date, const QTime &time = QTime(0, 0))
{
    return DayNumber::fromDateTime(QDateTime(oracleDate(date), time));
}

QDate startOfWeek(const QDate &date) { return date.addDays(-weekdayIndex(date)); }

} // namespace

QString format(double dayNumber, const QString &model)
{
    const QDateTime moment = momentOf(dayNumber);
    const QDate date = moment.date();
    const QTime time = moment.time();
    bool fill = false;
    QString text;
    for (const ModelPart &part : tokenize(model)) {
        if (part.literal) {
            text += part.written;
            continue;
        }
        const QString &e = part.element;
        const auto number = [&](qint64 value, int width) {
            text += fill ? QString::number(value) : QString::number(value).rightJustified(width, u'0');
        };
        const auto name = [&](const QString &value, qsizetype width) {
            const QString cased = inCaseOf(value, part.written);
            text += fill ? cased : cased.leftJustified(width, u' ');
        };
        const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        if (e == QLatin1String("FM"))
            fill = !fill;
        else if (e == QLatin1String("FX"))
            continue;
        else if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR"))
            number(date.year(), 4);
        else if (e == QLatin1String("SYYYY"))
            text += (date.year() < 0 ? u'-' : u' ') + QString::number(std::abs(date.year())).rightJustified(4, u'0');
        else if (e == QLatin1String("Y,YYY"))
            text += QString::number(date.year() / 1000) + u','
                + QString::number(date.year() % 1000).rightJustified(3, u'0');
        else if (e == QLatin1String("YYY"))
            number(date.year() % 1000, 3);
        else if (e == QLatin1String("YY") || e == QLatin1String("RR"))
            number(date.year() % 100, 2);
        else if (e == QLatin1String("Y"))
            number(date.year() % 10, 1);
        else if (e == QLatin1String("IYYY")) {
            int isoYear = 0;
            date.weekNumber(&isoYear);
            number(isoYear, 4);
        } else if (e == QLatin1String("IW"))
            number(date.weekNumber(), 2);
        else if (e == QLatin1String("MM"))
            number(date.month(), 2);
        else if (e == QLatin1String("MONTH"))
            name(SessionNls::monthNames()[date.month() - 1], longest(SessionNls::monthNames()));
        else if (e == QLatin1String("MON"))
            name(SessionNls::monthAbbreviations()[date.month() - 1], 0);
        else if (e == QLatin1String("RM"))
            name(romanMonth(date.month()), 4);
        else if (e == QLatin1String("DAY"))
            name(SessionNls::dayNames()[weekdayIndex(date)], longest(SessionNls::dayNames()));
        else if (e == QLatin1String("DY"))
            name(SessionNls::dayAbbreviations()[weekdayIndex(date)], 0);
        else if (e == QLatin1String("DDD"))
            number(date.dayOfYear(), 3);
        else if (e == QLatin1String("DD"))
            number(date.day(), 2);
        else if (e == QLatin1String("D"))
            number(weekdayIndex(date) + 1, 1);
        else if (e == QLatin1String("HH24"))
            number(time.hour(), 2);
        else if (e == QLatin1String("HH") || e == QLatin1String("HH12"))
            number(hour12, 2);
        else if (e == QLatin1String("MI"))
            number(time.minute(), 2);
        else if (e == QLatin1String("SS"))
            number(time.second(), 2);
        else if (e == QLatin1String("SSSSS"))
            number(time.msecsSinceStartOfDay() / 1000, 5);
        else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            text += inCaseOf(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), part.written);
        else if (e == QLatin1String("A.M.") || e == QLatin1String("P.M."))
            text += inCaseOf(time.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), part.written);
        else if (e == QLatin1String("AD") || e == QLatin1String("BC"))
            text += inCaseOf(date.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC"), part.written);
        else if (e == QLatin1String("A.D.") || e == QLatin1String("B.C."))
            text += inCaseOf(date.year() > 0 ? QStringLiteral("A.D.") : QStringLiteral("B.C."), part.written);
        else if (e == QLatin1String("Q"))
            number((date.month() - 1) / 3 + 1, 1);
        else if (e == QLatin1String("WW"))
            number((date.dayOfYear() - 1) / 7 + 1, 2);
        else if (e == QLatin1String("W"))
            number((date.day() - 1) / 7 + 1, 1);
        else if (e == QLatin1String("J"))
            number(qint64(julianDay(date)), 7);
        else if (e == QLatin1String("CC") || e == QLatin1String("SCC"))
            number((date.year() + 99) / 100, 2);
    }
    return text;
}

double parse(const QString &text, const QString &model)
{
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int dayOfYear = 0;
    int hour = 0, minute = 0, second = 0;
    int meridian = 0; // 0 none, 1 AM, 2 PM
    bool twelveHour = false;
    DateReader reader(text);
    for (const ModelPart &part : tokenize(model)) {
        if (part.literal) {
            reader.literal(part.written);
            continue;
        }
        const QString &e = part.element;
        if (e == QLatin1String("FM") || e == QLatin1String("FX"))
            continue;
        if (reader.atEnd()) {
            if (isDateField(e))
                fail("ORA-01840: input value not long enough for date format");
            continue;
        }
        if (e == QLatin1String("YYYY") || e == QLatin1String("SYYYY") || e == QLatin1String("YY")
            || e == QLatin1String("YYY") || e == QLatin1String("Y")) {
            year = reader.numberOrFail(4, e == QLatin1String("SYYYY"));
            const int digits = reader.lastDigits();
            if (e != QLatin1String("YYYY") && e != QLatin1String("SYYYY") && digits < 4) {
                const int scale = digits == 1 ? 10 : digits == 2 ? 100 : 1000;
                year = today.year() / scale * scale + year;
            }
        } else if (e == QLatin1String("RR") || e == QLatin1String("RRRR")) {
            year = reader.numberOrFail(4);
            if (reader.lastDigits() <= 2)
                year = rrYear(year, today.year());
        } else if (e == QLatin1String("MM") || e == QLatin1String("MON") || e == QLatin1String("MONTH")) {
            if (!reader.number(2, month)) {
                const int found = reader.name(SessionNls::monthNames(), SessionNls::monthAbbreviations());
                if (found < 0)
                    fail("ORA-01843: not a valid month");
                month = found + 1;
            }
        } else if (e == QLatin1String("RM")) {
            QStringList numerals;
            for (int m = 12; m >= 1; --m)
                numerals.append(romanMonth(m)); // longest first: VIII before V
            const int found = reader.name(numerals, {});
            if (found < 0)
                fail("ORA-01843: not a valid month");
            month = 12 - found;
        } else if (e == QLatin1String("DD")) {
            day = reader.numberOrFail(2);
        } else if (e == QLatin1String("DDD")) {
            dayOfYear = reader.numberOrFail(3);
        } else if (e == QLatin1String("DAY") || e == QLatin1String("DY")) {
            if (reader.name(SessionNls::dayNames(), SessionNls::dayAbbreviations()) < 0)
                fail("ORA-01846: not a valid day of the week");
        } else if (e == QLatin1String("D")) {
            if (const int weekday = reader.numberOrFail(1); weekday < 1 || weekday > 7)
                fail("ORA-01846: not a valid day of the week");
        } else if (e == QLatin1String("HH24")) {
            hour = reader.numberOrFail(2);
            if (hour > 23)
                fail("ORA-01850: hour must be between 0 and 23");
        } else if (e == QLatin1String("HH") || e == QLatin1String("HH12")) {
            hour = reader.numberOrFail(2);
            twelveHour = true;
            if (hour < 1 || hour > 12)
                fail("ORA-01849: hour must be between 1 and 12");
        } else if (e == QLatin1String("MI")) {
            minute = reader.numberOrFail(2);
            if (minute > 59)
                fail("ORA-01851: minutes must be between 0 and 59");
        } else if (e == QLatin1String("SS")) {
            second = reader.numberOrFail(2);
            if (second > 59)
                fail("ORA-01852: seconds must be between 0 and 59");
        } else if (e == QLatin1String("SSSSS")) {
            const int seconds = reader.numberOrFail(5);
            if (seconds > 86399)
                fail("ORA-01853: seconds in day must be between 0 and 86399");
            hour = seconds / 3600;
            minute = seconds / 60 % 60;
            second = seconds % 60;
        } else if (e == QLatin1String("AM") || e == QLatin1String("PM") || e == QLatin1String("A.M.")
                   || e == QLatin1String("P.M.")) {
            const int found = reader.name({QStringLiteral("A.M."), QStringLiteral("P.M.")},
                                          {QStringLiteral("AM"), QStringLiteral("PM")});
            if (found < 0)
                fail("ORA-01855: AM/A.M. or PM/P.M. required");
            meridian = found + 1;
        } else if (e == QLatin1String("J")) {
            const QDate julian = QDate::fromJulianDay(reader.numberOrFail(7));
            year = julian.year();
            month = julian.month();
            day = julian.day();
        } else {
            fail("ORA-01820: format code cannot appear in date input format");
        }
    }
    reader.skipBlanks();
    if (!reader.atEnd())
        fail("ORA-01830: date format picture ends before converting entire input string");
    if (!isOracleYear(year))
        failYear();
    if (month < 1 || month > 12)
        fail("ORA-01843: not a valid month");
    if (twelveHour || meridian)
        hour = hour % 12 + (meridian == 2 ? 12 : 0);
    QDate date(year, month, 1);
    if (dayOfYear > 0) {
        if (dayOfYear > QDate(year, 1, 1).daysInYear())
            fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else {
        if (day < 1 || day > date.daysInMonth())
            fail("ORA-01847: day of month must be between 1 and last day of month");
        date = QDate(year, month, day);
    }
    return dayNumberOf(date, QTime(hour, minute, second));
}

double truncate(double dayNumber, const QString &unit)
{
    const QDateTime moment = momentOf(dayNumber);
    const QDate date = moment.date();
    const QString u = unit.trimmed().toUpper();
    const auto is = [&u](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&u](const char *n) { return u == QLatin1String(n); });
    };
    if (is({"SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"}))
        return dayNumberOf(QDate(date.year(), 1, 1));
    if (is({"CC", "SCC"}))
        return dayNumberOf(QDate((date.year() - 1) / 100 * 100 + 1, 1, 1));
    if (is({"Q"}))
        return dayNumberOf(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    if (is({"MONTH", "MON", "MM", "RM"}))
        return dayNumberOf(QDate(date.year(), date.month(), 1));
    if (is({"WW"}))
        return dayNumberOf(QDate(date.year(), 1, 1).addDays((date.dayOfYear() - 1) / 7 * 7));
    if (is({"IW"}))
        return dayNumberOf(date.addDays(1 - date.dayOfWeek()));
    if (is({"W"}))
        return dayNumberOf(QDate(date.year(), date.month(), (date.day() - 1) / 7 * 7 + 1));
    if (is({"DDD", "DD", "J"}))
        return dayNumberOf(date);
    if (is({"DAY", "DY", "D"}))
        return dayNumberOf(startOfWeek(date));
    if (is({"HH", "HH12", "HH24"}))
        return dayNumberOf(date, QTime(moment.time().hour(), 0));
    if (is({"MI"}))
        return dayNumberOf(date, QTime(moment.time().hour(), moment.time().minute()));
    if (is({"IYYY", "IYY", "IY", "I"}))
        throw OracleError::unsupported(QStringLiteral("the date unit %1").arg(u));
    fail("ORA-01899: bad precision specifier");
}

double round(double dayNumber, const QString &unit)
{
    const QDateTime moment = momentOf(dayNumber);
    const QDate date = moment.date();
    const QTime time = moment.time();
    const QString u = unit.trimmed().toUpper();
    const double start = truncate(dayNumber, u);
    const auto is = [&u](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&u](const char *n) { return u == QLatin1String(n); });
    };
    if (is({"SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"}))
        return date.month() >= 7 ? dayNumberOf(QDate(date.year() + 1, 1, 1)) : start;
    if (is({"CC", "SCC"}))
        return (date.year() - 1) % 100 >= 50 ? dayNumberOf(QDate((date.year() - 1) / 100 * 100 + 101, 1, 1)) : start;
    if (is({"Q"})) {
        const int inQuarter = (date.month() - 1) % 3;
        const bool up = inQuarter == 2 || (inQuarter == 1 && date.day() >= 16);
        return up ? addMonths(start, 3) : start;
    }
    if (is({"MONTH", "MON", "MM", "RM"}))
        return date.day() >= 16 ? addMonths(start, 1) : start;
    if (is({"DDD", "DD", "J"}))
        return time.hour() >= 12 ? start + 1 : start;
    if (is({"HH", "HH12", "HH24"}))
        return time.minute() >= 30 ? start + 1.0 / 24 : start;
    if (is({"MI"}))
        return time.second() >= 30 ? start + 1.0 / 1440 : start;
    // Weeks: the nearer of the week's start and the next one.
    return truncate(dayNumber + 3.5, u);
}

double addMonths(double dayNumber, int months)
{
    const QDateTime moment = momentOf(dayNumber);
    const QDate date = moment.date();
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(months);
    const bool lastOfMonth = date.day() == date.daysInMonth();
    const int day = lastOfMonth ? first.daysInMonth() : std::min(date.day(), first.daysInMonth());
    return dayNumberOf(QDate(first.year(), first.month(), day), moment.time());
}

double lastDay(double dayNumber)
{
    const QDateTime moment = momentOf(dayNumber);
    const QDate date = moment.date();
    return dayNumberOf(QDate(date.year(), date.month(), date.daysInMonth()), moment.time());
}

double monthsBetween(double later, double earlier)
{
    const QDateTime a = momentOf(later);
    const QDateTime b = momentOf(earlier);
    const double months = (a.date().year() - b.date().year()) * 12 + (a.date().month() - b.date().month());
    const bool bothLast = a.date().day() == a.date().daysInMonth() && b.date().day() == b.date().daysInMonth();
    if (a.date().day() == b.date().day() || bothLast)
        return months;
    const double seconds = (a.date().day() - b.date().day()) * 86400.0
        + (a.time().msecsSinceStartOfDay() - b.time().msecsSinceStartOfDay()) / 1000.0;
    return months + seconds / (31 * 86400.0);
}

double nextDay(double dayNumber, const QString &dayName)
{
    const QDateTime moment = momentOf(dayNumber);
    const QString wanted = dayName.trimmed();
    for (int i = 0; i < 7; ++i) {
        if (wanted.compare(SessionNls::dayNames()[i], Qt::CaseInsensitive) == 0
            || wanted.compare(SessionNls::dayAbbreviations()[i], Qt::CaseInsensitive) == 0) {
            const int ahead = (i - weekdayIndex(moment.date()) + 6) % 7 + 1;
            return dayNumberOf(moment.date().addDays(ahead), moment.time());
        }
    }
    fail("ORA-01846: not a valid day of the week");
}

} // namespace OracleDate
