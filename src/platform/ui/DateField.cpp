#include "platform/ui/DateField.h"

DateField::DateField(QWidget *parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

QDate DateField::date() const { return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy")); }

void DateField::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}
