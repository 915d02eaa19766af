#include "platform/ui/DisplayFormat.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace DisplayFormat {
namespace {

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

// Splits at ';' outside quotes.
QStringList sections(const QString &format)
{
    QStringList result{QString()};
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'"' || c == u'\'')
            quoted = !quoted;
        if (c == u';' && !quoted)
            result.append(QString());
        else
            result.last().append(c);
    }
    return result;
}

QString literal(const QString &text)
{
    QString result = text;
    result.remove(u'"');
    result.remove(u'\'');
    return result;
}

QString groupThousands(const QString &digits)
{
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += u'.';
        result += digits[i];
    }
    return result;
}

// One section of a format, taken apart once.
struct Section
{
    // An empty section gives way to the first one.
    bool empty = true;
    // A section without digit placeholders prints its text only.
    bool literalOnly = true;
    QString prefix;
    QString suffix;
    int minDecimals = 0;
    int maxDecimals = 0;
    int minIntegerDigits = 0;
    bool groupsThousands = false;
};

Section parseSection(const QString &section)
{
    qsizetype first = -1;
    qsizetype last = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (section[i] == u'"' || section[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && isPlaceholder(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    Section parsed;
    parsed.empty = section.isEmpty();
    if (first < 0) {
        parsed.prefix = literal(section);
        return parsed;
    }
    const QString pattern = section.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString decimalPattern = point < 0 ? QString() : pattern.mid(point + 1);
    parsed.literalOnly = false;
    parsed.prefix = literal(section.left(first));
    parsed.suffix = literal(section.mid(last + 1));
    parsed.minDecimals = int(decimalPattern.count(u'0'));
    parsed.maxDecimals = parsed.minDecimals + int(decimalPattern.count(u'#'));
    parsed.minIntegerDigits = int(integerPattern.count(u'0'));
    parsed.groupsThousands = pattern.contains(u',');
    return parsed;
}

// Adds one unit in the last place of a text of digits (a point may stand among them).
QString carried(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'.')
            continue;
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

// The values shown were decimals in the database: 2596.995 rounds to 2597.00 as that
// decimal, not down as the binary double nearest to it (2596.99499...). Fifteen significant
// digits give back the decimal the double was made from; it is then rounded half up.
QString roundedDecimal(double magnitude, int decimals)
{
    if (!std::isfinite(magnitude))
        return QString::number(magnitude);
    const int integerDigits = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 1;
    const int exactDecimals = std::max(decimals, 15 - integerDigits);
    const QString exact = QString::number(magnitude, 'f', exactDecimals);
    if (exactDecimals == decimals)
        return exact;
    const qsizetype point = exact.indexOf(u'.');
    QString kept = exact.left(decimals == 0 ? point : point + 1 + decimals);
    return exact[point + 1 + decimals] >= u'5' ? carried(kept) : kept;
}

QString formatSection(double magnitude, const Section &section)
{
    if (section.literalOnly)
        return section.prefix;
    const QString digits = roundedDecimal(magnitude, section.maxDecimals);
    const qsizetype point = digits.indexOf(u'.');
    QString integerPart = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (fraction.size() > section.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integerPart == QLatin1String("0") && section.minIntegerDigits == 0)
        integerPart.clear();
    integerPart = integerPart.rightJustified(section.minIntegerDigits, u'0');
    if (section.groupsThousands)
        integerPart = groupThousands(integerPart);
    const QString number = fraction.isEmpty() ? integerPart : integerPart + u',' + fraction;
    return section.prefix + number + section.suffix;
}

// A grid formats every cell of a column with the same few formats: each is parsed once. The
// formats are the code's own, a handful; the remembered ones are still never let grow
// without limit, whatever formats come.
constexpr qsizetype maxParsedFormats = 256;

const QList<Section> &parsedFormat(const QString &format)
{
    thread_local QHash<QString, QList<Section>> parsed;
    auto found = parsed.find(format);
    if (found == parsed.end()) {
        if (parsed.size() >= maxParsedFormats)
            parsed.clear();
        QList<Section> sectionList;
        for (const QString &section : sections(format))
            sectionList.append(parseSection(section));
        found = parsed.insert(format, sectionList);
    }
    return *found;
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    const QList<Section> &parsed = parsedFormat(format);
    if (value == 0 && parsed.size() > 2 && !parsed[2].empty)
        return formatSection(0, parsed[2]);
    if (value < 0 && parsed.size() > 1 && !parsed[1].empty)
        return formatSection(-value, parsed[1]);
    const QString text = formatSection(std::fabs(value), parsed[0]);
    // A negative value that rounds to zero shows no sign.
    const bool showsDigits = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return value < 0 && showsDigits ? u'-' + text : text;
}

} // namespace DisplayFormat
