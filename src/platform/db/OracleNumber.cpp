/*
 * Converts numbers between doubles, plain decimal text and text shaped by a number format model,
 * working on strings of decimal digits so that rounding is decimal and not binary. The functions
 * share one plain form, built by join: a dot as the mark, no exponent, no surplus zeros, no
 * negative zero. Formatting reads the model first, rounds to its decimals, lays out the digits,
 * then adds currency and sign, and checks the width last. Parsing with a model reads the same
 * elements and strips them from the text before the digits are joined. The session's national
 * marks appear only in text coming in or going out, and refused input or models raise OracleError.
 */
#include "platform/db/OracleNumber.h"

#include "platform/db/OracleError.h"
#include "platform/db/SessionNls.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace OracleNumber {
namespace {

// The value as its digits and the position of the decimal point among them.
struct Digits
{
    bool negative = false;
    QString digits;
    // May lie outside the digits: with digits 123, a point of -2 means 0.00123 and a point of 5
    // means 12300. join fills in the missing zeros.
    qsizetype point = 0;
};

Digits split(const QString &decimal)
{
    Digits parts;
    QString text = decimal;
    if (text.startsWith(u'-')) {
        parts.negative = true;
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(u'.');
    parts.point = point < 0 ? text.size() : point;
    parts.digits = point < 0 ? text : text.left(point) + text.mid(point + 1);
    return parts;
}

// Restores the plain form whatever zeros the caller left in: 00123 with point 3 gives 1.23, and
// 000 with point 1 and the negative flag gives 0, without a sign.
QString join(Digits parts)
{
    if (parts.point < 0) {
        parts.digits.prepend(QString(-parts.point, u'0'));
        parts.point = 0;
    }
    if (parts.point > parts.digits.size())
        parts.digits.append(QString(parts.point - parts.digits.size(), u'0'));
    QString integer = parts.digits.left(parts.point);
    QString fraction = parts.digits.mid(parts.point);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? integer : integer + u'.' + fraction;
    return parts.negative && text != QLatin1String("0") ? u'-' + text : text;
}

QString roundDigits(const QString &decimal, int places, bool roundHalfUp)
{
    Digits parts = split(decimal);
    // Number of leading digits that survive. Negative places count to the left of the point, so
    // 1250 at -2 keeps two digits and rounds to 1300.
    const qsizetype keep = parts.point + places;
    // The value is less than a tenth of the rounding unit here, as with 5 rounded to hundreds, so
    // not even its first digit can round it up.
    if (keep < 0)
        return QStringLiteral("0");
    if (keep >= parts.digits.size())
        return join(parts);
    // Only the first dropped digit decides, and the sign plays no part, so halves move away from
    // zero: 2.5 gives 3 and -2.5 gives -3.
    const bool up = roundHalfUp && parts.digits[keep] >= u'5';
    // Dropped digits become zeros instead of being cut off, so that the point keeps its place when
    // keep falls inside the integer part.
    parts.digits = parts.digits.left(keep) + QString(parts.digits.size() - keep, u'0');
    if (up) {
        // Carries through the nines. 99.96 to one place has digits 9996 and keeps three; they turn
        // into 0000, the carry runs off the front, and 10000 with the point moved to 3 reads as
        // 100.
        qsizetype i = keep - 1;
        while (i >= 0 && parts.digits[i] == u'9')
            parts.digits[i--] = u'0';
        if (i >= 0) {
            parts.digits[i] = QChar(parts.digits[i].unicode() + 1);
        } else {
            parts.digits.prepend(u'1');
            ++parts.point;
        }
    }
    return join(parts);
}

// A number format model, element by element.
struct NumberModel
{
    // Leading is the default when the model names no sign: a minus or a blank before the number.
    // It also serves parseModel as the mark that no sign element has been read yet, so a second
    // one is refused.
    enum class Sign { Leading, LeadingS, TrailingS, Minus, Brackets };

    bool fillMode = false;
    bool blankZero = false;
    Sign sign = Sign::Leading;
    QString currency;     // $, L or C: before the digits
    QString integerPart;  // 9, 0 and group separators as printed
    QString fractionPart; // 9 and 0
    bool hasDecimalMark = false;
    QChar decimalMark;
};

[[noreturn]] void invalidModel() { throw OracleError(QStringLiteral("ORA-01481: invalid number format model")); }

// Reads the model from left to right without regard to case; each branch moves i past its own
// element. Anything unknown or out of place raises ORA-01481.
NumberModel parseModel(const QString &model)
{
    NumberModel parsed;
    const QString upper = model.toUpper();
    bool digitsSeen = false;
    bool signEnds = false; // MI, PR and a trailing S end the model
    for (qsizetype i = 0; i < upper.size();) {
        if (signEnds)
            invalidModel();
        const QStringView rest = QStringView(upper).mid(i);
        const QChar c = upper[i];
        // Tested before the other elements so that these fail with an error naming them, not as an
        // invalid model. format answers a bare TM or TM9 before it gets here; the model of parse,
        // or FMTM9, does reach this test.
        for (const char *element : {"EEEE", "RN", "TM", "V", "X", "U"}) {
            if (rest.startsWith(QLatin1String(element)))
                throw OracleError::unsupported(
                    QStringLiteral("the number format element %1").arg(QLatin1String(element)));
        }
        if (rest.startsWith(QLatin1String("FM"))) {
            if (i != 0)
                invalidModel();
            parsed.fillMode = true;
            i += 2;
        } else if (rest.startsWith(QLatin1String("MI")) || rest.startsWith(QLatin1String("PR"))) {
            if (!digitsSeen || parsed.sign != NumberModel::Sign::Leading)
                invalidModel();
            parsed.sign = c == u'M' ? NumberModel::Sign::Minus : NumberModel::Sign::Brackets;
            signEnds = true;
            i += 2;
        } else if (c == u'S') {
            if (parsed.sign != NumberModel::Sign::Leading)
                invalidModel();
            // The same letter means two things: in S999 the sign goes in front and the model
            // continues, in 999S it follows the number and nothing may come after it.
            parsed.sign = digitsSeen ? NumberModel::Sign::TrailingS : NumberModel::Sign::LeadingS;
            signEnds = digitsSeen;
            ++i;
        } else if (c == u'$' || c == u'L' || c == u'C') {
            if (!parsed.currency.isEmpty())
                invalidModel();
            // Ten characters are kept for the local currency symbol, blank-padded on its left.
            parsed.currency = c == u'$' ? QStringLiteral("$")
                : c == u'L'             ? QString::fromUtf8(SessionNls::currency).rightJustified(10, u' ')
                                        : QString::fromLatin1(SessionNls::isoCurrency);
            ++i;
        } else if (c == u'B') {
            parsed.blankZero = true;
            ++i;
        } else if (c == u'9' || c == u'0') {
            digitsSeen = true;
            (parsed.hasDecimalMark ? parsed.fractionPart : parsed.integerPart) += c;
            ++i;
        } else if (c == u',' || c == u'G') {
            if (!digitsSeen || parsed.hasDecimalMark)
                invalidModel();
            parsed.integerPart += c == u',' ? u',' : QChar(SessionNls::groupMark);
            ++i;
        } else if (c == u'.' || c == u'D') {
            if (parsed.hasDecimalMark)
                invalidModel();
            parsed.hasDecimalMark = true;
            parsed.decimalMark = c == u'.' ? u'.' : QChar(SessionNls::decimalMark);
            // A mark counts as digits seen, so that an S, MI or PR after it is taken as trailing
            // even when no integer positions came before.
            digitsSeen = true;
            ++i;
        } else {
            invalidModel();
        }
    }
    return parsed;
}

bool isDigitPosition(QChar c) { return c == u'9' || c == u'0'; }

qsizetype digitPositions(const QString &part) { return std::count_if(part.begin(), part.end(), isDigitPosition); }

// The integer part laid over the model's positions: 0 forces the zeros from its place on,
// a separator shows only between printed digits.
QString layIntegerDigits(const NumberModel &model, const QString &digits)
{
    // Filled from the right. 12 in 9,999 runs out of digits before the comma, which turns blank
    // along with the position before it; in 0,999 the zero forces both and the result is 0,012.
    const qsizetype firstZero = model.integerPart.indexOf(u'0');
    QString text;
    qsizetype next = digits.size() - 1;
    for (qsizetype i = model.integerPart.size() - 1; i >= 0; --i) {
        const QChar c = model.integerPart[i];
        const bool forced = firstZero >= 0 && i >= firstZero && !model.blankZero;
        if (isDigitPosition(c))
            text.prepend(next >= 0 ? digits[next--] : forced ? u'0' : u' ');
        else
            text.prepend(next >= 0 || forced ? c : u' ');
    }
    return text;
}

// Index of the first character that is not a blank, or the length if all are blank. Currency and
// sign are inserted there, so they stand directly against the number and the padding stays on the
// left.
qsizetype firstPrinted(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i;
}

QString withSign(const NumberModel &model, QString text, bool negative)
{
    switch (model.sign) {
    case NumberModel::Sign::Leading:
        return text.insert(firstPrinted(text), negative ? u'-' : u' ');
    case NumberModel::Sign::LeadingS:
        return text.insert(firstPrinted(text), negative ? u'-' : u'+');
    case NumberModel::Sign::TrailingS:
        return text + (negative ? u'-' : u'+');
    // A blank takes the place of the minus on positive numbers, and PR likewise puts blanks for
    // its brackets, so both signs give the same width.
    case NumberModel::Sign::Minus:
        return text + (negative ? u'-' : u' ');
    case NumberModel::Sign::Brackets:
        return negative ? text.insert(firstPrinted(text), u'<') + u'>' : u' ' + text + u' ';
    }
    return text;
}

} // namespace

QString decimalText(double value)
{
    // Infinity and NaN have no digits to split, so they must be refused before the text is taken
    // apart.
    if (!std::isfinite(value))
        throw OracleError(QStringLiteral("ORA-01426: numeric overflow"));
    // d.dddddddddddddde±x: fifteen significant digits, as a double holds them faithfully.
    const QString scientific = QString::number(value, 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    Digits parts = split(scientific.left(e));
    // Applying the exponent is just moving the point: 0.00123 arrives as 1.23 with exponent -3,
    // the point goes from 1 to -2, and join writes the zeros.
    parts.point += scientific.mid(e + 1).toInt();
    return join(parts);
}

// Stays away from the double overload, whose fifteen significant digits would lose the end of a
// large 64-bit integer.
QString decimalText(qint64 value) { return QString::number(value); }

double toDouble(const QString &decimal) { return decimal.toDouble(); }

// An exact comparison is enough only for text in the plain form, where zero has a single spelling;
// 0.00 would not match.
bool isZero(const QString &decimal) { return decimal == QLatin1String("0"); }

QString rounded(const QString &decimal, int places) { return roundDigits(decimal, places, true); }
QString truncated(const QString &decimal, int places) { return roundDigits(decimal, places, false); }

// The zero before the mark is dropped, so 0.5 prints as .5 and -0.5 as -.5, with the session's
// mark in place of the dot. A plain 0 stays.
QString toText(const QString &decimal)
{
    QString text = decimal;
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text.replace(u'.', QChar(SessionNls::decimalMark));
}

QString format(const QString &decimal, const QString &model)
{
    const QString upper = model.toUpper();
    if (upper == QLatin1String("TM") || upper == QLatin1String("TM9"))
        return toText(decimal);
    const NumberModel parsed = parseModel(model);
    const qsizetype decimals = digitPositions(parsed.fractionPart);
    // Rounding comes before the split because a carry can add an integer digit: 99.96 under 99.9
    // becomes 100, which no longer fits and ends up as number signs.
    const Digits value = split(rounded(decimal, int(decimals)));
    QString integerDigits = value.digits.left(value.point);
    QString fractionDigits = value.digits.mid(value.point).leftJustified(decimals, u'0');
    // A lone zero before decimals is left to the model: 0.5 prints as .50 under 9.99 but as 0.50
    // under 0.99, where the position forces it.
    if (integerDigits == QLatin1String("0") && (decimals > 0 || parsed.blankZero))
        integerDigits.clear();

    QString text = layIntegerDigits(parsed, integerDigits);
    if (parsed.hasDecimalMark) {
        if (parsed.fillMode) {
            // FM drops trailing zeros only after the last 0 of the model. The mark itself remains,
            // so 12 under FM99.9 gives "12." with nothing behind it.
            const qsizetype lastForced = parsed.fractionPart.lastIndexOf(u'0') + 1;
            while (fractionDigits.size() > lastForced && fractionDigits.endsWith(u'0'))
                fractionDigits.chop(1);
        }
        text += parsed.decimalMark + fractionDigits;
    }
    if (!parsed.currency.isEmpty())
        text.insert(firstPrinted(text), parsed.currency);
    // Must follow the currency, since each is inserted before the first printed character: -12
    // under $999 becomes $12 and then -$12.
    text = withSign(parsed, text, value.negative);
    // Separators don't count as room for digits. The finished text is replaced as a whole, so the
    // number signs cover the full width, sign and currency included.
    if (integerDigits.size() > digitPositions(parsed.integerPart))
        text = QString(text.size(), u'#');
    return parsed.fillMode ? text.trimmed() : text;
}

QString parse(const QString &text)
{
    // Allows one mark, dot or comma, and no grouping: 1,234 is read as 1.234, and 1,234.5 is
    // refused.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+[.,]?\\d*|[.,]\\d+)([eE][+-]?\\d+)?$"));
    QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        throw OracleError(QStringLiteral("ORA-01722: invalid number"));
    trimmed.replace(u',', u'.');
    if (trimmed.startsWith(u'+'))
        trimmed.remove(0, 1);
    // Without an exponent the digits are kept as written, however many there are. With one, the
    // value passes through a double and comes back with fifteen significant digits.
    if (!trimmed.contains(u'e', Qt::CaseInsensitive))
        return join(split(trimmed.startsWith(u'.')                      ? u'0' + trimmed
                              : trimmed.startsWith(QLatin1String("-.")) ? trimmed.insert(1, u'0')
                                                                        : trimmed));
    return decimalText(trimmed.toDouble());
}

QString parse(const QString &text, const QString &model)
{
    const NumberModel parsed = parseModel(model);
    const auto invalid = [] { return OracleError(QStringLiteral("ORA-01722: invalid number")); };
    QString rest = text.trimmed();
    bool negative = false;
    // The sign is taken off first, then the currency, so the text must read -$5 and not $-5. A
    // sign in front is also accepted for models with a trailing sign when the text has none at its
    // end.
    if (parsed.sign == NumberModel::Sign::Brackets && rest.startsWith(u'<') && rest.endsWith(u'>')) {
        negative = true;
        rest = rest.mid(1, rest.size() - 2);
    } else if ((parsed.sign == NumberModel::Sign::TrailingS || parsed.sign == NumberModel::Sign::Minus)
               && (rest.endsWith(u'-') || rest.endsWith(u'+'))) {
        negative = rest.endsWith(u'-');
        rest.chop(1);
    } else if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.startsWith(u'-');
        rest.remove(0, 1);
    }
    const QString currency = parsed.currency.trimmed();
    if (!currency.isEmpty()) {
        if (!rest.startsWith(currency))
            throw invalid();
        rest.remove(0, currency.size());
    }
    const QChar group = parsed.integerPart.contains(u',') ? u',' : QChar(SessionNls::groupMark);
    // A text without the mark is all integer part. If the model has no mark, one in the text stays
    // in the integer part and fails the digit check below.
    const qsizetype mark = parsed.hasDecimalMark ? rest.indexOf(parsed.decimalMark) : -1;
    QString integer = mark < 0 ? rest : rest.left(mark);
    const QString fraction = mark < 0 ? QString() : rest.mid(mark + 1);
    if (parsed.integerPart.contains(group))
        integer.remove(group);
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    // Digits beyond the model's positions are refused, not rounded: 1.234 does not fit 9.99.
    // Leading zeros in the text count as positions too.
    if (!digits.match(integer).hasMatch() || !digits.match(fraction).hasMatch() || (integer + fraction).isEmpty()
        || integer.size() > digitPositions(parsed.integerPart) || fraction.size() > digitPositions(parsed.fractionPart))
        throw invalid();
    // The integer length is the point: 1,234.5 under 9,999.99 gives digits 12345 with point 4,
    // which join writes as 1234.5.
    return join({negative, integer + fraction, integer.size()});
}

} // namespace OracleNumber
