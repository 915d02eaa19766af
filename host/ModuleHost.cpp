#include "ModuleHost.h"

#include <stdexcept>

ModuleHost::ModuleHost(const QString &libraryPath) : m_library(libraryPath)
{
    if (!m_library.load())
        throw std::runtime_error(m_library.errorString().toStdString());
    m_dbSync = reinterpret_cast<DBSyncFunction>(resolve("DBSync"));
    m_open = reinterpret_cast<OpenFunction>(resolve("Ex_F_RequisicaoProduto"));
    m_exit = reinterpret_cast<ExitFunction>(resolve("LibExit"));
}

ModuleHost::~ModuleHost()
{
    try {
        exit();
    } catch (const std::exception &) {
        // Already unwinding from the failure that matters, or nothing left to report it to.
    }
    m_library.unload();
}

template <typename Call>
void ModuleHost::callModule(Call call)
{
    // An exception object thrown by the module has its code in the module: once the module
    // is unloaded, reading it crashes the host. Copy what it says into one of the host's own.
    try {
        call();
    } catch (const std::exception &error) {
        throw std::runtime_error(error.what());
    } catch (...) {
        throw std::runtime_error("The module failed with an unknown error.");
    }
}

QFunctionPointer ModuleHost::resolve(const char *name)
{
    const QFunctionPointer function = m_library.resolve(name);
    if (!function)
        throw std::runtime_error(std::string("The module does not export ") + name);
    return function;
}

void ModuleHost::synchronise(const QString &connectionName)
{
    const QByteArray handle = connectionName.toUtf8();
    callModule([&] { m_dbSync(nullptr, handle.constData(), nullptr); });
}

void ModuleHost::openRequisitions(bool modal)
{
    callModule([&] { m_open(0, modal ? 1 : 0); });
}

void ModuleHost::exit()
{
    if (m_exited)
        return;
    m_exited = true;
    callModule([&] { m_exit(); });
}
