#include "platform/ui/LanguageDispatcher.h"

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language == m_active)
        return;
    m_active = language;
    emit languageChanged(language);
}
