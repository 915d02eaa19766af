#pragma once

#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// One column of the current row: its name as the engine reports it, its kind and its value.
class Field
{
public:
    Field(QString name, FieldType type, int size = 0) : m_name(std::move(name)), m_type(type), m_size(size) {}

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    // The declared length of a text column in characters; 0 when it has none.
    int size() const { return m_size; }

    const QVariant &value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    // The value as read from the database, before any edit of the current record.
    const QVariant &oldValue() const { return m_oldValue; }
    void setOldValue(const QVariant &value) { m_oldValue = value; }
    bool isLargeObject() const { return m_type == FieldType::Blob; }
    // Set when a large object is written during an edit (large objects are not compared).
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    bool isNull() const { return m_value.isNull(); }
    // Numbers in their shortest form, dates as dd/mm/yyyy (with the time when it has one).
    QString asString() const;
    double asFloat() const { return m_value.toDouble(); }
    int asInteger() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const { return m_value.toByteArray(); }

private:
    QString m_name;
    FieldType m_type;
    int m_size = 0;
    QVariant m_value;
    QVariant m_oldValue;
    bool m_modified = false;
};
