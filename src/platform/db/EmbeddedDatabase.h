#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// The embedded engine's layout of the host schemas: a folder holding `main.db` and one file
// per schema, attached under the schema's name so that `kelta_fis.empresa` resolves as in
// Oracle. The rollback journal (not WAL) keeps a transaction atomic across the files.
namespace EmbeddedDatabase {

const QStringList &schemaNames();
// The files of a database folder: `main.db` and one per schema.
QStringList fileNames();

// Opens the embedded database in `folder` as a new connection named `connectionName`;
// `user` is the session's database user. The folder is checked first (see `checkFolder`):
// opening never creates nor repairs a file.
QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user);

// Creates the folder (readable by its owner only) and its empty database files, and opens
// them as `open` does. Refuses when the folder already holds any file of a database.
QSqlDatabase create(const QString &connectionName, const QString &folder, const QString &user);

// Throws DatabaseError, naming the file and the cause in a user's terms, unless every file
// of the folder is present, writable and a sound database, and no unfinished transaction
// left journals that cannot be rolled back.
void checkFolder(const QString &folder);

// How long a statement waits for another connection's lock before it fails.
constexpr int busyTimeoutMs = 5000;

// Whoever provides the embedded host schema supplies its stored routines: this runs on
// every connection `open` makes (an empty preparer does nothing).
void setConnectionPreparer(std::function<void(const QSqlDatabase &)> preparer);

} // namespace EmbeddedDatabase
