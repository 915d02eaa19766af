#include "platform/ui/NumEdit.h"

#include "platform/ui/DisplayFormat.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/WindowEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

NumEdit::NumEdit(QWidget *parent) : QLineEdit(parent)
{
    showValue(false);
    // The value follows the typing, so that a field's exit check reads what was typed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_value = typedValue(); });
}

double NumEdit::value() const { return m_value; }

double NumEdit::typedValue() const
{
    QString typed = text();
    return typed.remove(u'.').replace(u',', u'.').toDouble();
}

void NumEdit::setValue(double value)
{
    m_value = value;
    showValue(hasFocus());
}

void NumEdit::setDecimals(int decimals)
{
    m_decimals = decimals;
    showValue(hasFocus());
}

void NumEdit::setThousandsSeparator(bool shown)
{
    m_thousandsSeparator = shown;
    showValue(hasFocus());
}

void NumEdit::showValue(bool editing)
{
    const QString decimals = m_decimals > 0 ? QStringLiteral(".") + QString(m_decimals, u'0') : QString();
    const bool separated = m_thousandsSeparator && !editing;
    setText(DisplayFormat::formatNumber(m_value, (separated ? QStringLiteral("#,0") : QStringLiteral("0")) + decimals));
}

void NumEdit::keyPressEvent(QKeyEvent *event)
{
    if (onKeyDown && onKeyDown(event))
        return;
    const QString typed = event->text();
    if (typed == QLatin1String("-")) {
        setValue(-value());
        return;
    }
    if (typed == QLatin1String(",") || typed == QLatin1String(".")) {
        if (m_decimals == 0 || text().contains(u','))
            QApplication::beep();
        else
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (!typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isDigit()) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumEdit::focusInEvent(QFocusEvent *event)
{
    showValue(true);
    QLineEdit::focusInEvent(event);
    // After the mouse press that may have placed the cursor.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
    if (onEnter)
        EventGuard::run(onEnter);
}

void NumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showValue(false);
    if (onExit && leavesForAnotherControl(event->reason()) && !EventGuard::run(onExit))
        QTimer::singleShot(0, this, [this] { setFocus(); });
}
