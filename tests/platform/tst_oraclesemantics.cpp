// Oracle expressions run through the embedded dialect must give the results Oracle's SQL
// reference documents for them. One table, grouped by function: the row name starts with
// the function or operator it exercises.

#include "platform/db/DatabaseError.h"

#include "TestDatabase.h"

#include <QtTest>

// Drives one table of expressions through a single test slot. expression_data fills the rows
// through small helper lambdas, and expression wraps each expression in a SELECT, runs it on the
// shared database and checks either the printed value or the error. The expressions only compute
// values and store nothing, so rows can be added, removed or reordered freely.
class TestOracleSemantics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void expression_data();
    void expression();

private:
    // One database serves all rows; it is opened before the first and closed after the last.
    std::unique_ptr<TestDatabase> m_database;
};

void TestOracleSemantics::initTestCase() { m_database = std::make_unique<TestDatabase>(); }

void TestOracleSemantics::cleanupTestCase() { m_database.reset(); }

// `result` is the value as the query layer prints it (dates through TO_CHAR, so the table
// shows Oracle's own text); `error` is a part of the expected message when Oracle (or the
// dialect, for what it does not support) refuses the expression.
void TestOracleSemantics::expression_data()
{
    // Of result and error, one is filled in each row, and an empty error means that a value is
    // expected. Where the answer is NULL the expression is wrapped in nvl with a marker such as
    // 'nulo' or -1, so that NULL can be seen in the result.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    // The texts are read as UTF-8 because several hold accented letters. Values are streamed in
    // the order of the addColumn calls.
    auto row = [](const char *name, const char *expression, const char *result) {
        QTest::newRow(name) << QString::fromUtf8(expression) << QString::fromUtf8(result) << QString();
    };

    // The error text must not be empty, or expression() would take the row for one that expects an
    // empty value.
    auto fails = [](const char *name, const char *expression, const char *error) {
        QTest::newRow(name) << QString::fromUtf8(expression) << QString() << QString::fromUtf8(error);
    };
    // A moment to format: Sunday 15 March 2026, 14:05:09.
    const auto at = [](const char *model) {
        // The model is placed between single quotes as it stands, so it may contain double-quoted
        // text but no single quote.
        return QStringLiteral("to_char(to_date('15/03/2026 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), '%1')")
            .arg(QString::fromUtf8(model));
    };
    auto dateRow = [&](const char *name, const char *model, const char *result) {
        QTest::newRow(name) << at(model) << QString::fromUtf8(result) << QString();
    };

    // SQLite divides integers as integers and would give 3 here; Oracle has one number type, so
    // the quotient keeps its fraction.
    row("/: decimal division of integers", "7/2", "3.5");
    row("/: a product then a division", "2*7/2", "7");
    row("/: a sum of a division", "1 + 7/2", "4.5");
    // A date plus a number counts in days, so 1/24 is one hour. With integer division it would be
    // 0 and the time would stay at midnight.
    row("/: a date plus an hour", "to_char(to_date('01/01/2026', 'DD/MM/YYYY') + 1/24, 'DD/MM/YYYY HH24:MI')",
        "01/01/2026 01:00");
    row("/: a NULL divisor gives NULL", "nvl(1/null, -1)", "-1");
    // SQLite answers NULL for a division by zero, which would hide the error Oracle raises; only a
    // NULL divisor, as in the row before, may give NULL.
    fails("/: a zero divisor", "1/0", "ORA-01476");

    row("round: to one decimal", "round(15.193, 1)", "15.2");
    row("round: to tens", "round(15.193, -1)", "20");
    // The nearest double to 1.345 lies slightly below it, so rounding in binary would give 1.34.
    // The half has to be judged on the decimal digits.
    row("round: money half up", "round(1.345, 2)", "1.35");
    // The exact product is 2.5375, a tie at three places, which goes up to 2.538. The
    // multiplication has to be decimal as well as the rounding.
    row("round: a computed amount", "round(2.5 * 1.015, 3)", "2.538");
    // A tie moves away from zero, so -2.5 becomes -3; adding a half and taking the floor would
    // give -2.
    row("round: half away from zero", "round(-2.5)", "-3");
    row("trunc: to one decimal", "trunc(15.79, 1)", "15.7");
    row("trunc: to tens", "trunc(15.79, -1)", "10");
    // In doubles 0.29 * 100 is just under 29, and cutting that off would lose a cent and give
    // 0.28.
    row("trunc: exact money", "trunc(0.29, 2)", "0.29");
    row("trunc: towards zero", "trunc(-1.5)", "-1");
    row("mod: remainder", "mod(11, 4)", "3");
    // The remainder takes the sign of the dividend: -11 is -2 * 4 - 3, hence -3 and not 1.
    row("mod: sign of the dividend", "mod(-11, 4)", "-3");
    // Unlike a division, mod by zero is no error and hands back the first argument.
    row("mod: zero divisor gives the dividend", "mod(11, 0)", "11");

    // In SQLite a NULL operand makes the whole || NULL. Here it must count as empty text, and only
    // when both sides are NULL is the result NULL.
    row("||: NULL is empty text", "'abc' || NULL", "abc");
    row("||: '' is empty text", "'abc' || ''", "abc");
    row("||: only NULLs give NULL", "nvl(NULL || NULL, 'nulo')", "nulo");
    // A number turned into text follows the session's format: a decimal comma and no zero before
    // it, so 0.5 prints as ",5". The trim, upper and length rows further on rely on the same text.
    row("||: a number as Oracle prints it", "'x' || 0.5", "x,5");
    row("||: whole numbers and accented text", "-12 || ' - ' || 'MAÇÃ'", "-12 - MAÇÃ");
    // The number is 2^53 + 1, the first whole number a double cannot hold; passing through one
    // would print a final 2.
    row("||: a whole number past a double's digits", "9007199254740993 || ''", "9007199254740993");
    // SQLite binds || tighter than * and +, and would read this as ('a' || 2) * 3. In Oracle the
    // product comes first.
    row("||: a product binds tighter", "'a' || 2 * 3", "a6");
    // In Oracle + and || rank equally and are taken from left to right, so 1 + 2 is added before
    // the text is joined on.
    row("||: a sum before it comes first", "1 + 2 || 'x'", "3x");
    row("||: nested in a function", "nvl('a' || NULL, 'b') || 'c'", "ac");
    row("concat: NULL is empty text", "concat('a', NULL)", "a");

    // The second argument is a set of characters, not a prefix: characters are removed while they
    // belong to the set, whatever their order.
    row("ltrim: a set", "ltrim('<=====>BROWNING<=====>', '<>=')", "BROWNING<=====>");
    // Oracle has no empty text apart from NULL, so a function that removes everything gives NULL.
    // The same rule lies behind the rtrim, trim and replace rows that end in 'nulo'.
    row("ltrim: nothing left is NULL", "nvl(ltrim('xx', 'x'), 'nulo')", "nulo");
    row("rtrim: a set", "rtrim('<=====>BROWNING<=====>', '<>=')", "<=====>BROWNING");
    row("rtrim: nothing left is NULL", "nvl(rtrim('yy', 'y'), 'nulo')", "nulo");
    row("trim: blanks", "'|' || trim('  a b  ') || '|'", "|a b|");
    row("trim: only blanks is NULL", "nvl(trim('   '), 'nulo')", "nulo");
    row("trim: accented text", "'|' || trim(' maçã  ') || '|'", "|maçã|");
    row("trim: a number prints as Oracle does", "trim(0.5)", ",5");
    row("upper: letters and digits", "upper('cx 12-b')", "CX 12-B");
    row("upper: accented text", "upper('maçã kg')", "MAÇÃ KG");
    row("upper: a number prints as Oracle does", "upper(0.5)", ",5");
    row("upper: of a trimmed code", "'|' || upper(trim('  kg ')) || '|'", "|KG|");
    row("trim: a number's zeros", "trim(0 from 0009872348900)", "98723489");
    row("trim: both", "trim(both '0' from '00120')", "12");
    row("trim: leading", "trim(leading '0' from '00120')", "120");
    row("trim: trailing", "trim(trailing '0' from '00120')", "0012");
    // trim takes a single character where ltrim and rtrim take a set, so two characters are an
    // error.
    fails("trim: more than one character", "trim(both 'ab' from 'abc')", "ORA-30001");
    row("replace: every occurrence", "replace('JACK and JUE', 'J', 'BL')", "BLACK and BLUE");
    row("replace: '' removes", "replace('1.234,50', '.', '')", "1234,50");
    row("replace: two arguments remove", "replace('abc', 'b')", "ac");
    row("replace: nothing left is NULL", "nvl(replace('aa', 'a'), 'nulo')", "nulo");
    // A NULL search text finds nothing and leaves the input whole, whereas a missing or empty
    // replacement removes what was found.
    row("replace: NULL search leaves the text", "replace('abc', NULL, 'x')", "abc");
    row("instr: first occurrence", "instr('abc', 'b')", "2");
    row("instr: not found", "instr('abc', 'z')", "0");
    // The search starts at position 3, but the answer counts from the start of the text: OR is
    // found at 5, then at 14.
    row("instr: from a position, second occurrence", "instr('CORPORATE FLOOR', 'OR', 3, 2)", "14");
    // A negative start counts from the end and searches backwards. -3 is position 13 of 15; going
    // left from there OR begins at 5, then at 2.
    row("instr: backwards from the end", "instr('CORPORATE FLOOR', 'OR', -3, 2)", "2");
    fails("instr: occurrence zero", "instr('abc', 'b', 1, 0)", "ORA-01428");
    row("length: text", "length('CANDIDE')", "7");
    row("length: accented text", "length('ação')", "4");
    // The number is first turned into ",5", which has two characters.
    row("length: a number as text", "length(0.5)", "2");
    row("substr: from the end", "substr('ABCDEFG', -5, 4)", "CDEF");
    // Characters, not UTF-16 units: a character outside the basic plane counts once and is
    // never cut in two.
    row("length: a character beyond the basic plane", "length('a\U0001F600b')", "3");
    // Each of these characters takes two UTF-16 units, so a start counted in units would fall in
    // the middle of the first one.
    row("substr: a character beyond the basic plane", "substr('\U0001F600\U0001F600x', 2, 1)", "\U0001F600");
    row("substr: from the end past such a character", "substr('a\U0001F600b', -2)", "\U0001F600b");
    // The width is that of the whole result: 15 less the 6 of 'Page 1' leaves 9 places, so the
    // two-character filler is cut off after its ninth character.
    row("lpad: a filler", "lpad('Page 1', 15, '*.')", "*.*.*.*.*Page 1");
    row("rpad: a filler", "rpad('MORRISON', 12, 'ab')", "MORRISONabab");
    row("initcap: words", "initcap('the soap')", "The Soap");
    row("nvl2: not NULL", "nvl2(1, 'a', 'b')", "a");
    row("nvl2: NULL", "nvl2(NULL, 'a', 'b')", "b");

    row("to_char(n): no model, decimal comma", "to_char(0.5)", ",5");
    row("to_char(n): no model, negative", "to_char(-1234.5)", "-1234,5");
    // The D and G elements print the session's separators, here a comma and a point, while a point
    // written in the model, as in '99.99', stays a point.
    row("to_char(n): money rounds half up", "to_char(1.345, 'FM990D00')", "1,35");
    // Without FM a place is kept for the sign, which is why a positive number starts with a blank.
    row("to_char(n): group and decimal", "to_char(1234.5, '9G999D99')", " 1.234,50");
    // The width is fixed by the model: four digits, the point and the sign make six characters. A
    // 9 before the point prints nothing for a zero whole part, where a 0, as in '90.99', prints
    // it.
    row("to_char(n): fraction without integer", "to_char(0.1, '99.99')", "   .10");
    row("to_char(n): negative fraction", "to_char(-0.2, '99.99')", "  -.20");
    row("to_char(n): zero with 0", "to_char(0, '90.99')", "  0.00");
    // FM drops the zeros that a 9 would print but not those that a 0 demands: the two 0 places
    // after the point stay and the last 9 vanishes.
    row("to_char(n): fill mode keeps forced zeros", "to_char(123, 'FM999.009')", "123.00");
    row("to_char(n): fill mode drops free zeros", "to_char(123.45, 'FM999.009')", "123.45");
    row("to_char(n): trailing S negative", "to_char(-1234567890, '9999999999S')", "1234567890-");
    row("to_char(n): trailing S positive", "to_char(1234567890, '9999999999S')", "1234567890+");
    row("to_char(n): leading S", "to_char(7, 'S9')", "+7");
    row("to_char(n): MI negative", "to_char(-7, '9MI')", "7-");
    row("to_char(n): MI positive", "to_char(7, '9MI') || '|'", "7 |");
    row("to_char(n): PR negative", "to_char(-123.45, 'FM9999.99PR')", "<123.45>");
    row("to_char(n): sign before the dollar", "to_char(-1, '$9')", "-$1");
    row("to_char(n): local currency in fill mode", "to_char(1234.5, 'FML9G999D00')", "R$1.234,50");
    // A number too large for its model is no error but fills the width with '#': two digits and
    // the sign make three.
    row("to_char(n): overflow", "to_char(123, '99')", "###");
    fails("to_char(n): two decimal marks", "to_char(1, '9.9.9')", "ORA-01481");
    fails("to_char(n): MI not at the end", "to_char(7, 'MI9')", "ORA-01481");
    fails("to_char(n): an unknown element", "to_char(1, '99A')", "ORA-01481");
    fails("to_char(n): scientific notation unsupported", "to_char(12345, '9.9EEEE')", "EEEE");
    row("to_number: decimal comma", "to_number('12,5') * 2", "25");
    // The expected text has a point because a plain number result is printed by the query layer,
    // not by Oracle's number-to-text rule that gives commas.
    row("to_number: a model with separators", "to_number('1.234,50', '9G999D99')", "1234.5");
    row("to_number: local currency", "to_number('R$1.234,50', 'L9G999D99')", "1234.5");
    row("to_number: trailing minus", "to_number('12-', '99MI')", "-12");
    fails("to_number: not a number", "to_number('abc')", "ORA-01722");
    fails("to_number: more digits than the model", "to_number('123', '99')", "ORA-01722");

    dateRow("to_char(d): day, month, year", "DD/MM/YYYY", "15/03/2026");
    dateRow("to_char(d): lower-case model", "dd/mm/yyyy hh24:mi:ss", "15/03/2026 14:05:09");
    // FM strips the leading zeros of the elements after it, minutes included, so 14:05 becomes
    // 14:5.
    dateRow("to_char(d): fill mode drops zeros", "FMDD/MM HH24:MI", "15/3 14:5");
    dateRow("to_char(d): twelve hours", "HH:MI AM", "02:05 PM");
    dateRow("to_char(d): meridian in the element's case", "hh12 p.m.", "02 p.m.");
    // Text in double quotes is copied as it is, so its letters are not taken for elements. A
    // lower-case fm works from the middle of the model onwards and removes the padding after the
    // month's name.
    dateRow("to_char(d): quoted text and names", "DD \"de\" fmMonth \"de\" YYYY", "15 de Março de 2026");
    // Month names are padded to the longest one, Fevereiro with 9 letters, so Março is followed by
    // four blanks; the quoted bar makes them visible.
    dateRow("to_char(d): month name padded", "Month\"|\"", "Março    |");
    dateRow("to_char(d): abbreviations", "DY MON", "DOM MAR");
    dateRow("to_char(d): day name", "fmDay", "Domingo");
    // WW counts weeks of seven days from 1 January, so day 74 falls in week 11. W does the same
    // from the first of the month, putting the 15th in week 3. D numbers the days from Sunday as
    // 1.
    dateRow("to_char(d): quarter, weeks, day of week", "Q WW W D", "1 11 3 1");
    dateRow("to_char(d): day of year", "DDD", "074");
    dateRow("to_char(d): short years", "YY Y,YYY", "26 2,026");
    dateRow("to_char(d): roman month", "FMRM", "III");
    // 14 * 3600 + 5 * 60 + 9 = 50709.
    dateRow("to_char(d): seconds of the day", "SSSSS", "50709");
    // The current date may be used in these rows because the model is refused whatever the date
    // is.
    fails("to_char(d): ordinal suffix unsupported", "to_char(sysdate, 'DDTH')", "TH");
    fails("to_char(d): spelled year unsupported", "to_char(sysdate, 'YEAR')", "YEAR");
    fails("to_char(d): an unknown element", "to_char(sysdate, 'DD/ZZ')", "ORA-01821");
    fails("to_char(d): a number beyond any date", "to_char(1e48, 'DD/MM/YYYY')", "ORA-01841");

    // mm must be the month even in lower case; minutes are mi. A time that is not given is
    // midnight.
    row("to_date: lower-case model reads mm as the month",
        "to_char(to_date('15/03/2026', 'dd/mm/yyyy'), 'DD/MM/YYYY HH24:MI:SS')", "15/03/2026 00:00:00");
    row("to_date: lower-case time elements",
        "to_char(to_date('15/03/2026 13:45:10', 'dd/mm/yyyy hh24:mi:ss'), "
        "'DD/MM/YYYY HH24:MI:SS')",
        "15/03/2026 13:45:10");
    row("to_date: mixed-case model", "to_char(to_date('15/03/2026', 'Dd/Mm/yYyY'), 'DD/MM/YYYY')", "15/03/2026");
    row("to_date: short numbers", "to_char(to_date('5/1/2026', 'DD/MM/YYYY'), 'DD/MM/YYYY')", "05/01/2026");
    row("to_date: any punctuation", "to_char(to_date('15-03-2026', 'DD/MM/YYYY'), 'DD/MM/YYYY')", "15/03/2026");
    row("to_date: no punctuation", "to_char(to_date('15032026', 'DDMMYYYY'), 'DD/MM/YYYY')", "15/03/2026");
    row("to_date: session model", "to_char(to_date('15/03/2026'), 'DD/MM/YYYY')", "15/03/2026");
    // RR picks the century by halves: with the current year in the first half of a century, 00 to
    // 49 stay in it and 50 to 99 go to the one before. YY keeps the current century, so 99 is
    // 2099.
    row("to_date: RR below 50", "to_char(to_date('15/03/49', 'DD/MM/RR'), 'YYYY')", "2049");
    row("to_date: RR from 50", "to_char(to_date('15/03/50', 'DD/MM/RR'), 'YYYY')", "1950");
    row("to_date: YY in this century", "to_char(to_date('15/03/99', 'DD/MM/YY'), 'YYYY')", "2099");
    row("to_date: month name", "to_char(to_date('15/mar/2026', 'DD/MON/YYYY'), 'DD/MM/YYYY')", "15/03/2026");
    // Only the time is printed because Oracle fills in a missing day and month from the current
    // date.
    row("to_date: twelve hours", "to_char(to_date('02:30 PM', 'HH:MI AM'), 'HH24:MI')", "14:30");
    fails("to_date: no such day", "to_date('31/02/2026', 'DD/MM/YYYY')", "ORA-01847");
    fails("to_date: no such month", "to_date('15/13/2026', 'DD/MM/YYYY')", "ORA-01843");
    fails("to_date: text after the model", "to_date('15/03/2026 10', 'DD/MM/YYYY')", "ORA-01830");
    fails("to_date: hour 25", "to_date('15/03/2026 25:00', 'DD/MM/YYYY HH24:MI')", "ORA-01850");
    fails("to_date: letters for digits", "to_date('xx/03/2026', 'DD/MM/YYYY')", "ORA-01858");

    // The hours and minutes are printed so that a time of day left behind by round or trunc shows
    // up.
    const auto dateOf = [](const char *expression) {
        return QStringLiteral("to_char(%1, 'DD/MM/YYYY HH24:MI')").arg(QString::fromUtf8(expression));
    };
    auto dateFunction = [&](const char *name, const char *expression, const char *result) {
        QTest::newRow(name) << dateOf(expression) << QString::fromUtf8(result) << QString();
    };
    // Years round up from 1 July on, so a day in October moves to the next January.
    dateFunction("round(d): year from July", "round(to_date('27/10/2000', 'DD/MM/YYYY'), 'YEAR')", "01/01/2001 00:00");
    dateFunction("trunc(d): year", "trunc(to_date('27/10/1992', 'DD/MM/YYYY'), 'YYYY')", "01/01/1992 00:00");
    dateFunction("trunc(d): quarter", "trunc(to_date('15/05/2026', 'DD/MM/YYYY'), 'Q')", "01/04/2026 00:00");
    // Quarters turn on the 16th of their second month: 16 May goes on to 1 July, while 15 May goes
    // back to 1 April.
    dateFunction("round(d): quarter from the 16th of its second month",
                 "round(to_date('16/05/2026', 'DD/MM/YYYY'), 'Q')", "01/07/2026 00:00");
    dateFunction("round(d): quarter before", "round(to_date('15/05/2026', 'DD/MM/YYYY'), 'Q')", "01/04/2026 00:00");
    dateFunction("trunc(d): month", "trunc(to_date('15/03/2026 14:05', 'DD/MM/YYYY HH24:MI'), 'MM')",
                 "01/03/2026 00:00");
    dateFunction("round(d): month from the 16th", "round(to_date('16/03/2026', 'DD/MM/YYYY'), 'MM')",
                 "01/04/2026 00:00");
    // 18 March 2026 is a Wednesday and weeks start on Sunday, hence the 15th.
    dateFunction("trunc(d): week from Sunday", "trunc(to_date('18/03/2026', 'DD/MM/YYYY'), 'D')", "15/03/2026 00:00");
    dateFunction("round(d): day from noon", "round(to_date('15/03/2026 12:00', 'DD/MM/YYYY HH24:MI'))",
                 "16/03/2026 00:00");
    dateFunction("trunc(d): hour", "trunc(to_date('15/03/2026 14:35', 'DD/MM/YYYY HH24:MI'), 'HH')",
                 "15/03/2026 14:00");
    fails("trunc(d): an unknown unit", "trunc(sysdate, 'XX')", "ORA-01899");
    // February has no 31st, so the day is cut to the month's last.
    dateFunction("add_months: to a shorter month", "add_months(to_date('31/01/2026', 'DD/MM/YYYY'), 1)",
                 "28/02/2026 00:00");
    // The last day of a month maps to the last day of the target, so 28 February gives 31 March
    // and not the 28th.
    dateFunction("add_months: last day to last day", "add_months(to_date('28/02/2026', 'DD/MM/YYYY'), 1)",
                 "31/03/2026 00:00");
    dateFunction("add_months: backwards, time kept",
                 "add_months(to_date('15/03/2026 14:05', 'DD/MM/YYYY HH24:MI'), -2)", "15/01/2026 14:05");
    // 100000 months are more than 8300 years, which passes Oracle's last year, 9999.
    fails("add_months: past the year 9999", "add_months(to_date('15/03/2026', 'DD/MM/YYYY'), 100000)", "ORA-01841");
    dateFunction("last_day: leap year", "last_day(to_date('15/02/2024', 'DD/MM/YYYY'))", "29/02/2024 00:00");
    // The answer is the first such weekday after the date given, a Friday here, and the day's name
    // is in the session's language.
    dateFunction("next_day: a day name", "next_day(to_date('02/02/2001', 'DD/MM/YYYY'), 'TERÇA-FEIRA')",
                 "06/02/2001 00:00");
    // The days beyond whole months are counted in 31sts whatever the month: one month and one day
    // give 1 + 1/31 = 1.03225806.
    row("months_between: a fraction of 31 days",
        "round(months_between(to_date('02/02/1995', 'DD/MM/YYYY'), to_date('01/01/1995', 'DD/MM/YYYY')), 8)",
        "1.03225806");
    // When both dates are the last day of their month the answer is whole, although the day
    // numbers 31 and 28 differ.
    row("months_between: last days of months",
        "months_between(to_date('31/03/2026', 'DD/MM/YYYY'), to_date('28/02/2026', 'DD/MM/YYYY'))", "1");

    // The number of places does not fit in 32 bits here, nor in the next row, so it must be
    // limited rather than cut down to an int.
    row("round(n): more places than any number has", "round(8.5, 1e10)", "8.5");
    row("trunc(n): to more tens than any number has", "trunc(8, -88811111111888)", "0");
    // The first search value decides how all are compared. '01' is text, so 1 becomes '1' and does
    // not match; in the next row the search value is a number, '01' becomes 1 and matches.
    row("decode: the first search value's type, text", "decode(1, '01', 'sim', 'não')", "não");
    row("decode: the first search value's type, number", "decode('01', 1, 'sim', 'não')", "sim");
    // decode treats two NULLs as equal, unlike the = operator.
    row("decode: NULL matches NULL", "decode(NULL, NULL, 'nulo', 'valor')", "nulo");
    // The first argument sets the type for the rest: as texts '9' comes after '10', while in the
    // next row the numbers put 10 first.
    row("greatest: text first compares texts", "greatest('10', 9)", "9");
    row("greatest: number first compares numbers", "greatest(9, '10')", "10");
    row("greatest: texts", "greatest('HARRY', 'HARRIOT', 'HAROLD')", "HARRY");
    row("least: NULL gives NULL", "nvl(least(1, NULL), -1)", "-1");
    // Oracle pads the shorter of two text literals with blanks before comparing; SQLite would by
    // default find the two different.
    row("=: text literals compare blank-padded", "case when 'a ' = 'a' then 'sim' else 'não' end", "sim");
}

void TestOracleSemantics::expression()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    QFETCH(QString, error);
    const QString sql = QStringLiteral("select %1 v from dual").arg(expression);
    if (error.isEmpty()) {
        // The list must hold exactly one row, so an expression that yields none or several fails
        // as well as one with a wrong value.
        QCOMPARE(m_database->rows(sql), QStringList{result});
        return;
    }
    try {
        const QStringList rows = m_database->rows(sql);
        // Reached only when the expression raised nothing. QFAIL records the failure and returns,
        // and the rows in its message show what came out instead of the error.
        QFAIL(qPrintable(QStringLiteral("no error; the rows are %1").arg(rows.join(u'|'))));
    } catch (const DatabaseError &raised) {
        // Only a part of the message is compared, so a row may name just the ORA code, or the
        // format element when the dialect does not support it. An exception of another type is not
        // caught here.
        QVERIFY2(raised.text().contains(error, Qt::CaseInsensitive), qPrintable(raised.text()));
    }
}

// Nothing here needs a window system, so the test runs on a QCoreApplication and works without a
// display.
QTEST_GUILESS_MAIN(TestOracleSemantics)
#include "tst_oraclesemantics.moc"
