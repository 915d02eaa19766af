#include "platform/ui/DisplayFormat.h"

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

QString formatSection(double magnitude, const QString &section)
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
    if (first < 0)
        return literal(section);
    const QString pattern = section.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString decimalPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int minDecimals = int(decimalPattern.count(u'0'));
    const int maxDecimals = minDecimals + int(decimalPattern.count(u'#'));
    const int minIntegerDigits = int(integerPattern.count(u'0'));

    QString digits = QString::number(magnitude, 'f', maxDecimals);
    QString integerPart = digits.section(u'.', 0, 0);
    QString fraction = digits.section(u'.', 1, 1);
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integerPart == QLatin1String("0") && minIntegerDigits == 0)
        integerPart.clear();
    integerPart = integerPart.rightJustified(minIntegerDigits, u'0');
    if (pattern.contains(u','))
        integerPart = groupThousands(integerPart);
    const QString number = fraction.isEmpty() ? integerPart : integerPart + u',' + fraction;
    return literal(section.left(first)) + number + literal(section.mid(last + 1));
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    const QStringList parts = sections(format);
    if (value == 0 && parts.size() > 2 && !parts[2].isEmpty())
        return formatSection(0, parts[2]);
    if (value < 0 && parts.size() > 1 && !parts[1].isEmpty())
        return formatSection(-value, parts[1]);
    const QString text = formatSection(std::fabs(value), parts[0]);
    // A negative value that rounds to zero shows no sign.
    const bool showsDigits = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return value < 0 && showsDigits ? u'-' + text : text;
}

} // namespace DisplayFormat
