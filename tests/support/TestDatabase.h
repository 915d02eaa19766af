#pragma once

#include "platform/db/Database.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

// A private host database for one test: a copy of a template created once per test process
// (empty schema, or schema with the demo data), opened as `user`. It lives on the embedded
// engine, or, when KELTA_TEST_ENGINE is `postgres`, on a PostgreSQL server of the test
// process's own (CTest runs the database-facing suites both ways).
class TestDatabase
{
public:
    enum Content { EmptySchema, DemoData };

    explicit TestDatabase(Content content = EmptySchema, const QString &user = QStringLiteral("OPERADOR"));
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // Another terminal: a second connection to the same database.
    std::unique_ptr<TestDatabase> anotherTerminal(const QString &user = QStringLiteral("OPERADOR")) const;

    // Do the tests of this process run on the PostgreSQL server?
    static bool onServer();

    // What follows a kelta-host command (`sql`, say) for it to reach this database as the
    // operator: the folder, or the server's driver, address and user.
    QStringList hostCommandArguments() const;

    // The embedded database's folder; empty on the server.
    const QString &folder() const { return m_folder; }
    const QString &connectionName() const { return m_connectionName; }
    // The host's connection, adopted by a Database of the test's own.
    Database &db() { return m_db; }

    // Creates a table of the test's own, written as the embedded engine's DDL with Oracle's
    // types (`create table main.caixa (id NUMBER, nome VARCHAR2(30))`). On the server the host
    // schema's translation makes it in the schema `main`, which, as the embedded engine's main
    // database, comes first on the session's search path.
    void createTable(const QString &ddl);
    // Drops a table so that the statements reading it fail; on the server, with what depends
    // on it (the embedded engine checks no references across schemas).
    void dropTable(const QString &table);
    // Runs Oracle SQL through the module's dialect layer.
    void exec(const QString &sql, const QVariantMap &params = {});
    // The first column of the first row, or an invalid QVariant without rows.
    QVariant value(const QString &sql, const QVariantMap &params = {});
    // Every row, each as its columns' texts joined by tabs.
    QStringList rows(const QString &sql, const QVariantMap &params = {});

    // The password that enables the role on every test database.
    static QString rolePassword();

private:
    // The database another terminal connects to: a folder or a server database's name.
    struct SameDatabase
    {
        QString folder;
        QString serverDatabase;
        QString user;
    };
    explicit TestDatabase(const SameDatabase &same);
    void connect(const QString &user);

    std::optional<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_serverDatabase;
    bool m_ownsServerDatabase = false;
    QString m_connectionName;
    Database m_db{QStringLiteral("test")};
};
