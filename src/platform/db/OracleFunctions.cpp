#include "platform/db/OracleFunctions.h"

#include "platform/db/DayNumber.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleError.h"
#include "platform/db/OracleNumber.h"
#include "platform/db/SessionNls.h"
#include "platform/db/SqliteEngine.h"
#include "platform/db/Utf8Text.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace OracleFunctions {
namespace {

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

bool isNull(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return true;
    return sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) == 0;
}

bool anyNull(int argc, sqlite3_value **argv) { return std::any_of(argv, argv + argc, isNull); }

bool isNumeric(sqlite3_value *value)
{
    const int type = sqlite3_value_type(value);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString rawText(sqlite3_value *value)
{
    // The length is asked after the text, as the engine requires.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return utf8Text(QByteArrayView(text, sqlite3_value_bytes(value)));
}

// A value as Oracle's NUMBER, in decimal text; text converts as TO_NUMBER does.
QString decimalOf(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return OracleNumber::decimalText(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return OracleNumber::decimalText(sqlite3_value_double(value));
    default:
        return OracleNumber::parse(rawText(value));
    }
}

double numberOf(sqlite3_value *value)
{
    return isNumeric(value) ? sqlite3_value_double(value) : OracleNumber::toDouble(decimalOf(value));
}

// A value as a whole number of places, characters, a position or months, truncated as Oracle
// does. Past int's range each means what the range's end means: no number has so many digits
// nor a text so many characters, and no date is so many months away.
int integerOf(sqlite3_value *value)
{
    const double whole = OracleNumber::toDouble(OracleNumber::truncated(decimalOf(value), 0));
    return int(std::clamp<double>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A value as Oracle's text: a number as TO_CHAR(n) prints it.
QString textOf(sqlite3_value *value)
{
    return isNumeric(value) ? OracleNumber::toText(decimalOf(value)) : rawText(value);
}

// Text results follow Oracle: an empty result is NULL.
void resultText(sqlite3_context *context, std::string_view utf8)
{
    if (utf8.empty())
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context *context, const QString &result)
{
    const QByteArray utf8 = result.toUtf8();
    resultText(context, std::string_view(utf8.constData(), size_t(utf8.size())));
}

// A text value's UTF-8 as the engine holds it; none for numbers, which print as Oracle does.
std::optional<std::string_view> engineText(sqlite3_value *value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return std::string_view(bytes, size_t(sqlite3_value_bytes(value)));
}

void resultError(sqlite3_context *context, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

void resultDecimal(sqlite3_context *context, const QString &decimal)
{
    bool whole = false;
    const qint64 integer = decimal.toLongLong(&whole);
    if (whole)
        sqlite3_result_int64(context, integer);
    else
        sqlite3_result_double(context, OracleNumber::toDouble(decimal));
}

// Day numbers keep the millisecond exactly as DayNumber writes them.
void resultDate(sqlite3_context *context, double dayNumber)
{
    if (dayNumber == std::floor(dayNumber))
        sqlite3_result_int64(context, sqlite3_int64(dayNumber));
    else
        sqlite3_result_double(context, dayNumber);
}

// Every function reports Oracle's errors as the statement's error.
template <Function function>
void guarded(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    try {
        function(context, argc, argv);
    } catch (const OracleError &error) {
        resultError(context, error.message());
    }
}

// Oracle compares a CHAR-typed value to a number by converting the text; two texts compare
// as texts.
int compareAs(bool numeric, sqlite3_value *a, sqlite3_value *b)
{
    if (numeric) {
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return textOf(a).compare(textOf(b));
}

void nvl(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_value(context, isNull(argv[0]) ? argv[1] : argv[0]);
}

void nvl2(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_result_value(context, isNull(argv[0]) ? argv[2] : argv[1]);
}

// DECODE converts the expression and every search value to the type of the first search
// value; NULL matches NULL.
void decode(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc < 3)
        throw OracleError(QStringLiteral("ORA-00938: not enough arguments for function"));
    const bool numeric = isNumeric(argv[1]);
    for (int i = 1; i + 1 < argc; i += 2) {
        const bool match = isNull(argv[0]) || isNull(argv[i]) ? isNull(argv[0]) && isNull(argv[i])
                                                              : compareAs(numeric, argv[0], argv[i]) == 0;
        if (match) {
            sqlite3_result_value(context, argv[i + 1]);
            return;
        }
    }
    if (argc % 2 == 0)
        sqlite3_result_value(context, argv[argc - 1]);
    else
        sqlite3_result_null(context);
}

// The unit of TRUNC(date, unit) or ROUND(date, unit); a number's places are a number.
std::optional<QString> dateUnit(int argc, sqlite3_value **argv)
{
    if (argc < 2 || sqlite3_value_type(argv[1]) != SQLITE_TEXT)
        return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    const QString unit = rawText(argv[1]);
    if (integer.match(unit).hasMatch())
        return std::nullopt;
    return unit;
}

template <double (*dateFunction)(double, const QString &), QString (*numberFunction)(const QString &, int)>
void roundingFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    if (const auto unit = dateUnit(argc, argv)) {
        resultDate(context, dateFunction(numberOf(argv[0]), *unit));
        return;
    }
    // A date without a unit rounds or truncates to the day: its day number's integer.
    resultDecimal(context, numberFunction(decimalOf(argv[0]), argc > 1 ? integerOf(argv[1]) : 0));
}

void mod(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (anyNull(2, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const double m = numberOf(argv[0]);
    const double n = numberOf(argv[1]);
    resultDecimal(context, OracleNumber::decimalText(n == 0 ? m : std::fmod(m, n)));
}

// The right operand of `/`: Oracle divides in decimal and refuses a zero divisor.
void divisor(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const double value = numberOf(argv[0]);
    if (value == 0)
        throw OracleError(QStringLiteral("ORA-01476: divisor is equal to zero"));
    sqlite3_result_double(context, value);
}

QString withoutQuotedText(const QString &model)
{
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    return QString(model).remove(quoted);
}

bool isNumberModel(const QString &model)
{
    const QString upper = withoutQuotedText(model).toUpper();
    return upper.contains(u'9') || upper.contains(u'0') || upper == QLatin1String("TM")
        || upper == QLatin1String("TM9");
}

void toChar(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (argc == 1) {
        resultText(context, textOf(argv[0]));
        return;
    }
    const QString model = rawText(argv[1]);
    if (isNumberModel(model))
        resultText(context, OracleNumber::format(decimalOf(argv[0]), model));
    else
        resultText(context, OracleDate::format(numberOf(argv[0]), model));
}

void toDate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(context);
        return;
    }
    if (isNumeric(argv[0])) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QString model = argc > 1 ? rawText(argv[1]) : QString::fromLatin1(SessionNls::dateModel);
    resultDate(context, OracleDate::parse(rawText(argv[0]), model));
}

void toNumber(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        sqlite3_result_null(context);
    else if (argc > 1)
        resultDecimal(context, OracleNumber::parse(textOf(argv[0]), rawText(argv[1])));
    else
        resultDecimal(context, decimalOf(argv[0]));
}

void pad(sqlite3_context *context, int argc, sqlite3_value **argv, bool right)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString value = textOf(argv[0]);
    const int width = integerOf(argv[1]);
    const QString filler = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
    if (width <= 0) {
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

// LEAST and GREATEST: NULL when any argument is NULL; the first argument's type decides
// whether they compare as numbers or as texts, and the type of the result.
void extreme(sqlite3_context *context, int argc, sqlite3_value **argv, bool greatest)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const bool numeric = isNumeric(argv[0]);
    int chosen = 0;
    for (int i = 1; i < argc; ++i) {
        const int order = compareAs(numeric, argv[i], argv[chosen]);
        if ((greatest && order > 0) || (!greatest && order < 0))
            chosen = i;
    }
    if (numeric)
        resultDecimal(context, decimalOf(argv[chosen]));
    else
        resultText(context, textOf(argv[chosen]));
}

void least(sqlite3_context *context, int argc, sqlite3_value **argv) { extreme(context, argc, argv, false); }
void greatest(sqlite3_context *context, int argc, sqlite3_value **argv) { extreme(context, argc, argv, true); }

template <QString (*transform)(const QString &)>
void textFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        resultText(context, transform(textOf(argv[0])));
}

QString upper(const QString &s) { return s.toUpper(); }
QString lower(const QString &s) { return s.toLower(); }

// Text of ASCII characters only, as codes and units are, is put in capitals in the engine's
// UTF-8, without a text object.
void upperFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const std::optional<std::string_view> text = engineText(argv[0]);
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (!text || !std::all_of(text->begin(), text->end(), isAscii))
        return textFunction<upper>(context, argc, argv);
    QVarLengthArray<char, 256> capitals(text->begin(), text->end());
    for (char &c : capitals)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    resultText(context, std::string_view(capitals.constData(), size_t(capitals.size())));
}

QString initcap(const QString &s)
{
    QString result = s.toLower();
    for (qsizetype i = 0; i < result.size(); ++i)
        if (i == 0 || !result[i - 1].isLetterOrNumber())
            result[i] = result[i].toUpper();
    return result;
}

QString trimmedLeft(const QString &s, const QString &set)
{
    qsizetype i = 0;
    while (i < s.size() && set.contains(s[i]))
        ++i;
    return s.mid(i);
}

QString trimmedRight(const QString &s, const QString &set)
{
    qsizetype i = s.size();
    while (i > 0 && set.contains(s[i - 1]))
        --i;
    return s.left(i);
}

// LTRIM(text [, set]) and RTRIM(text [, set]): blanks unless a set is given.
template <QString (*trim)(const QString &, const QString &)>
void trimFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        sqlite3_result_null(context);
    else
        resultText(context, trim(textOf(argv[0]), argc > 1 ? textOf(argv[1]) : QStringLiteral(" ")));
}

