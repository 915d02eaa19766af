#include "OracleFunctions.h"

#include "DayNumber.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace OracleFunctions {
namespace {

constexpr auto defaultDateModel = "DD/MM/YYYY";

bool isNull(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return true;
    return sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) == 0;
}

bool isNumeric(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString text(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

// Text results follow Oracle: an empty result is NULL.
void resultText(sqlite3_context *context, const QString &result)
{
    if (result.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = result.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *context, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

bool toNumber(sqlite3_value *value, double &number)
{
    if (isNumeric(value)) {
        number = sqlite3_value_double(value);
        return true;
    }
    bool ok = false;
    number = text(value).trimmed().replace(u',', u'.').toDouble(&ok);
    return ok;
}

// DECODE's comparison: NULL matches NULL; numbers compare as numbers.
bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (isNumeric(a) || isNumeric(b)) {
        double x = 0, y = 0;
        return toNumber(a, x) && toNumber(b, y) && x == y;
    }
    return text(a) == text(b);
}

void nvl(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_value(context, isNull(argv[0]) ? argv[1] : argv[0]);
}

void decode(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(context, QStringLiteral("ORA-00938: not enough arguments for function"));
        return;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        if (sameValue(argv[0], argv[i])) {
            sqlite3_result_value(context, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(context, argv[argc - 1]);
    else
        sqlite3_result_null(context);
}

void resultNumber(sqlite3_context *context, double number)
{
    if (number == std::floor(number) && std::fabs(number) < 9.0e15)
        sqlite3_result_int64(context, sqlite3_int64(number));
    else
        sqlite3_result_double(context, number);
}

QDateTime dateOf(double dayNumber) { return DayNumber::toDateTime(dayNumber); }

// TRUNC(number [, decimals]) or TRUNC(date, 'MM' | 'YYYY' | 'DD').
void trunc(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    double value = 0;
    if (isNull(argv[0]) || !toNumber(argv[0], value)) {
        sqlite3_result_null(context);
        return;
    }
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const QString unit = text(argv[1]).toUpper();
        const QDate date = dateOf(value).date();
        if (unit == QLatin1String("MM") || unit == QLatin1String("MONTH") || unit == QLatin1String("MON"))
            resultNumber(context, DayNumber::fromDate(QDate(date.year(), date.month(), 1)));
        else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR") || unit == QLatin1String("YY"))
            resultNumber(context, DayNumber::fromDate(QDate(date.year(), 1, 1)));
        else
            resultNumber(context, std::floor(value));
        return;
    }
    // With day numbers, truncating a date to the day is the numeric truncation.
    const double scale = std::pow(10.0, argc > 1 ? sqlite3_value_int(argv[1]) : 0);
    resultNumber(context, std::trunc(value * scale) / scale);
}

bool looksLikeDateModel(const QString &model)
{
    static const QRegularExpression dateWords(QStringLiteral("DD|MM|YY|HH|MI|SS|MON|DAY"),
                                              QRegularExpression::CaseInsensitiveOption);
    return dateWords.match(model).hasMatch();
}

QString canonicalNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

void toChar(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QString model = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : QString();
    double value = 0;
    if (!toNumber(argv[0], value)) {
        resultText(context, text(argv[0]));
        return;
    }
    if (model.isEmpty())
        resultText(context, canonicalNumber(value));
    else if (looksLikeDateModel(model))
        resultText(context, formatDate(value, model));
    else
        resultText(context, formatNumber(value, model));
}

void toDate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QString model = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : QString::fromLatin1(defaultDateModel);
    double dayNumber = 0;
    if (!parseDate(text(argv[0]).trimmed(), model, dayNumber)) {
        resultError(context, QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
        return;
    }
    resultNumber(context, dayNumber);
}

void toNumberFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    double number = 0;
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else if (toNumber(argv[0], number))
        resultNumber(context, number);
    else
        resultError(context, QStringLiteral("ORA-01722: invalid number"));
}

void pad(sqlite3_context *context, int argc, sqlite3_value **argv, bool right)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const QString value = isNumeric(argv[0]) ? canonicalNumber(sqlite3_value_double(argv[0])) : text(argv[0]);
    const int width = sqlite3_value_int(argv[1]);
    const QString filler = argc > 2 ? text(argv[2]) : QStringLiteral(" ");
    if (width <= 0 || filler.isEmpty()) {
        sqlite3_result_null(context);
        return;
    }
    if (value.size() >= width) {
        resultText(context, value.left(width));
        return;
    }
    QString padding;
    while (padding.size() < width - value.size())
        padding += filler;
    padding.truncate(width - value.size());
    resultText(context, right ? value + padding : padding + value);
}

void rpad(sqlite3_context *context, int argc, sqlite3_value **argv) { pad(context, argc, argv, true); }
void lpad(sqlite3_context *context, int argc, sqlite3_value **argv) { pad(context, argc, argv, false); }

// LEAST and GREATEST: NULL when any argument is NULL.
void extreme(sqlite3_context *context, int argc, sqlite3_value **argv, bool greatest)
{
    int chosen = 0;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(context);
            return;
        }
        double a = 0, b = 0;
        const bool numeric = toNumber(argv[i], a) && toNumber(argv[chosen], b);
        const int order = numeric ? (a < b ? -1 : a > b ? 1 : 0) : text(argv[i]).compare(text(argv[chosen]));
        if ((greatest && order > 0) || (!greatest && order < 0))
            chosen = i;
    }
    sqlite3_result_value(context, argv[chosen]);
}

