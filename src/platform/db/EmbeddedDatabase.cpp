#include "platform/db/EmbeddedDatabase.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/OwnerOnlyJournals.h"
#include "platform/db/SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtEndian>

#include <sqlite3.h>

namespace EmbeddedDatabase {

const QStringList &schemaNames()
{
    static const QStringList names{QStringLiteral("kelta"),     QStringLiteral("kelta_fis"),
                                   QStringLiteral("kelta_ger"), QStringLiteral("kelta_mat"),
                                   QStringLiteral("kelta_pcp"), QStringLiteral("kelta_rh"),
                                   QStringLiteral("kelta_ven")};
    return names;
}

QStringList fileNames()
{
    QStringList files{QStringLiteral("main.db")};
    for (const QString &schema : schemaNames())
        files.append(schema + QLatin1String(".db"));
    return files;
}

namespace {

std::function<void(const QSqlDatabase &)> &preparer()
{
    static std::function<void(const QSqlDatabase &)> current;
    return current;
}

// A file of the database as the engine opens it: `mode=rw` never creates a missing file.
QString existingFileUri(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
        + QLatin1String("?mode=rw");
}

QString quoted(const QString &text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }

[[noreturn]] void refuse(const QString &message) { throw DatabaseError(message); }

// What an engine failure on `file` means to the person who has to mend it.
QString causeOf(int code, const QString &engineText)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("is not a database file (it was overwritten or is another kind of file)");
    case SQLITE_CORRUPT:
        return QStringLiteral("is damaged (truncated or overwritten); restore it from a backup");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("is locked by another program; close that program and try again");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("cannot be opened (check that it exists and that you may read and write it)");
    case SQLITE_READONLY:
        return QStringLiteral("is read-only; the database needs to write it");
    case SQLITE_FULL:
        return QStringLiteral("cannot be written: the disk is full; free some space and try again");
    case SQLITE_IOERR:
        return QStringLiteral("cannot be read (input/output error: %1)").arg(engineText);
    default:
        return QStringLiteral("cannot be used: %1").arg(engineText);
    }
}

// A rollback journal begins with these bytes, and a super-journal's name in it ends with them.
const QByteArray journalMagic = QByteArray::fromHex("d9d505f920a163d7");

// Does the journal still hold pages to roll back? The engine zeroes the header of one whose
// transaction has finished.
bool holdsPagesToRollBack(QFile &journal) { return journal.read(journalMagic.size()) == journalMagic; }

// The super-journal a rollback journal that still holds pages to roll back names, or an
// empty text. A transaction across several files ends each file's journal with the absolute
// path of one super-journal. A journal whose header the engine has zeroed is finished: it
// names its super-journal still, but there is nothing in it to roll back.
QString superJournalOf(const QString &journalPath)
{
    QFile journal(journalPath);
    if (!journal.open(QIODevice::ReadOnly) || journal.size() < 16 || !holdsPagesToRollBack(journal))
        return {};
    const qint64 size = journal.size();
    journal.seek(size - 16);
    const QByteArray tail = journal.read(16);
    if (tail.mid(8) != journalMagic)
        return {};
    const quint32 length = qFromBigEndian<quint32>(tail.constData());
    if (length == 0 || length > 4096 || qint64(length) + 16 > size)
        return {};
    journal.seek(size - 16 - length);
    return QFile::decodeName(journal.read(length));
}

// A transaction across files interrupted by a crash is rolled back by the engine from the
// journals, provided their super-journal is where they say. When the folder has been moved
// since, the engine would take the transaction for committed and keep half of it.
void checkJournals(const QDir &folder)
{
    QStringList stranded;
    QString elsewhere;
    for (const QString &file : fileNames()) {
        const QString journal = folder.filePath(file + QLatin1String("-journal"));
        const QString superJournal = superJournalOf(journal);
        if (superJournal.isEmpty() || QFileInfo(superJournal).absoluteDir() == folder)
            continue;
        stranded.append(QFileInfo(journal).fileName());
        elsewhere = QFileInfo(superJournal).absolutePath();
    }
    if (!stranded.isEmpty())
        refuse(QStringLiteral("The database in %1 holds an unfinished transaction that cannot be rolled back "
                              "here: its journals (%2) belong to the folder %3. The folder was moved or copied "
                              "after a crash: open it once in %3 to roll the transaction back, or restore a backup.")
                   .arg(folder.path(), stranded.join(QLatin1String(", ")), elsewhere));
}

// Does the file end before the last page its header counts? A copy cut short keeps the
// header of the whole file; the count is valid while the header says it was written with it.
bool isTruncated(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return false;
    const char *bytes = header.constData();
    const quint16 pageSizeField = qFromBigEndian<quint16>(bytes + 16);
    const quint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const bool countValid = qFromBigEndian<quint32>(bytes + 92) == qFromBigEndian<quint32>(bytes + 24);
    return countValid && qFromBigEndian<quint32>(bytes + 28) * pageSize > quint64(file.size());
}

