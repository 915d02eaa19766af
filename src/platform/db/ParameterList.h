#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Named parameter values, names compared without case (as Oracle compares bind names).
class ParameterList
{
public:
    void set(const QString &name, const QVariant &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                return;
            }
        }
        m_entries.append({name, value});
    }

    QVariant value(const QString &name) const
    {
        for (const auto &entry : m_entries)
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return entry.second;
        return {};
    }

    bool contains(const QString &name) const
    {
        for (const auto &entry : m_entries)
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void clear() { m_entries.clear(); }
    const QList<std::pair<QString, QVariant>> &entries() const { return m_entries; }

private:
    QList<std::pair<QString, QVariant>> m_entries;
};
