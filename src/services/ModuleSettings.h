#pragma once

#include <QString>

// Settings of the module that are not kept in the database. Secrets are read from the
// environment or from the per-user settings file, never from the code, and never logged.
namespace ModuleSettings {

// The password of the database role the module enables on a connection it opens itself:
// KELTA_ROLE_PASSWORD, else `database/rolePassword` in the settings file.
QString rolePassword();
// Where the settings file lives (KELTA_SETTINGS_FILE overrides the per-user default).
QString settingsFile();

} // namespace ModuleSettings
