#pragma once

#include <libpq-fe.h>

// The few libpq functions that read a query's result, taken from the client library Qt's
// PostgreSQL driver has loaded. The data layer links no client library of its own: libpq
// brings some twenty libraries (TLS, Kerberos, LDAP) whose loading a workstation on the
// embedded engine would pay at every start.
struct LibpqResults
{
    decltype(&PQnfields) fieldCount;
    decltype(&PQftype) fieldType;
    decltype(&PQfformat) fieldFormat;
    decltype(&PQfname) fieldName;
    decltype(&PQfsize) fieldSize;
    decltype(&PQfmod) fieldModifier;
    decltype(&PQntuples) rowCount;
    decltype(&PQgetisnull) isNull;
    decltype(&PQgetvalue) value;
    decltype(&PQgetlength) length;

    // Null when the library or one of its functions cannot be found.
    static const LibpqResults *loaded();
};
