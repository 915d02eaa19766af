#include "FaultyServerLink.h"

#include <dlfcn.h>

namespace {

constexpr const char *cancelled = "DO $$BEGIN RAISE EXCEPTION 'canceling statement due to user request' "
                                  "USING ERRCODE = 'query_canceled'; END$$";

// Qt's driver loads libpq with itself, out of the process's global scope: asked by name.
template <typename Function>
Function real(const char *name)
{
    static void *const library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_LOCAL);
    return reinterpret_cast<Function>(dlsym(library, name));
}

const char *sent(const char *query) { return FaultyServerLink::statements().failsNow() ? cancelled : query; }

} // namespace

// Qt's driver sends every statement through these two calls of libpq.
extern "C" {

struct pg_conn;
struct pg_result;

__attribute__((visibility("default"))) int PQsendQuery(pg_conn *connection, const char *query)
{
    static const auto send = real<int (*)(pg_conn *, const char *)>("PQsendQuery");
    return send(connection, sent(query));
}

__attribute__((visibility("default"))) pg_result *PQexec(pg_conn *connection, const char *query)
{
    static const auto exec = real<pg_result *(*)(pg_conn *, const char *)>("PQexec");
    return exec(connection, sent(query));
}

} // extern "C"

namespace FaultyServerLink {

FaultCountdown &statements()
{
    static FaultCountdown countdown;
    return countdown;
}

} // namespace FaultyServerLink
