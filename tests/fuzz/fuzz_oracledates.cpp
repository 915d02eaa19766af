// Oracle's datetime format models on the embedded engine: TO_DATE(text, model), TO_CHAR(date,
// model) and the units of TRUNC and ROUND. The input's first line is the text (and, when it is
// a number, the day number to print), the rest the model. What Oracle refuses is an
// OracleError; anything else that goes wrong is a fault.

#include "platform/db/OracleDate.h"
#include "platform/db/OracleError.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzzTextParts(data, size, 2);
    const QString &text = parts[0];
    const QString &model = parts[1];
    refusalAllowed<OracleError>([&] { OracleDate::parse(text, model); });

    bool isNumber = false;
    const double typed = text.toDouble(&isNumber);
    // 1 January 2025 at 18:00, and the number typed.
    QList<double> dayNumbers{45658.75};
    if (isNumber)
        dayNumbers.append(typed);
    for (const double dayNumber : dayNumbers) {
        refusalAllowed<OracleError>([&] { OracleDate::format(dayNumber, model); });
        refusalAllowed<OracleError>([&] { OracleDate::truncate(dayNumber, model); });
        refusalAllowed<OracleError>([&] { OracleDate::round(dayNumber, model); });
    }
    return 0;
}