// A requisition's items are read with UPPER(TRIM(unit)) on every row: plain text stays in the
// engine's UTF-8, in which a blank is one byte and never part of another character.
void trim(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (const std::optional<std::string_view> text = engineText(argv[0])) {
        const size_t first = text->find_first_not_of(' ');
        resultText(context,
                   first == std::string_view::npos ? std::string_view()
                                                   : text->substr(first, text->find_last_not_of(' ') - first + 1));
        return;
    }
    resultText(context, trimmedRight(trimmedLeft(textOf(argv[0]), QStringLiteral(" ")), QStringLiteral(" ")));
}

// TRIM(LEADING | TRAILING | BOTH character FROM text), as the dialect writes it:
// ora_trim('L' | 'T' | 'B', character, text).
void trimFrom(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const QString mode = rawText(argv[0]);
    const QString character = textOf(argv[1]);
    if (character.size() != 1)
        throw OracleError(QStringLiteral("ORA-30001: trim set should have only one character"));
    QString value = textOf(argv[2]);
    if (mode != QLatin1String("T"))
        value = trimmedLeft(value, character);
    if (mode != QLatin1String("L"))
        value = trimmedRight(value, character);
    resultText(context, value);
}

// SUBSTR(text, position [, length]): position 0 counts as 1, a negative one from the end.
// Positions count characters, as Oracle's do, not UTF-16 units.
void substr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QList<uint> characters = textOf(argv[0]).toUcs4();
    qsizetype start = integerOf(argv[1]);
    start = start > 0 ? start - 1 : start == 0 ? 0 : characters.size() + start;
    if (start < 0 || start >= characters.size()) {
        sqlite3_result_null(context);
        return;
    }
    const qsizetype length = argc > 2 ? integerOf(argv[2]) : characters.size();
    const QList<uint> part = length > 0 ? characters.mid(start, length) : QList<uint>();
    resultText(context, QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size()));
}

