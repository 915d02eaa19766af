#pragma once

#include "platform/db/Database.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// A private embedded host database for one test: a copy of a template created once per
// test process (empty schema, or schema with the demo data), opened as `user`.
class TestDatabase
{
public:
    enum Content { EmptySchema, DemoData };

    explicit TestDatabase(Content content = EmptySchema, const QString &user = QStringLiteral("OPERADOR"));
    ~TestDatabase();

    // Another terminal: a second connection to the same database folder.
    std::unique_ptr<TestDatabase> anotherTerminal(const QString &user = QStringLiteral("OPERADOR")) const;

    const QString &folder() const { return m_folder; }
    const QString &connectionName() const { return m_connectionName; }
    // The host's connection, adopted by a Database of the test's own.
    Database &db() { return m_db; }

    // Runs Oracle SQL through the module's dialect layer.
    void exec(const QString &sql, const QVariantMap &params = {});
    // The first column of the first row, or an invalid QVariant without rows.
    QVariant value(const QString &sql, const QVariantMap &params = {});
    // Every row, each as its columns' texts joined by tabs.
    QStringList rows(const QString &sql, const QVariantMap &params = {});

    // The password that enables the role on every test database.
    static QString rolePassword();

private:
    struct SameFolder
    {
        QString folder;
        QString user;
    };
    explicit TestDatabase(const SameFolder &same);
    void connect(const QString &user);

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_connectionName;
    Database m_db{QStringLiteral("test")};
};
