#pragma once

#include "platform/db/Field.h"

#include <QList>

// What a data set exposes of its current record to code that only inspects it.
class EditableRecord
{
public:
    enum class State { Inactive, Browse, Edit, Insert };

    virtual ~EditableRecord() = default;
    virtual State state() const = 0;
    virtual bool hasCurrentRecord() const = 0;
    virtual const QList<Field> &fields() const = 0;
};