void least(sqlite3_context *context, int argc, sqlite3_value **argv) { extreme(context, argc, argv, false); }
void greatest(sqlite3_context *context, int argc, sqlite3_value **argv) { extreme(context, argc, argv, true); }

template <QString (*transform)(const QString &)>
void textFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        resultText(context, transform(text(argv[0])));
}

QString upper(const QString &s) { return s.toUpper(); }
QString lower(const QString &s) { return s.toLower(); }
QString trim(const QString &s) { return s.trimmed(); }
QString leftTrim(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}
QString rightTrim(const QString &s)
{
    qsizetype i = s.size();
    while (i > 0 && s[i - 1] == u' ')
        --i;
    return s.left(i);
}

// SUBSTR(text, position [, length]): position 0 counts as 1, a negative one from the end.
void substr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(context);
        return;
    }
    const QString value = isNumeric(argv[0]) ? canonicalNumber(sqlite3_value_double(argv[0])) : text(argv[0]);
    qsizetype start = sqlite3_value_int(argv[1]);
    start = start > 0 ? start - 1 : start == 0 ? 0 : value.size() + start;
    if (start < 0 || start >= value.size()) {
        sqlite3_result_null(context);
        return;
    }
    const qsizetype length = argc > 2 ? sqlite3_value_int(argv[2]) : value.size();
    resultText(context, length > 0 ? value.mid(start, length) : QString());
}

struct Session
{
    QString user;
};

// Oracle's DATE holds whole seconds.
void sysdate(sqlite3_context *context, int, sqlite3_value **)
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(context, DayNumber::fromDateTime(now));
}

void user(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, static_cast<Session *>(sqlite3_user_data(context))->user);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

// Sequences live as rows of each schema's `sequence_state` table.
void nextval(sqlite3_context *context, int, sqlite3_value **argv)
{
    const QStringList parts = text(argv[0]).toLower().split(u'.');
    const QString schema = parts.size() > 1 ? parts.first() : QStringLiteral("main");
    const QString sequence = parts.last();
    if (!isIdentifier(schema) || !isIdentifier(sequence)) {
        resultError(context, QStringLiteral("ORA-02289: sequence does not exist"));
        return;
    }
    sqlite3 *engine = sqlite3_context_db_handle(context);
    const QByteArray sql = QStringLiteral("UPDATE %1.sequence_state SET last_value = last_value + increment_by "
                                          "WHERE sequence_name = ?1 RETURNING last_value")
                               .arg(schema).toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(engine, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        resultError(context, QStringLiteral("ORA-02289: sequence does not exist"));
        return;
    }
    const QByteArray name = sequence.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW)
        sqlite3_result_int64(context, sqlite3_column_int64(statement, 0));
    else if (step == SQLITE_DONE)
        resultError(context, QStringLiteral("ORA-02289: sequence does not exist"));
    else
        resultError(context, QString::fromUtf8(sqlite3_errmsg(engine)));
    sqlite3_finalize(statement);
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

