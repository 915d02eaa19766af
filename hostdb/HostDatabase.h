#pragma once

#include <QSqlDatabase>
#include <QString>

// The embedded substitute of the host's Oracle schema: creation (tables, the host's rules,
// demo data) and opening a session on it with the host's routines installed.
namespace HostDatabase {

struct CreateOptions
{
    bool withDemoData = true;
    // The password that enables the KELTA_USER role; stored only as a salted hash. When
    // empty a random one is stored, so the role cannot be enabled until one is configured.
    QString rolePassword;
};

// The text of one of the schema's scripts (`kelta_ven.sql`, `rules.sql`, ...).
QString script(const QString &name);

// Creates the database in `folder` (which must not hold any of its files yet); on failure
// removes what it created.
void create(const QString &folder, const CreateOptions &options);
// Does `folder` hold any file of a database?
bool exists(const QString &folder);

// Opens a session for `user` on the database in `folder`, registered as `connectionName`,
// after checking that every file is sound and holds its schema's tables (DatabaseError
// names the file and the cause otherwise; nothing is created or changed).
QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user);

} // namespace HostDatabase
