#include "HostWindowsExports.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>

#include <thread>

namespace {

// While the host opens the database, another thread reads Qt's font database: fontconfig's
// configuration, the list of fonts and the default font's fallbacks, which the first window
// would otherwise read before it can lay out any text. Font lookups are thread-safe and the
// main thread waits for them where it needs them. The thread ends before the application.
class HostApplication : public QApplication
{
public:
    HostApplication(int &argc, char *argv[]) : QApplication(argc, argv), m_fontReader(readFonts) {}

private:
    static void readFonts()
    {
        QFontDatabase::families();
        QFontMetrics(QApplication::font()).height();
    }

    std::jthread m_fontReader;
};

} // namespace

QCoreApplication *kelta_host_create_application(int &argc, char *argv[]) { return new HostApplication(argc, argv); }

int kelta_host_exec() { return QApplication::exec(); }

// The offscreen platform has no screen, so nobody could close the dialog there (scripts and
// tests run the host that way).
void kelta_host_show_failure(const char *message)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("offscreen"))
        QMessageBox::critical(nullptr, QStringLiteral("kelta-host"), QString::fromUtf8(message));
}