// Opens one file alone and has the engine read its header, and checks that no page it
// counts is missing. It does not read every page: a start would take as long as
// reading the whole database.
void checkFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.exists())
        refuse(QStringLiteral("The database file %1 is missing from %2.").arg(name, info.absolutePath()));
    if (!info.isFile())
        refuse(QStringLiteral("The database file %1 is not a file.").arg(path));
    if (info.size() == 0)
        refuse(QStringLiteral("The database file %1 is empty: it holds none of the database's tables.").arg(path));
    if (!info.isReadable() || !info.isWritable())
        refuse(QStringLiteral("The database file %1 is read-only or not readable; you need permission to read "
                              "and write it.")
                   .arg(path));
    sqlite3 *engine = nullptr;
    int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &engine, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_extended_result_codes(engine, 1);
        sqlite3_busy_timeout(engine, busyTimeoutMs);
        // Reads the header and the first page without parsing the schema, which the connection
        // that attaches the file parses anyway.
        SqliteStatement check(engine, "PRAGMA schema_version");
        code = !check.ok() ? sqlite3_errcode(engine) : check.step() == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(engine);
    }
    if (code == SQLITE_OK && isTruncated(path))
        code = SQLITE_CORRUPT;
    const QString engineText = QString::fromUtf8(sqlite3_errmsg(engine));
    sqlite3_close(engine);
    if (code != SQLITE_OK)
        refuse(QStringLiteral("The database file %1 %2.").arg(path, causeOf(code, engineText)));
}

// A journal a crash left after its transaction had finished holds nothing to roll back, and
// the engine leaves it there. A write through the engine's own locks replaces it with the
// write's own journal, which goes at the commit; another terminal's live transaction is
// waited for, never touched. Only a clean-up: a busy or read-only file keeps it.
void clearFinishedJournals(QSqlDatabase &db, const QDir &folder)
{
    for (const QString &file : fileNames()) {
        QFile journal(folder.filePath(file + QLatin1String("-journal")));
        if (!journal.exists() || !journal.open(QIODevice::ReadOnly) || holdsPagesToRollBack(journal))
            continue;
        const QString schema = QFileInfo(file).completeBaseName();
        if (!QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
            continue;
        {
            QSqlQuery version(db);
            if (version.exec(QStringLiteral("PRAGMA %1.user_version").arg(schema)) && version.next()) {
                const int value = version.value(0).toInt();
                version.finish();
                QSqlQuery(db).exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(schema).arg(value));
            }
        }
        if (!QSqlQuery(db).exec(QStringLiteral("COMMIT")))
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
}

void openAndAttach(QSqlDatabase &db, const QString &folder, const QString &user)
{
    const QDir dir(folder);
    // The transaction's super-journal is written beside the main file, through its file system.
    db.setDatabaseName(existingFileUri(dir.filePath(QStringLiteral("main.db"))) + QLatin1String("&vfs=")
                       + QLatin1String(OwnerOnlyJournals::fileSystem()));
    db.setUserName(user);
    // Another terminal may hold the write lock for a moment; wait rather than fail.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open())
        throw DatabaseError(db.lastError().databaseText());
    QSqlQuery attach(db);
    for (const QString &schema : schemaNames()) {
        const QString file = existingFileUri(dir.filePath(schema + QLatin1String(".db")));
        if (!attach.exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoted(file), schema)))
            throw DatabaseError(attach.lastError().databaseText());
    }
    attach.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    clearFinishedJournals(db, dir);
    if (preparer())
        preparer()(db);
}

QSqlDatabase connect(const QString &connectionName, const QString &folder, const QString &user)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    try {
        openAndAttach(db, folder, user);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

} // namespace

void setConnectionPreparer(std::function<void(const QSqlDatabase &)> newPreparer)
{
    preparer() = std::move(newPreparer);
}

void checkFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        refuse(QStringLiteral("There is no database folder %1.").arg(folder));
    if (!info.isWritable())
        refuse(QStringLiteral("The database folder %1 is read-only: the database writes its journal there "
                              "while it saves.")
                   .arg(folder));
    const QDir dir(info.absoluteFilePath());
    checkJournals(dir);
    for (const QString &file : fileNames())
        checkFile(dir.filePath(file));
}

QSqlDatabase open(const QString &connectionName, const QString &folder, const QString &user)
{
    checkFolder(folder);
    return connect(connectionName, folder, user);
}

QSqlDatabase create(const QString &connectionName, const QString &folder, const QString &user)
{
    const QDir dir(folder);
    for (const QString &file : fileNames())
        if (dir.exists(file))
            refuse(QStringLiteral("A database already exists in %1 (it holds %2).").arg(folder, file));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!dir.exists()) {
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner))
            refuse(QStringLiteral("Cannot create the database folder %1.").arg(folder));
    }
    for (const QString &file : fileNames()) {
        QFile empty(dir.filePath(file));
        if (!empty.open(QIODevice::NewOnly | QIODevice::WriteOnly) || !empty.setPermissions(ownerOnly))
            refuse(QStringLiteral("Cannot create the database file %1: %2").arg(empty.fileName(), empty.errorString()));
    }
    return connect(connectionName, folder, user);
}

} // namespace EmbeddedDatabase