void define(sqlite3 *engine, const char *name, int arguments, Function function, bool deterministic = true,
            void *userData = nullptr, void (*destroy)(void *) = nullptr)
{
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(engine, name, arguments, flags, userData, function, nullptr, nullptr, destroy);
}

struct NumberModel
{
    bool fillMode = false;
    QString integerPart;
    QString decimalPart;
    bool hasDecimalMark = false;
};

NumberModel parseNumberModel(QString model)
{
    NumberModel parsed;
    if (model.startsWith(QLatin1String("FM"), Qt::CaseInsensitive)) {
        parsed.fillMode = true;
        model = model.mid(2);
    }
    qsizetype mark = model.indexOf(u'.');
    if (mark < 0)
        mark = model.indexOf(u'D', 0, Qt::CaseInsensitive);
    parsed.hasDecimalMark = mark >= 0;
    parsed.integerPart = mark >= 0 ? model.left(mark) : model;
    parsed.decimalPart = mark >= 0 ? model.mid(mark + 1) : QString();
    return parsed;
}

bool isDigitPosition(QChar c) { return c == u'9' || c == u'0'; }

} // namespace

QString formatNumber(double value, const QString &model)
{
    const NumberModel parsed = parseNumberModel(model);
    const int decimals = int(std::count_if(parsed.decimalPart.begin(), parsed.decimalPart.end(), isDigitPosition));
    const int positions = int(std::count_if(parsed.integerPart.begin(), parsed.integerPart.end(), isDigitPosition));
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString integerDigits = digits.section(u'.', 0, 0);
    const QString fractionDigits = digits.section(u'.', 1, 1);
    if (integerDigits == QLatin1String("0") && !parsed.integerPart.contains(u'0') && (decimals > 0 || value == 0)
        && positions > 0 && decimals > 0)
        integerDigits.clear();
    const int width = int(model.size()) + 1 - (parsed.fillMode ? 2 : 0);
    if (integerDigits.size() > positions)
        return QString(width, u'#');

    const qsizetype firstZero = parsed.integerPart.indexOf(u'0');
    QString integerText;
    qsizetype nextDigit = integerDigits.size() - 1;
    bool printedLeft = false;
    for (qsizetype i = parsed.integerPart.size() - 1; i >= 0; --i) {
        const QChar c = parsed.integerPart[i];
        const bool forced = firstZero >= 0 && i >= firstZero;
        if (isDigitPosition(c)) {
            if (nextDigit >= 0)
                integerText.prepend(integerDigits[nextDigit--]);
            else
                integerText.prepend(forced ? u'0' : u' ');
        } else if (c == u',' || c.toUpper() == u'G') {
            printedLeft = nextDigit >= 0 || (firstZero >= 0 && i > firstZero);
            integerText.prepend(printedLeft ? (c == u',' ? u',' : u'.') : u' ');
        } else {
            integerText.prepend(c);
        }
    }
    QString result = integerText;
    if (parsed.hasDecimalMark) {
        const QChar mark = model.contains(u'.') ? u'.' : u',';
        QString fraction = fractionDigits;
        if (parsed.fillMode)
            while (fraction.endsWith(u'0') && fraction.size() > parsed.decimalPart.lastIndexOf(u'0') + 1)
                fraction.chop(1);
        result += mark + fraction;
    }
    const qsizetype firstPrinted = std::max<qsizetype>(0, result.indexOf(QRegularExpression(QStringLiteral("\\S"))));
    result.insert(firstPrinted, value < 0 ? u'-' : u' ');
    return parsed.fillMode ? result.trimmed() : result;
}

