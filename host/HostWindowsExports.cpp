#include "HostWindowsExports.h"

#include <QApplication>
#include <QMessageBox>

QCoreApplication *kelta_host_create_application(int &argc, char *argv[]) { return new QApplication(argc, argv); }

int kelta_host_exec() { return QApplication::exec(); }

// The offscreen platform has no screen, so nobody could close the dialog there (scripts and
// tests run the host that way).
void kelta_host_show_failure(const char *message)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, QStringLiteral("kelta-host"), QString::fromUtf8(message));
}
