#pragma once

#include <QHash>
#include <QString>

// Translations of the grids' own texts (menus, footers, captions) from an INI file: one
// section per language, one key per text. Inactive (built-in texts) until a file is loaded.
class GridLocalizer
{
public:
    // Loads the file and selects the language at `position` (0-based, clamped to the
    // languages the file holds). A missing or empty file leaves the localizer inactive.
    bool load(const QString &path, int position);

    bool isActive() const { return m_active; }
    const QString &language() const { return m_language; }
    QString text(const QString &key, const QString &builtIn) const;

private:
    bool m_active = false;
    QString m_language;
    QHash<QString, QString> m_texts;
};
