/*
 * Gives each test a database of its own by copying a template that is built on first use and kept
 * for the process. On the embedded engine the copy is a folder of files; on PostgreSQL it is a
 * database cloned by the shared administrative connection. The constructor makes the copy and then
 * connects, while anotherTerminal() only connects to a copy that exists. The object that made the
 * copy also removes it, so it must outlive its other terminals. Queries go through the adopted
 * connection, and table creation and dropping take a separate route on the server.
 */
#include "TestDatabase.h"

#include "hostdb/HostDatabase.h"
#include "hostdb/HostSchemaDdl.h"
#include "hostdb/HostServerDatabase.h"

#include "DatabaseRows.h"
#include "PostgresCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace {

// Id128 gives 32 hexadecimal digits without braces or hyphens, so a name such as test_ plus the
// digits needs no quotes in CREATE DATABASE.
QString uniqueName(const QString &prefix) { return prefix + QUuid::createUuid().toString(QUuid::Id128); }

QString embeddedTemplate(TestDatabase::Content content)
{
    // Static, so the templates last until the process ends and later tests find their folder
    // already filled.
    static QTemporaryDir templates;
    const QString folder =
        templates.filePath(content == TestDatabase::DemoData ? QStringLiteral("demo") : QStringLiteral("empty"));
    if (!HostDatabase::exists(folder))
        HostDatabase::create(folder, {content == TestDatabase::DemoData, TestDatabase::rolePassword()});
    return folder;
}

// The server side: one cluster per test process, started on first use. Databases and roles
// are made through one administrative connection, which must be closed before the cluster
// stops.
const QString adminConnection = QStringLiteral("test-cluster-admin");
std::unique_ptr<PostgresCluster> runningCluster;

void stopCluster()
{
    // The handle is a temporary that is gone by the end of the statement; removeDatabase() warns
    // when a handle to the connection is still alive.
    QSqlDatabase::database(adminConnection, false).close();
    QSqlDatabase::removeDatabase(adminConnection);
    runningCluster.reset();
}

PostgresCluster &cluster()
{
    if (!runningCluster) {
        runningCluster = std::make_unique<PostgresCluster>();
        // Stopped while Qt can still run the server's programs.
        qAddPostRoutine(stopCluster);
    }
    return *runningCluster;
}

void run(const QSqlDatabase &db, const QString &sql)
{
    // Turns a failed statement into an exception carrying both the SQL and the server's message,
    // so callers need not check a result.
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

void administer(const QString &sql)
{
    // The false keeps Qt from opening the connection itself. Before the first use the handle is
    // invalid and so not open, which leads to the cluster being started below.
    QSqlDatabase admin = QSqlDatabase::database(adminConnection, false);
    if (!admin.isOpen())
        admin = cluster().open(adminConnection);
    run(admin, sql);
}

// The schema of the tests' own tables (see TestDatabase::createTable).
const QString testSchema = QStringLiteral("main");

QString serverTemplate(TestDatabase::Content content)
{
    static QSet<TestDatabase::Content> made;
    const QString name =
        content == TestDatabase::DemoData ? QStringLiteral("template_demo") : QStringLiteral("template_empty");
    if (made.contains(content))
        return name;
    administer(QStringLiteral("CREATE DATABASE %1").arg(name));
    const QString connection = QStringLiteral("test-template");
    try {
        // The handle lives only inside the try block, so it is gone before either removeDatabase()
        // call.
        const QSqlDatabase db = cluster().open(connection, name);
        HostServerDatabase::create(db, {content == TestDatabase::DemoData, TestDatabase::rolePassword()});
        run(db, QStringLiteral("CREATE SCHEMA %1").arg(testSchema));
    } catch (...) {
        QSqlDatabase::removeDatabase(connection);
        throw;
    }
    // A template is copied only while nobody is connected to it.
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
    made.insert(content);
    return name;
}

// The server role of a host user: Oracle's user names are the server's roles in lower case,
// so that USER answers the same name on both engines. A superuser: the host's rights are rows
// of its own tables, which the module reads, not the server's grants.
QString serverRole(const QString &user)
{
    // Roles belong to the whole cluster, not to one database, so each is created once per process;
    // the superuser is listed from the start because it already exists. OPERADOR becomes operador.
    static QSet<QString> made{PostgresCluster::superuser()};
    const QString role = user.toLower();
    if (!made.contains(role)) {
        administer(QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER").arg(role));
        made.insert(role);
    }
    return role;
}

} // namespace

QString TestDatabase::rolePassword() { return QStringLiteral("TESTROLEPASSWORD0123456789ABC"); }

bool TestDatabase::onServer()
{
    // Read once, so the engine cannot change between tests; an unset variable or any other value
    // selects the embedded engine.
    static const bool server = qgetenv("KELTA_TEST_ENGINE") == "postgres";
    return server;
}

TestDatabase::TestDatabase(Content content, const QString &user)
{
    if (onServer()) {
        m_serverDatabase = uniqueName(QStringLiteral("test_"));
        // serverTemplate() runs while the arguments are evaluated, so the template is finished and
        // disconnected before this statement is sent.
        administer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_serverDatabase, serverTemplate(content)));
        m_ownsServerDatabase = true;
    } else {
        const QDir source(embeddedTemplate(content));
        m_dir.emplace();
        m_folder = m_dir->filePath(QStringLiteral("db"));
        QDir().mkpath(m_folder);
        for (const QString &file : source.entryList(QDir::Files))
            if (!QFile::copy(source.filePath(file), QDir(m_folder).filePath(file)))
                throw std::runtime_error("cannot copy the template database");
    }
    connect(user);
}

