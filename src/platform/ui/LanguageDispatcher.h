#pragma once

#include <QObject>

// The active language of the module's windows: 1 Portuguese, 2 Spanish, 3 English.
// Windows that translate their captions listen to `languageChanged`.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language);

signals:
    void languageChanged(int language);

private:
    int m_active = Portuguese;
};
