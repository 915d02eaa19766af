#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

// A date as a clerk types it and the date fields show it.
inline const QString typedDateFormat = QStringLiteral("dd/MM/yyyy");

// What a clerk types stands for a value of the field's kind: numbers with the decimal comma
// the plant's users type (a point is read too), dates as dd/mm/yyyy; blank text is no value.
// Text that stands for no such value throws DatabaseError with the words the user sees.
QVariant typedValue(const QString &text, FieldType type);

// A number as a clerk types it: the decimal comma, no thousands groups.
QString typedText(double number);
