#include "platform/ui/TypedValue.h"

#include "platform/db/DatabaseError.h"

#include <QDate>

QVariant typedValue(const QString &text, FieldType type)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (type) {
    case FieldType::Float: {
        bool ok = false;
        const double number = QString(trimmed).replace(u',', u'.').toDouble(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' não é um valor numérico válido").arg(trimmed));
        return number;
    }
    case FieldType::DateTime: {
        const QDate date = QDate::fromString(trimmed, typedDateFormat);
        if (!date.isValid())
            throw DatabaseError(QStringLiteral("'%1' não é uma data válida").arg(trimmed));
        return date.startOfDay();
    }
    default:
        return text;
    }
}

QString typedText(double number) { return QString::number(number, 'g', 15).replace(u'.', u','); }
