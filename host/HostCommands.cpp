#include "HostCommands.h"

#include "hostdb/HostDatabase.h"
#include "hostdb/HostServerDatabase.h"
#include "hostdb/StockCheck.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLexer.h"

#include "HostSession.h"
#include "HostWindows.h"
#include "ModuleHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace HostCommands {
namespace {

const QString hostConnection = QStringLiteral("kelta-host");

void usage(const char *message) { throw std::invalid_argument(message); }

// The value after `option`, removing both from `arguments`; `fallback` when absent.
QString takeOption(QStringList &arguments, const QString &option, const QString &fallback = QString())
{
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return fallback;
    if (at + 1 >= arguments.size())
        throw std::invalid_argument(("missing value after " + option).toStdString());
    const QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

bool takeFlag(QStringList &arguments, const QString &flag) { return arguments.removeAll(flag) > 0; }

int toInteger(const QString &text, const char *what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw std::invalid_argument(std::string("not a number: ") + what);
    return value;
}

QString formatValue(const Field &field)
{
    if (field.isNull())
        return {};
    if (field.type() == FieldType::DateTime)
        return field.asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return field.asString();
}

QVariant parameterValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch() ? QVariant(text.toDouble()) : QVariant(text);
}

// `sql` runs one statement (a BEGIN ... END; block counts as one): a second one after a
// semicolon would otherwise be refused by the engine with no useful word.
void requireOneStatement(const SqlTokens &tokens)
{
    const qsizetype first = nextSolid(tokens, -1);
    if (first < tokens.size() && tokens[first].isWord("BEGIN"))
        return;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (tokens[i].isSymbol(";") && nextSolid(tokens, i) < tokens.size())
            usage("one statement is expected: run each statement with its own kelta-host sql");
}

// Every parameter of the statement needs a value, and every value a parameter: a
// forgotten one would silently run as NULL.
void requireParameters(const SqlTokens &tokens, const ParameterList &given)
{
    const QStringList used = sqlParameterNames(tokens);
    for (const QString &name : used)
        if (!given.contains(name))
            throw std::invalid_argument(
                ("parameter :" + name + " has no value; give it as " + name + "=VALUE").toStdString());
    for (const auto &[name, value] : given.entries())
        if (!used.contains(name, Qt::CaseInsensitive))
            throw std::invalid_argument(("the statement has no parameter :" + name).toStdString());
}

const char *postgresUsage = "QPSQL needs --server HOST[:PORT]/DATABASE and --user NAME (password: KELTA_DB_PASSWORD)";

// The --server and --user of a PostgreSQL server, both required. The user is the server's
// role name as it is spelled there.
std::pair<QString, QString> takeServerLogin(QStringList &arguments)
{
    const QString server = takeOption(arguments, QStringLiteral("--server"));
    const QString user = takeOption(arguments, QStringLiteral("--user"));
    if (server.isEmpty() || user.isEmpty())
        usage(postgresUsage);
    return {server, user};
}

// The server named by --server as HOST[:PORT]/DATABASE, connected as --user with the
// password of KELTA_DB_PASSWORD; empty when the command runs on an embedded database.
std::optional<HostServerDatabase::Address> takeServer(QStringList &arguments, QString &user)
{
    const QString driver = takeOption(arguments, QStringLiteral("--driver"), QStringLiteral("QSQLITE"));
    if (driver == QLatin1String("QSQLITE"))
        return std::nullopt;
    if (driver != QLatin1String("QPSQL"))
        throw std::invalid_argument(("the commands run on QSQLITE or QPSQL, not " + driver).toStdString());
    QString server;
    std::tie(server, user) = takeServerLogin(arguments);
    return HostServerDatabase::parseAddress(server);
}

// The connection the module runs on: the embedded database (--database, or the demo's
// folder), a PostgreSQL server (--server and --user as the server names them) or an Oracle
// server (--server, the user in upper case as Oracle names it).
ConnectionSettings takeConnection(QStringList &arguments)
{
    ConnectionSettings settings;
    settings.driver = takeOption(arguments, QStringLiteral("--driver"), settings.driver);
    if (settings.driver == QLatin1String("QPSQL")) {
        std::tie(settings.database, settings.user) = takeServerLogin(arguments);
        return settings;
    }
    settings.database =
        takeOption(arguments, QStringLiteral("--server"),
                   takeOption(arguments, QStringLiteral("--database"), HostSession::defaultDatabaseFolder()));
    settings.user = takeOption(arguments, QStringLiteral("--user"), settings.user).toUpper();
    return settings;
}

// Runs the statement on the host's connection through the dialect layer and prints its
// rows, a header line first.
void printRows(const QString &statement, const ParameterList &parameters)
{
    Database db(QStringLiteral("sql"));
    db.adopt(hostConnection);
    Query query(db);
    query.setSql(statement);
    for (const auto &[name, value] : parameters.entries())
        query.setParam(name, value);
    query.open();
    QStringList header;
    for (const Field &field : query.fields())
        header.append(field.name());
    if (!header.isEmpty())
        std::cout << header.join(u'\t').toStdString() << '\n';
    for (; !query.eof(); query.next()) {
        QStringList row;
        for (const Field &field : query.fields())
            row.append(formatValue(field));
        std::cout << row.join(u'\t').toStdString() << '\n';
    }
}

void closeConnection()
{
    QSqlDatabase::database(hostConnection, false).close();
    QSqlDatabase::removeDatabase(hostConnection);
}

// Ends the process with the embedded connection still open. Closing it frees every schema's
// parsed tables and triggers one by one, which takes longer than a point query; what the
// statement changed is already committed, and the system releases the files' locks.
[[noreturn]] void endLeavingEmbeddedConnectionOpen()
{
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

// Opens the host's connection for `sql`: on the server with its session prepared, or on the
// embedded database in `folder`.
void openForStatement(const std::optional<HostServerDatabase::Address> &server, const QString &folder,
                      const QString &user)
{
    if (server)
        HostServerDatabase::openSession(hostConnection, *server, user);
    else
        HostDatabase::open(hostConnection, folder, user);
}

} // namespace

int runModule(const QStringList &givenArguments)
{
    QStringList arguments = givenArguments;
    const ConnectionSettings settings = takeConnection(arguments);
    const int language =
        toInteger(takeOption(arguments, QStringLiteral("--language"), QStringLiteral("1")), "--language");
    const int company = toInteger(takeOption(arguments, QStringLiteral("--company"), QStringLiteral("1")), "--company");
    const QString workstation = takeOption(arguments, QStringLiteral("--workstation"));
    const bool nonModal = takeFlag(arguments, QStringLiteral("--non-modal"));
    const QString modulePath =
        takeOption(arguments, QStringLiteral("--module"),
                   QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkelta_requisicao.so")));
    if (!arguments.isEmpty())
        throw std::invalid_argument(("unknown argument " + arguments.first()).toStdString());

    // The workstation name reaches the module as a remote desktop's client name does.
    if (!workstation.isEmpty())
        qputenv("ClientName", workstation.toUtf8());

    {
        QSqlDatabase db = HostSession::open(hostConnection, settings);
        HostSession::prepareForModule(db, settings, language, company);
    }
    {
        ModuleHost module(modulePath);
        module.synchronise(hostConnection);
        module.openRequisitions(!nonModal);
        if (nonModal)
            HostWindows::exec();
        module.exit();
    }
    closeConnection();
    return 0;
}

int initDatabase(const QStringList &givenArguments)
{
    QStringList arguments = givenArguments;
    const bool empty = takeFlag(arguments, QStringLiteral("--empty"));
    QString user;
    const auto server = takeServer(arguments, user);
    const HostDatabase::CreateOptions options{!empty, qEnvironmentVariable("KELTA_ROLE_PASSWORD")};
    if (server) {
        if (!arguments.isEmpty())
            usage("usage: kelta-host init-db --driver QPSQL --server HOST[:PORT]/DATABASE --user NAME [--empty]");
        try {
            HostServerDatabase::create(HostServerDatabase::connect(hostConnection, *server, user), options);
        } catch (...) {
            closeConnection();
            throw;
        }
        closeConnection();
        return 0;
    }
    if (arguments.size() != 1)
        usage("usage: kelta-host init-db PATH [--empty]");
    HostDatabase::create(arguments.first(), options);
    return 0;
}

int runStatement(const QStringList &givenArguments)
{
    QStringList arguments = givenArguments;
    QString serverUser;
    const auto server = takeServer(arguments, serverUser);
    const QString user =
        server ? serverUser : takeOption(arguments, QStringLiteral("--user"), QStringLiteral("OPERADOR")).toUpper();
    const QString folder = server || arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (arguments.isEmpty())
        usage("usage: kelta-host sql PATH STATEMENT [name=value ...] [--user NAME]\n"
              "       kelta-host sql --driver QPSQL --server HOST[:PORT]/DATABASE --user NAME STATEMENT [name=value "
              "...]");
    if (!server && !HostDatabase::exists(folder))
        throw std::invalid_argument(("no database in " + folder).toStdString());
    const QString statement = arguments.takeFirst();
    ParameterList parameters;
    for (const QString &binding : arguments) {
        if (!binding.contains(u'='))
            usage("parameters are given as name=value");
        parameters.set(binding.section(u'=', 0, 0), parameterValue(binding.section(u'=', 1)));
    }
    const SqlTokens tokens = tokenizeSql(statement);
    requireOneStatement(tokens);
    requireParameters(tokens, parameters);
    try {
        openForStatement(server, folder, user);
        printRows(statement, parameters);
    } catch (...) {
        closeConnection();
        throw;
    }
    // A server is told the session ends, rather than finding its socket closed.
    if (!server)
        endLeavingEmbeddedConnectionOpen();
    closeConnection();
    return 0;
}

int checkDatabase(const QStringList &givenArguments)
{
    QStringList arguments = givenArguments;
    QString serverUser;
    const auto server = takeServer(arguments, serverUser);
    const QString folder = server || arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (!arguments.isEmpty() || (!server && folder.isEmpty()))
        usage("usage: kelta-host check-db PATH\n"
              "       kelta-host check-db --driver QPSQL --server HOST[:PORT]/DATABASE --user NAME");
    if (!server && !HostDatabase::exists(folder))
        throw std::invalid_argument(("no database in " + folder).toStdString());
    QStringList broken;
    try {
        openForStatement(server, folder, server ? serverUser : QStringLiteral("SYSTEM"));
        broken = StockCheck::violations(QSqlDatabase::database(hostConnection, false));
    } catch (...) {
        closeConnection();
        throw;
    }
    closeConnection();
    for (const QString &line : broken)
        std::cout << line.toStdString() << '\n';
    if (broken.isEmpty())
        std::cout << "ok\n";
    return broken.isEmpty() ? 0 : 2;
}

} // namespace HostCommands
