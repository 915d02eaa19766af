#pragma once

class QCoreApplication;

// The host's window side, in a library of its own (libkelta_host_windows.so) that only the
// command running the module loads: `sql` and `init-db` start without loading Qt's window
// libraries. The functions below load it on first use.
namespace HostWindows {

// The application object of a host that shows windows. Throws when the library cannot be
// loaded.
QCoreApplication *createApplication(int &argc, char *argv[]);
// Runs the windows' event loop until the application quits.
int exec();
// Shows a failure that ends the host to someone at a screen; nothing when the host showed
// no windows, or runs where nobody could close a dialog.
void showFailure(const char *message);

} // namespace HostWindows