// REPLACE(text, search [, replacement]): no search leaves the text, no replacement removes.
void replace(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    QString value = textOf(argv[0]);
    if (!isNull(argv[1]))
        value.replace(textOf(argv[1]), argc > 2 && !isNull(argv[2]) ? textOf(argv[2]) : QString());
    resultText(context, value);
}

// INSTR(text, search [, position [, occurrence]]): a negative position searches backwards
// from that many characters before the end.
void instr(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const QString value = textOf(argv[0]);
    const QString search = textOf(argv[1]);
    const int position = argc > 2 ? integerOf(argv[2]) : 1;
    const int occurrence = argc > 3 ? integerOf(argv[3]) : 1;
    if (occurrence < 1)
        throw OracleError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occurrence));
    qsizetype found = -1;
    if (position > 0) {
        found = position - 2;
        for (int n = 0; n < occurrence; ++n)
            if ((found = value.indexOf(search, found + 1)) < 0)
                break;
    } else if (position < 0) {
        found = value.size() + position + 1;
        for (int n = 0; n < occurrence; ++n)
            if ((found = found - 1 < 0 ? -1 : value.lastIndexOf(search, found - 1)) < 0)
                break;
    }
    sqlite3_result_int64(context, found + 1);
}

// Characters, as Oracle counts them: a pair of UTF-16 surrogates is one.
qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (const QChar unit : text)
        count += unit.isLowSurrogate() ? 0 : 1;
    return count;
}

