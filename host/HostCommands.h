#pragma once

#include <QStringList>

// The host's commands; each returns the process's exit status and throws on failure.
namespace HostCommands {

int runModule(const QStringList &arguments);
int initDatabase(const QStringList &arguments);
int runStatement(const QStringList &arguments);
// Prints what breaks the stock's facts ("ok" when nothing does); 2 when something does.
int checkDatabase(const QStringList &arguments);

} // namespace HostCommands
