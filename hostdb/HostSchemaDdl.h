#pragma once

#include <QString>
#include <QStringList>

// The host's tables and indexes on PostgreSQL, translated from the very scripts that create
// the embedded schema, so that a column added there reaches both engines.
namespace HostSchemaDdl {

struct Translation
{
    QStringList statements; // PostgreSQL DDL, to run in order
    QStringList leftOut;    // the scripts' other statements (rows, views), not translated
};

// One schema's script (`CREATE TABLE schema.table (...)`, `CREATE [UNIQUE] INDEX
// schema.index ON table (...)`, and its sequences, rows of `schema.sequence_state`) as
// PostgreSQL DDL, the schema's creation first. Throws
// DatabaseError naming a column type it has no PostgreSQL type for.
Translation toPostgres(const QString &schema, const QString &script);

// Every host schema, from the embedded schema's own scripts.
Translation hostSchemasOnPostgres();

} // namespace HostSchemaDdl