QString formatDate(double dayNumber, const QString &model)
{
    const QDateTime moment = DayNumber::toDateTime(dayNumber);
    static const QRegularExpression parts(QStringLiteral("YYYY|YY|MM|DD|HH24|HH12|HH|MI|SS"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    auto it = parts.globalMatch(model);
    while (it.hasNext()) {
        const auto match = it.next();
        result += model.mid(last, match.capturedStart() - last);
        const QString part = match.captured().toUpper();
        if (part == QLatin1String("YYYY"))
            result += moment.toString(QStringLiteral("yyyy"));
        else if (part == QLatin1String("YY"))
            result += moment.toString(QStringLiteral("yy"));
        else if (part == QLatin1String("MM"))
            result += moment.toString(QStringLiteral("MM"));
        else if (part == QLatin1String("DD"))
            result += moment.toString(QStringLiteral("dd"));
        else if (part == QLatin1String("HH24"))
            result += moment.toString(QStringLiteral("HH"));
        else if (part == QLatin1String("MI"))
            result += moment.toString(QStringLiteral("mm"));
        else if (part == QLatin1String("SS"))
            result += moment.toString(QStringLiteral("ss"));
        else
            result += QString::number(moment.time().hour() % 12 == 0 ? 12 : moment.time().hour() % 12)
                          .rightJustified(2, u'0');
        last = match.capturedEnd();
    }
    return result + model.mid(last);
}

bool parseDate(const QString &text, const QString &model, double &dayNumber)
{
    // Model elements ignore case: 'mm' is the month, as 'MM' is, never the minutes.
    QString qtFormat = model.toUpper();
    qtFormat.replace(QLatin1String("HH24"), QLatin1String("HH"), Qt::CaseInsensitive)
        .replace(QLatin1String("MI"), QLatin1String("mm"), Qt::CaseInsensitive)
        .replace(QLatin1String("SS"), QLatin1String("ss"), Qt::CaseInsensitive)
        .replace(QLatin1String("YYYY"), QLatin1String("yyyy"), Qt::CaseInsensitive)
        .replace(QLatin1String("DD"), QLatin1String("dd"), Qt::CaseInsensitive);
    QDateTime moment = QDateTime::fromString(text, qtFormat);
    if (!moment.isValid()) {
        // Oracle accepts a date without its time part where the model has one.
        const QString dateOnly = qtFormat.section(u' ', 0, 0);
        moment = QDateTime(QDate::fromString(text, dateOnly), QTime(0, 0));
    }
    if (!moment.isValid())
        return false;
    dayNumber = DayNumber::fromDateTime(moment);
    return true;
}

void registerOn(sqlite3 *engine, const QString &sessionUser)
{
    define(engine, "nvl", 2, nvl);
    define(engine, "decode", -1, decode);
    define(engine, "trunc", 1, trunc);
    define(engine, "trunc", 2, trunc);
    define(engine, "to_char", 1, toChar);
    define(engine, "to_char", 2, toChar);
    define(engine, "to_date", 1, toDate);
    define(engine, "to_date", 2, toDate);
    define(engine, "to_number", 1, toNumberFunction);
    define(engine, "rpad", 2, rpad);
    define(engine, "rpad", 3, rpad);
    define(engine, "lpad", 2, lpad);
    define(engine, "lpad", 3, lpad);
    define(engine, "least", -1, least);
    define(engine, "greatest", -1, greatest);
    define(engine, "upper", 1, textFunction<upper>);
    define(engine, "lower", 1, textFunction<lower>);
    define(engine, "trim", 1, textFunction<trim>);
    define(engine, "ltrim", 1, textFunction<leftTrim>);
    define(engine, "rtrim", 1, textFunction<rightTrim>);
    define(engine, "substr", 2, substr);
    define(engine, "substr", 3, substr);
    define(engine, "ora_sysdate", 0, sysdate, false);
    define(engine, "ora_nextval", 1, nextval, false);
    define(engine, "ora_user", 0, user, true, new Session{sessionUser.toUpper()},
           [](void *session) { delete static_cast<Session *>(session); });
}

bool exists(sqlite3 *engine, const QString &functionName)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(engine, "SELECT 1 FROM pragma_function_list WHERE name = ?1", -1, &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const QByteArray name = functionName.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

} // namespace OracleFunctions
