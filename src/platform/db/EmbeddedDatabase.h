#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The embedded engine's layout of the host schemas: a folder holding `main.db` and one file
// per schema, attached under the schema's name so that `kelta_fis.empresa` resolves as in
// Oracle. The rollback journal (not WAL) keeps a transaction atomic across the files.
namespace EmbeddedDatabase {

const QStringList &schemaNames();

// Opens (creating the files when missing) the embedded database in `folder` as a new
// connection named `connectionName`; `user` is the session's database user.
QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user);

} // namespace EmbeddedDatabase