// Leaves m_dir empty and m_ownsServerDatabase false, so destroying this terminal closes its
// connection but keeps the database.
TestDatabase::TestDatabase(const SameDatabase &same) : m_folder(same.folder), m_serverDatabase(same.serverDatabase)
{
    connect(same.user);
}

std::unique_ptr<TestDatabase> TestDatabase::anotherTerminal(const QString &user) const
{
    // The constructor is private, which puts it out of reach of std::make_unique.
    return std::unique_ptr<TestDatabase>(new TestDatabase(SameDatabase{m_folder, m_serverDatabase, user}));
}

QStringList TestDatabase::hostCommandArguments() const
{
    if (!onServer())
        return {m_folder};
    return {QStringLiteral("--driver"), QStringLiteral("QPSQL"),
            QStringLiteral("--server"), cluster().socketFolder() + u'/' + m_serverDatabase,
            QStringLiteral("--user"),   PostgresCluster::superuser()};
}

void TestDatabase::connect(const QString &user)
{
    m_connectionName = uniqueName(QStringLiteral("test-"));
    if (onServer()) {
        const QSqlDatabase db = cluster().open(m_connectionName, m_serverDatabase, serverRole(user));
        HostServerDatabase::prepareSession(db);
        // Puts the tests' schema ahead of the path already set: "a, b" becomes "main, a, b". The
        // false makes the setting last for the session instead of the transaction.
        run(db,
            QStringLiteral("SELECT set_config('search_path', '%1, ' || current_setting('search_path'), false)")
                .arg(testSchema));
    } else {
        HostDatabase::open(m_connectionName, m_folder, user);
    }
    m_db.adopt(m_connectionName);
}

TestDatabase::~TestDatabase()
{
    // The adopted connection is let go before it is closed and removed. The temporary folder goes
    // last, as members are destroyed after this body.
    m_db.release();
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    if (!m_ownsServerDatabase)
        return;
    // Another terminal may still be connected; its session ends with the database.
    try {
        // An exception leaving a destructor would end the process, so a failed drop is only
        // logged.
        administer(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_serverDatabase));
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
}

void TestDatabase::createTable(const QString &ddl)
{
    if (!onServer()) {
        exec(ddl);
        return;
    }
    // Anything the translation leaves out raises an error before a statement runs, so a test never
    // works on a partly translated table.
    const HostSchemaDdl::Translation translation = HostSchemaDdl::toPostgres(testSchema, ddl);
    if (!translation.leftOut.isEmpty())
        throw std::runtime_error(("not a table's DDL: " + translation.leftOut.join(u' ')).toStdString());
    // The schema's creation comes first; every test database has it already.
    for (const QString &statement : translation.statements.mid(1))
        run(m_db.connection(), statement);
}

void TestDatabase::dropTable(const QString &table)
{
    // Sent directly to the connection, without the dialect layer that exec() uses, since the
    // statement is already PostgreSQL's.
    if (onServer())
        run(m_db.connection(), QStringLiteral("DROP TABLE %1 CASCADE").arg(table));
    else
        exec(QStringLiteral("drop table ") + table);
}

void TestDatabase::exec(const QString &sql, const QVariantMap &params) { DatabaseRows::exec(m_db, sql, params); }

QVariant TestDatabase::value(const QString &sql, const QVariantMap &params)
{
    return DatabaseRows::value(m_db, sql, params);
}

QStringList TestDatabase::rows(const QString &sql, const QVariantMap &params)
{
    return DatabaseRows::rows(m_db, sql, params);
}
