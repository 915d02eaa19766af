// kelta-host: the substitute of the plant's ERP for the requisition module.
//
//   kelta-host [--database PATH] [--language N] [--company N] [--user NAME]
//              [--workstation NAME] [--non-modal] [--module PATH]
//              [--driver QOCI|QODBC --server NAME]      (password: KELTA_DB_PASSWORD)
//   kelta-host --driver QPSQL --server HOST[:PORT]/DATABASE --user NAME [--language N] ...
//                                                           (password: KELTA_DB_PASSWORD)
//   kelta-host init-db PATH [--empty]
//   kelta-host sql PATH STATEMENT [name=value ...] [--user NAME]
//   kelta-host check-db PATH
//   kelta-host init-db|sql|check-db --driver QPSQL --server HOST[:PORT]/DATABASE --user NAME ...
//                                                           (password: KELTA_DB_PASSWORD)

#include "HostCommands.h"
#include "HostWindows.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>

namespace {

// A failure that ends the host: one line on standard error and, when the host runs the
// module for someone at a screen, a dialog.
void reportFailure(const char *message)
{
    std::cerr << message << std::endl;
    HostWindows::showFailure(message);
}

// The arguments as text. Qt would decode bytes that are no UTF-8 as U+FFFD and the host
// would run another statement, store another value or open another path than the one given.
QStringList utf8Arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // A leading U+FEFF is part of the argument, not a byte-order mark to drop.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        arguments.append(decoder(QByteArrayView(argv[i])));
        if (decoder.hasError())
            throw std::invalid_argument("argument " + std::to_string(i)
                                        + " is not UTF-8 text; kelta-host reads its arguments as UTF-8");
    }
    return arguments;
}

// Unless TZ names the zone, the C library looks at the zone file on disk again at every
// local-time conversion, and Qt converts each date of a list it reads from the server: a
// two-year list paid a file lookup per date cell. Naming the default file keeps the zone the
// same. Set before any thread starts, as the environment may only be changed then.
void nameTheTimeZoneFile()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

// The database and role passwords reach the host in its environment and stay in its memory:
// while it holds one, no core dump is written and no other process of the user may attach or
// read its memory and environment.
void keepPasswordsOutOfDumps()
{
    if (!qEnvironmentVariableIsEmpty("KELTA_DB_PASSWORD") || !qEnvironmentVariableIsEmpty("KELTA_ROLE_PASSWORD"))
        prctl(PR_SET_DUMPABLE, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    keepPasswordsOutOfDumps();
    nameTheTimeZoneFile();
    const bool runsModule = argc < 2
        || (std::strcmp(argv[1], "init-db") != 0 && std::strcmp(argv[1], "sql") != 0
            && std::strcmp(argv[1], "check-db") != 0);
    std::unique_ptr<QCoreApplication> application;
    try {
        if (runsModule)
            application.reset(HostWindows::createApplication(argc, argv));
        else
            application = std::make_unique<QCoreApplication>(argc, argv);
    } catch (const std::exception &error) {
        reportFailure(error.what());
        return 1;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("kelta"));
    QCoreApplication::setApplicationName(QStringLiteral("kelta-host"));

    try {
        // The application took its own options out of argc and argv.
        QStringList arguments = utf8Arguments(argc, argv);
        if (!runsModule) {
            const QString command = arguments.takeFirst();
            if (command == QLatin1String("init-db"))
                return HostCommands::initDatabase(arguments);
            if (command == QLatin1String("check-db"))
                return HostCommands::checkDatabase(arguments);
            return HostCommands::runStatement(arguments);
        }
        return HostCommands::runModule(arguments);
    } catch (const std::exception &error) {
        reportFailure(error.what());
        return 1;
    }
}
