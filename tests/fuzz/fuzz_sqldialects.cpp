// Every dialect's translation of any statement text. A text a dialect cannot translate is
// refused with a DatabaseError naming why; a crash, undefined behaviour or a hang is a fault.
// The engines are stood in for by answers about what they hold: once everything (every dotted
// name is a routine, a session table, a sequence, a reserved word), once nothing, so that every
// rule rewrites and keeps its hands off in turn.

#include "platform/db/DatabaseError.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/PostgresDialect.h"
#include "platform/db/SqliteDialect.h"

#include "FuzzInput.h"

namespace {

QSet<QString> every(const QSet<QString> &names) { return names; }
QSet<QString> none(const QSet<QString> &) { return {}; }

struct Dialects
{
    OracleDialect oracle;
    SqliteDialect sqliteWithEverything{every, every};
    SqliteDialect sqliteWithNothing{none, none};
    PostgresDialect postgresWithEverything{{every, every, every, every}};
    PostgresDialect postgresWithNothing{{none, none, none, none}};

    QList<const SqlDialect *> all() const
    {
        return {&oracle, &sqliteWithEverything, &sqliteWithNothing, &postgresWithEverything, &postgresWithNothing};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Fresh dialects for each input: a dialect remembers what it translated.
    const Dialects dialects;
    const QString sql = fuzzText(data, size);
    for (const SqlDialect *dialect : dialects.all())
        refusalAllowed<DatabaseError>([&] { dialect->translate(sql); });
    return 0;
}