void length(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, characterCount(textOf(argv[0])));
}

// `a || b` and CONCAT(a, b): NULL is the empty text, numbers print as TO_CHAR does, and an
// empty result is NULL.
// It runs for every row a list shows, so text stays in the engine's UTF-8 all the way.
void concat(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    QVarLengthArray<char, 256> result;
    const auto append = [&result](const char *bytes, qsizetype size) { result.append(bytes, size); };
    for (int i = 0; i < argc; ++i) {
        sqlite3_value *value = argv[i];
        if (isNull(value))
            continue;
        if (sqlite3_value_type(value) == SQLITE_INTEGER) {
            char digits[24];
            const auto printed = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(value));
            append(digits, printed.ptr - digits);
        } else if (isNumeric(value)) {
            const QByteArray number = textOf(value).toUtf8();
            append(number.constData(), number.size());
        } else {
            append(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        }
    }
    resultText(context, std::string_view(result.constData(), size_t(result.size())));
}

// Whether a value is no text or text in UTF-8, the only character set the schema stores.
// The engine keeps any bytes as text and hands them out later with U+FFFD in their place;
// the schema's checks refuse such text where it is written.
void isUtf8(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 1);
        return;
    }
    // Stateless: a sequence cut off at the end is an error, not the start of more input.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(
        QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0])));
    sqlite3_result_int(context, decoder.hasError() ? 0 : 1);
}

template <double (*function)(double)>
void dateFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(context);
    else
        resultDate(context, function(numberOf(argv[0])));
}

void addMonths(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        sqlite3_result_null(context);
    else
        resultDate(context, OracleDate::addMonths(numberOf(argv[0]), integerOf(argv[1])));
}

void monthsBetween(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, OracleDate::monthsBetween(numberOf(argv[0]), numberOf(argv[1])));
}

void nextDay(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        sqlite3_result_null(context);
    else
        resultDate(context, OracleDate::nextDay(numberOf(argv[0]), textOf(argv[1])));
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
    const QStringList parts = rawText(argv[0]).toLower().split(u'.');
    const QString schema = parts.size() > 1 ? parts.first() : QStringLiteral("main");
    const QString sequence = parts.last();
    if (!isIdentifier(schema) || !isIdentifier(sequence))
        throw OracleError(QStringLiteral("ORA-02289: sequence does not exist"));
    sqlite3 *engine = sqlite3_context_db_handle(context);
    const QByteArray sql = QStringLiteral("UPDATE %1.sequence_state SET last_value = last_value + increment_by "
                                          "WHERE sequence_name = ?1 RETURNING last_value")
                               .arg(schema)
                               .toUtf8();
    SqliteStatement statement(engine, sql.constData(), SqliteStatement::Lifetime::Connection);
    if (!statement.ok())
        throw OracleError(QStringLiteral("ORA-02289: sequence does not exist"));
    statement.bindText(1, sequence);
    const int step = statement.step();
    if (step == SQLITE_ROW)
        sqlite3_result_int64(context, sqlite3_column_int64(statement.handle(), 0));
    else if (step == SQLITE_DONE)
        resultError(context, QStringLiteral("ORA-02289: sequence does not exist"));
    else
        resultError(context, statement.error());
}

