#pragma once

#include "platform/db/Query.h"

// The plant's label layouts, registered by label length: where in a label of that length the
// box number lies. Knows no window; a label it cannot read comes back with the message the
// clerk is to see.
//
//   BarcodeLayouts layouts(db);
//   const BarcodeLayouts::BoxNumber read = layouts.boxNumber(label, factoryPrinted);
//   if (!read.refusal.isEmpty()) ...show read.refusal...; else ...look up read.box...;
class BarcodeLayouts
{
public:
    explicit BarcodeLayouts(Database &db);

    struct BoxNumber
    {
        QString box;
        // Empty when the label was read.
        QString refusal;
    };

    // The box number of `label` (blanks at its ends do not count). Where the company prints
    // its factory code on its labels (`factoryPrinted`), that code's digits, which follow the
    // box number's, are part of it.
    BoxNumber boxNumber(const QString &label, bool factoryPrinted);

private:
    // Reopens the layout's fields for labels of `length` characters: `column` only, or every
    // field when it is empty.
    void find(double length, const QString &column);
    BoxNumber read(const QString &code, bool factoryPrinted);

    Query m_fields;
};
