// kelta-host: the substitute of the plant's ERP for the requisition module.
//
//   kelta-host [--database PATH] [--language N] [--company N] [--user NAME]
//              [--workstation NAME] [--non-modal] [--module PATH]
//              [--driver QOCI|QODBC --server NAME]      (password: KELTA_DB_PASSWORD)
//   kelta-host init-db PATH [--empty]
//   kelta-host sql PATH STATEMENT [name=value ...] [--user NAME]

#include "HostCommands.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>
#include <iostream>
#include <memory>

int main(int argc, char *argv[])
{
    const bool runsModule = argc < 2 || (std::strcmp(argv[1], "init-db") != 0 && std::strcmp(argv[1], "sql") != 0);
    std::unique_ptr<QCoreApplication> application;
    if (runsModule)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("kelta"));
    QCoreApplication::setApplicationName(QStringLiteral("kelta-host"));

    QStringList arguments = QCoreApplication::arguments().mid(1);
    try {
        if (!runsModule) {
            const QString command = arguments.takeFirst();
            return command == QLatin1String("init-db") ? HostCommands::initDatabase(arguments)
                                                       : HostCommands::runStatement(arguments);
        }
        return HostCommands::runModule(arguments);
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
