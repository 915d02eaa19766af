#include "platform/db/LibpqResults.h"

#include <QLibrary>

#include <optional>

namespace {

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<LibpqResults> load()
{
    // The same file the driver uses, so this only takes another reference to it.
    QLibrary library(QStringLiteral("pq"), 5);
    LibpqResults api{};
    const bool complete = resolve(library, "PQnfields", api.fieldCount) && resolve(library, "PQftype", api.fieldType)
        && resolve(library, "PQfformat", api.fieldFormat) && resolve(library, "PQfname", api.fieldName)
        && resolve(library, "PQfsize", api.fieldSize) && resolve(library, "PQfmod", api.fieldModifier)
        && resolve(library, "PQntuples", api.rowCount) && resolve(library, "PQgetisnull", api.isNull)
        && resolve(library, "PQgetvalue", api.value) && resolve(library, "PQgetlength", api.length);
    if (!complete)
        return std::nullopt;
    return api;
}

} // namespace

const LibpqResults *LibpqResults::loaded()
{
    static const std::optional<LibpqResults> api = load();
    return api ? &*api : nullptr;
}
