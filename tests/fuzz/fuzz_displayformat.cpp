// The display formats of screens and reports on any format text. The input's first line is a
// value (when it reads as a number), the rest the format; every format is tried on a positive,
// a negative and a zero value too, so that each of its sections is taken.

#include "platform/ui/DisplayFormat.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzzTextParts(data, size, 2);
    const QString &format = parts[1];
    QList<double> values{1234.5, -2596.995, 0.0};
    bool isNumber = false;
    if (const double typed = parts[0].toDouble(&isNumber); isNumber)
        values.append(typed);
    for (const double value : values)
        DisplayFormat::formatNumber(value, format);
    return 0;
}
