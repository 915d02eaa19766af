#include "PostgresCluster.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Debian keeps the server's programs in a folder per major version, off the PATH.
QString serverProgramsFolder()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric(b, a); });
    for (const QString &version : versions) {
        const QString folder = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo::exists(folder + QStringLiteral("/initdb")))
            return folder;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!onPath.isEmpty())
        return QFileInfo(onPath).absolutePath();
    throw std::runtime_error("PostgreSQL's server programs (initdb, pg_ctl) are not installed: "
                             "scripts/setup.sh installs them (Debian packages postgresql, postgresql-15-orafce)");
}

bool runningAsRoot() { return geteuid() == 0; }

// A suite may keep its temporary files in a folder of its own, which the server's user could
// not enter when it is not the suite's user: the cluster then lives in the system's folder.
QString clusterFolderTemplate()
{
    return (runningAsRoot() ? QStringLiteral("/tmp") : QDir::tempPath()) + QStringLiteral("/kelta-pg-XXXXXX");
}

const passwd &serverUser()
{
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        throw std::runtime_error("running as root, the PostgreSQL server needs the user nobody, which is missing");
    return *nobody;
}

void giveToServerUser(const QString &folder)
{
    const passwd &user = serverUser();
    if (chown(QFile::encodeName(folder).constData(), user.pw_uid, user.pw_gid) != 0)
        throw std::runtime_error("cannot give the PostgreSQL cluster's folder to the user nobody");
}

} // namespace

QString PostgresCluster::superuser() { return QStringLiteral("operador"); }

PostgresCluster::PostgresCluster() : PostgresCluster(QString()) {}

PostgresCluster::PostgresCluster(const QString &dataFolder) : m_dir(clusterFolderTemplate())
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw std::runtime_error("Qt's PostgreSQL driver QPSQL is not installed: scripts/setup.sh installs it "
                                 "(Debian package libqt6sql6-psql)");
    m_programs = serverProgramsFolder();
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder for the PostgreSQL cluster");
    m_folder = m_dir.filePath(QStringLiteral("pg"));
    QDir().mkpath(m_folder);
    if (runningAsRoot()) {
        // The server's user must reach its folder through the temporary one, and own it.
        QFile::setPermissions(
            m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        giveToServerUser(m_folder);
    }
    m_data = dataFolder.isEmpty() ? m_folder + QStringLiteral("/data") : QFileInfo(dataFolder).absoluteFilePath();
    if (!QFileInfo::exists(m_data + QStringLiteral("/PG_VERSION")))
        createCluster();
    else
        stopLeftServer();
    // No TCP port: the socket in the private folder is the only way in. Durability is of no
    // use to a cluster that lives for one test run, or to one made again from generated rows.
    const QString serverOptions =
        QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c synchronous_commit=off").arg(m_folder);
    runServerProgram(QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_folder + QStringLiteral("/server.log"),
                      QStringLiteral("-o"), serverOptions, QStringLiteral("-w"), QStringLiteral("start")});
    m_started = true;
}

void PostgresCluster::createCluster() const
{
    QDir().mkpath(m_data);
    if (runningAsRoot())
        giveToServerUser(m_data);
    runServerProgram(QStringLiteral("initdb"),
                     {QStringLiteral("-D"), m_data, QStringLiteral("-U"), superuser(), QStringLiteral("--auth=trust"),
                      QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                      QStringLiteral("--no-sync")});
}

// A run cut short (the benchmark interrupted) leaves the server of kept data running.
void PostgresCluster::stopLeftServer() const
{
    if (!QFileInfo::exists(m_data + QStringLiteral("/postmaster.pid")))
        return;
    try {
        stopServer();
    } catch (const std::exception &) {
        // No server behind the file: the new one starts over it.
    }
}

void PostgresCluster::stopServer() const
{
    runServerProgram(QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                      QStringLiteral("stop")});
}

PostgresCluster::~PostgresCluster()
{
    if (!m_started)
        return;
    try {
        stopServer();
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
}

QSqlDatabase PostgresCluster::open(const QString &connectionName, const QString &database, const QString &user) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(m_folder); // a folder: libpq takes it as the socket's
    db.setDatabaseName(database);
    db.setUserName(user);
    if (!db.open()) {
        const std::string reason = db.lastError().text().toStdString();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw std::runtime_error("cannot connect to the test PostgreSQL cluster: " + reason);
    }
    return db;
}

void PostgresCluster::runServerProgram(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder);
    const QString path = m_programs + u'/' + program;
    if (runningAsRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path}
                          + arguments);
    else
        process.start(path, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    throw std::runtime_error(
        QStringLiteral("%1 failed: %2").arg(program, output.isEmpty() ? process.errorString() : output).toStdString());
}
