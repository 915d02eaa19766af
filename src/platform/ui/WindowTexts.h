#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class LanguageDispatcher;

// A text in the module's three languages; an empty translation falls back to Portuguese.
struct Translated
{
    QString portuguese;
    QString spanish;
    QString english;

    QString in(int language) const;
};

// A window's captions, hints and numbered texts ("IDS_0") in the three languages,
// following the language dispatcher.
class WindowTexts : public QObject
{
    Q_OBJECT
public:
    WindowTexts(LanguageDispatcher &dispatcher, QObject *parent);

    // A button's or menu entry's caption, or a widget's window title.
    void caption(QObject *target, const Translated &text);
    void hint(QObject *target, const Translated &text);
    void text(const QString &key, const Translated &text);
    QString text(const QString &key) const;

    int language() const;

private:
    void apply();

    struct Binding
    {
        QPointer<QObject> target;
        Translated text;
        std::function<void(QObject *, const QString &)> set;
    };
    LanguageDispatcher &m_dispatcher;
    QList<Binding> m_bindings;
    QHash<QString, Translated> m_texts;
};
