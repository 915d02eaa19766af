#include "services/ModuleSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace ModuleSettings {

QString settingsFile()
{
    const QString configured = qEnvironmentVariable("KELTA_SETTINGS_FILE");
    if (!configured.isEmpty())
        return configured;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kelta/requisicao.ini"));
}

QString rolePassword()
{
    const QString fromEnvironment = qEnvironmentVariable("KELTA_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("database/rolePassword")).toString();
}

} // namespace ModuleSettings
