#include "TestDatabase.h"

#include "hostdb/HostDatabase.h"

#include "DatabaseRows.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace {

QString templateFolder(TestDatabase::Content content)
{
    static QTemporaryDir templates;
    const QString folder =
        templates.filePath(content == TestDatabase::DemoData ? QStringLiteral("demo") : QStringLiteral("empty"));
    if (!HostDatabase::exists(folder))
        HostDatabase::create(folder, {content == TestDatabase::DemoData, TestDatabase::rolePassword()});
    return folder;
}

} // namespace

QString TestDatabase::rolePassword() { return QStringLiteral("TESTROLEPASSWORD0123456789ABC"); }

TestDatabase::TestDatabase(Content content, const QString &user)
{
    const QDir source(templateFolder(content));
    m_folder = m_dir.filePath(QStringLiteral("db"));
    QDir().mkpath(m_folder);
    for (const QString &file : source.entryList(QDir::Files))
        if (!QFile::copy(source.filePath(file), QDir(m_folder).filePath(file)))
            throw std::runtime_error("cannot copy the template database");
    connect(user);
}

TestDatabase::TestDatabase(const SameFolder &same) : m_folder(same.folder) { connect(same.user); }

std::unique_ptr<TestDatabase> TestDatabase::anotherTerminal(const QString &user) const
{
    return std::unique_ptr<TestDatabase>(new TestDatabase(SameFolder{m_folder, user}));
}

void TestDatabase::connect(const QString &user)
{
    m_connectionName = QStringLiteral("test-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    HostDatabase::open(m_connectionName, m_folder, user);
    m_db.adopt(m_connectionName);
}

TestDatabase::~TestDatabase()
{
    m_db.release();
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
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
