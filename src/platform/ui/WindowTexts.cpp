#include "platform/ui/WindowTexts.h"

#include "platform/ui/LanguageDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

QString Translated::in(int language) const
{
    const QString &chosen = language == LanguageDispatcher::Spanish ? spanish
        : language == LanguageDispatcher::English                   ? english
                                                                    : portuguese;
    return chosen.isEmpty() ? portuguese : chosen;
}

WindowTexts::WindowTexts(LanguageDispatcher &dispatcher, QObject *parent) : QObject(parent), m_dispatcher(dispatcher)
{
    connect(&dispatcher, &LanguageDispatcher::languageChanged, this, &WindowTexts::apply);
}

int WindowTexts::language() const { return m_dispatcher.activeLanguage(); }

void WindowTexts::caption(QObject *target, const Translated &text)
{
    Binding binding{target, text, [](QObject *object, const QString &value) {
                        if (auto *button = qobject_cast<QAbstractButton *>(object))
                            button->setText(value);
                        else if (auto *action = qobject_cast<QAction *>(object))
                            action->setText(value);
                        else if (auto *widget = qobject_cast<QWidget *>(object))
                            widget->setWindowTitle(value);
                    }};
    binding.set(target, text.in(language()));
    m_bindings.append(binding);
}

void WindowTexts::hint(QObject *target, const Translated &text)
{
    Binding binding{target, text, [](QObject *object, const QString &value) {
                        if (auto *action = qobject_cast<QAction *>(object))
                            action->setToolTip(value);
                        else if (auto *widget = qobject_cast<QWidget *>(object))
                            widget->setToolTip(value);
                    }};
    binding.set(target, text.in(language()));
    m_bindings.append(binding);
}

void WindowTexts::text(const QString &key, const Translated &text) { m_texts.insert(key, text); }

QString WindowTexts::text(const QString &key) const { return m_texts.value(key).in(language()); }

void WindowTexts::apply()
{
    for (const Binding &binding : m_bindings)
        if (binding.target)
            binding.set(binding.target, binding.text.in(language()));
}
