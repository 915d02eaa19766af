#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

// The embedded engine's layout of the host schemas: a folder holding `main.db` and one file
// per schema, attached under the schema's name so that `kelta_fis.empresa` resolves as in
// Oracle. The rollback journal (not WAL) keeps a transaction atomic across the files.
namespace EmbeddedDatabase {

const QStringList &schemaNames();

// Opens (creating the files when missing) the embedded database in `folder` as a new
// connection named `connectionName`; `user` is the session's database user.
QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user);

// Whoever provides the embedded host schema supplies its stored routines: this runs on
// every connection `open` makes (an empty preparer does nothing).
void setConnectionPreparer(std::function<void(const QSqlDatabase &)> preparer);

} // namespace EmbeddedDatabase
