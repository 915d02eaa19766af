// TO_CHAR, TO_DATE and TO_NUMBER as the embedded engine runs them (OracleFunctions), with
// TRUNC and ROUND, whose second argument is a unit or a number of places. The value is bound
// as the engine's text, any bytes as a column may hold them, and, when it reads as one, as a
// number; the model as text. The input's first line is the value, the rest the model. The
// engine reports what Oracle refuses as the statement's error; anything else that goes wrong
// is a fault.

#include "platform/db/OracleFunctions.h"

#include "FuzzInput.h"

#include <QByteArray>

#include <sqlite3.h>

#include <string_view>

namespace {

const char *const conversions[] = {
    "SELECT to_char(?1, ?2)",   "SELECT to_date(?1, ?2)",
    "SELECT to_number(?1, ?2)", "SELECT to_char(to_date(?1, ?2), ?2)",
    "SELECT trunc(?1, ?2)",     "SELECT round(?1, ?2)",
};

// An engine of its own with Oracle's built-ins, its statements prepared once.
struct Engine
{
    sqlite3 *engine = nullptr;
    QList<sqlite3_stmt *> statements;

    Engine()
    {
        sqlite3_open(":memory:", &engine);
        OracleFunctions::registerOn(engine, QStringLiteral("OPERADOR"));
        for (const char *sql : conversions) {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(engine, sql, -1, &statement, nullptr);
            fuzzRequire(statement != nullptr, "the engine has the conversion functions");
            statements.append(statement);
        }
    }
};

void run(sqlite3_stmt *statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {}
    sqlite3_reset(statement);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Engine engine;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t lineEnd = input.find('\n');
    const std::string_view value = input.substr(0, lineEnd);
    const std::string_view model = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    bool isNumber = false;
    const double number = QByteArray(value.data(), qsizetype(value.size())).toDouble(&isNumber);
    for (sqlite3_stmt *statement : engine.statements) {
        sqlite3_bind_text(statement, 2, model.data(), int(model.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
        run(statement);
        if (isNumber) {
            sqlite3_bind_double(statement, 1, number);
            run(statement);
        }
    }
    return 0;
}