template <Function function>
void define(sqlite3 *engine, const char *name, int arguments, bool deterministic = true, void *userData = nullptr,
            void (*destroy)(void *) = nullptr)
{
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    defineSqliteFunction(engine, QString::fromLatin1(name), arguments, flags, userData, guarded<function>, destroy);
}

// Each of `names` with every argument count from `fewest` to `most`.
template <Function function>
void defineEach(sqlite3 *engine, std::initializer_list<const char *> names, int fewest, int most)
{
    for (const char *name : names)
        for (int count = fewest; count <= most; ++count)
            define<function>(engine, name, count);
}

} // namespace

void registerOn(sqlite3 *engine, const QString &sessionUser)
{
    defineEach<nvl>(engine, {"nvl"}, 2, 2);
    defineEach<nvl2>(engine, {"nvl2"}, 3, 3);
    define<decode>(engine, "decode", -1);
    defineEach<roundingFunction<OracleDate::truncate, OracleNumber::truncated>>(engine, {"trunc"}, 1, 2);
    defineEach<roundingFunction<OracleDate::round, OracleNumber::rounded>>(engine, {"round"}, 1, 2);
    defineEach<mod>(engine, {"mod"}, 2, 2);
    defineEach<divisor>(engine, {"ora_divisor"}, 1, 1);
    defineEach<toChar>(engine, {"to_char"}, 1, 2);
    defineEach<toDate>(engine, {"to_date"}, 1, 2);
    defineEach<toNumber>(engine, {"to_number"}, 1, 2);
    defineEach<rpad>(engine, {"rpad"}, 2, 3);
    defineEach<lpad>(engine, {"lpad"}, 2, 3);
    define<least>(engine, "least", -1);
    define<greatest>(engine, "greatest", -1);
    defineEach<upperFunction>(engine, {"upper"}, 1, 1);
    defineEach<textFunction<lower>>(engine, {"lower"}, 1, 1);
    defineEach<textFunction<initcap>>(engine, {"initcap"}, 1, 1);
    defineEach<trim>(engine, {"trim"}, 1, 1);
    defineEach<trimFrom>(engine, {"ora_trim"}, 3, 3);
    defineEach<trimFunction<trimmedLeft>>(engine, {"ltrim"}, 1, 2);
    defineEach<trimFunction<trimmedRight>>(engine, {"rtrim"}, 1, 2);
    defineEach<substr>(engine, {"substr"}, 2, 3);
    defineEach<replace>(engine, {"replace"}, 2, 3);
    defineEach<instr>(engine, {"instr"}, 2, 4);
    defineEach<length>(engine, {"length"}, 1, 1);
    defineEach<concat>(engine, {"concat"}, 2, 2);
    define<concat>(engine, "ora_concat", -1);
    defineEach<dateFunction<OracleDate::lastDay>>(engine, {"last_day"}, 1, 1);
    defineEach<addMonths>(engine, {"add_months"}, 2, 2);
    defineEach<monthsBetween>(engine, {"months_between"}, 2, 2);
    defineEach<nextDay>(engine, {"next_day"}, 2, 2);
    defineEach<isUtf8>(engine, {"ora_is_utf8"}, 1, 1);
    define<sysdate>(engine, "ora_sysdate", 0, false);
    define<nextval>(engine, "ora_nextval", 1, false);
    define<user>(engine, "ora_user", 0, true, new Session{sessionUser.toUpper()},
                 [](void *session) { delete static_cast<Session *>(session); });
}

bool areRegisteredOn(sqlite3 *engine)
{
    // The engine resolves a statement's functions when it prepares it: no look through its
    // whole list of functions, which costs as much as a statement.
    return SqliteStatement(engine, "SELECT ora_sysdate()").ok();
}

QSet<QString> names(sqlite3 *engine)
{
    QSet<QString> found;
    SqliteStatement statement(engine, "SELECT DISTINCT name FROM pragma_function_list");
    if (!statement.ok())
        return found;
    while (statement.step() == SQLITE_ROW)
        found.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 0))));
    return found;
}

} // namespace OracleFunctions
