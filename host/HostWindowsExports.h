#pragma once

#include <QtGlobal>

class QCoreApplication;

// The entry points of libkelta_host_windows.so, called by the host through HostWindows.
extern "C" {
Q_DECL_EXPORT QCoreApplication *kelta_host_create_application(int &argc, char *argv[]);
Q_DECL_EXPORT int kelta_host_exec();
Q_DECL_EXPORT void kelta_host_show_failure(const char *message);
}
