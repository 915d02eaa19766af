#include "platform/ui/GridLocalizer.h"

#include <QFile>
#include <QList>
#include <QTextStream>

namespace {

struct Section
{
    QString name;
    QHash<QString, QString> texts;
};

// Sections in the order the file lists them: the position chosen by the caller counts
// in that order.
QList<Section> readSections(QFile &file)
{
    QList<Section> sections;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (!sections.isEmpty() && line.contains(u'=') && !line.startsWith(u';'))
            sections.last().texts.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed());
    }
    return sections;
}

} // namespace

bool GridLocalizer::load(const QString &path, int position)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QList<Section> sections = readSections(file);
    if (sections.isEmpty())
        return false;
    const Section &chosen = sections.at(std::clamp(position, 0, int(sections.size()) - 1));
    m_language = chosen.name;
    m_texts = chosen.texts;
    m_active = true;
    return true;
}

QString GridLocalizer::text(const QString &key, const QString &builtIn) const
{
    return m_active ? m_texts.value(key, builtIn) : builtIn;
}
