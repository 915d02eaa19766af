#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private PostgreSQL server for one test run: a new cluster in a temporary folder, reached
// only through a Unix socket in that folder (no network port), stopped and removed when the
// object goes. A cluster may also keep its data in a folder of its own from one run to the
// next (the benchmark's large database); its socket is still in a private temporary folder. Its superuser `operador`
// logs in without a password, which only the socket's folder permissions guard. The server refuses to run as root, so a
// test run as root runs it as the user `nobody`.
//
// Throws std::runtime_error saying what is missing when the server's programs or Qt's driver
// are not installed (scripts/setup.sh installs them) or the server does not start.
class PostgresCluster
{
public:
    PostgresCluster();
    // A cluster whose data lives in `dataFolder`, made there when the folder holds none yet,
    // and left there when the object goes.
    explicit PostgresCluster(const QString &dataFolder);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    // Opens a connection of Qt's driver QPSQL to a database of the cluster as `user` (the
    // superuser unless given).
    QSqlDatabase open(const QString &connectionName, const QString &database = QStringLiteral("postgres"),
                      const QString &user = superuser()) const;
    // The folder of the server's socket, which libpq takes as its host.
    const QString &socketFolder() const { return m_folder; }
    // The superuser's name.
    static QString superuser();

private:
    void createCluster() const;
    void stopLeftServer() const;
    void stopServer() const;
    void runServerProgram(const QString &program, const QStringList &arguments) const;

    QTemporaryDir m_dir;
    QString m_programs; // the folder of initdb and pg_ctl
    QString m_folder;   // owned by the server's user: the socket, the log and the data when not kept
    QString m_data;
    bool m_started = false;
};
