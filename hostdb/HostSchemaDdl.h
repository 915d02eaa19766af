#pragma once

#include <QString>
#include <QStringList>

// The host's tables, indexes, views, rows and rules on PostgreSQL, translated from the very scripts that create
// the embedded schema, so that a column added there reaches both engines.
namespace HostSchemaDdl {

struct Translation
{
    QStringList statements; // PostgreSQL DDL, to run in order
    QStringList leftOut;    // the scripts' statements it has no translation for
};

// One schema's script (`CREATE TABLE schema.table (...)`, `CREATE [UNIQUE] INDEX
// schema.index ON table (...)`, `CREATE VIEW schema.view AS ...`, its rows and its
// sequences, rows of `schema.sequence_state`) as PostgreSQL statements, the schema's
// creation first. Throws
// DatabaseError naming a column type it has no PostgreSQL type for.
Translation toPostgres(const QString &schema, const QString &script);

// Every host schema, from the embedded schema's own scripts.
Translation hostSchemasOnPostgres();

// The triggers of a rules script (`CREATE TRIGGER schema.name AFTER event ON table [WHEN
// condition] BEGIN SELECT ...; END;`) as PL/pgSQL trigger functions and row triggers: a
// `RAISE(ABORT, text)` raises the same text, a call of a host routine calls its server
// function. Throws DatabaseError for anything else.
QStringList triggersOnPostgres(const QString &script);

// The session tables of a session script (`CREATE TEMP TABLE IF NOT EXISTS ...` and their
// indexes) as the server's temporary tables, which each connection creates for itself.
QStringList sessionTablesOnPostgres(const QString &script);

} // namespace HostSchemaDdl
