#include "platform/db/SqlLines.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlank(QStringView line) { return line.trimmed().isEmpty(); }

qsizetype indentation(QStringView line)
{
    qsizetype width = 0;
    while (width < line.size() && line[width] == u' ')
        ++width;
    return width;
}

} // namespace

QStringList sqlLines(QAnyStringView text)
{
    const QString whole = text.toString();
    QList<QStringView> lines = QStringView(whole).split(u'\n');
    if (lines.size() > 1 && lines.first().isEmpty())
        lines.removeFirst();
    if (lines.size() > 1 && isBlank(lines.last()))
        lines.removeLast();

    qsizetype common = std::numeric_limits<qsizetype>::max();
    for (QStringView line : lines)
        if (!isBlank(line))
            common = std::min(common, indentation(line));

    QStringList result;
    result.reserve(lines.size());
    for (QStringView line : lines)
        result.append(line.mid(std::min(common, line.size())).toString());
    return result;
}
