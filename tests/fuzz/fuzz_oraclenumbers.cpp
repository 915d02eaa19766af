// Oracle's number format models on the embedded engine: TO_NUMBER(text) and TO_NUMBER(text,
// model), and TO_CHAR(number, model) of what was read. The input's first line is the text, the
// rest the model. What Oracle refuses is an OracleError; anything else that goes wrong is a
// fault.

#include "platform/db/OracleError.h"
#include "platform/db/OracleNumber.h"

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzzTextParts(data, size, 2);
    const QString &text = parts[0];
    const QString &model = parts[1];
    refusalAllowed<OracleError>([&] { OracleNumber::parse(text, model); });

    QStringList decimals{QStringLiteral("-1234.565")};
    refusalAllowed<OracleError>([&] { decimals.append(OracleNumber::parse(text)); });
    for (const QString &decimal : decimals) {
        refusalAllowed<OracleError>([&] { OracleNumber::format(decimal, model); });
        OracleNumber::toText(decimal);
    }
    return 0;
}
