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
    exit();
    m_library.unload();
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
    m_dbSync(nullptr, handle.constData(), nullptr);
}

void ModuleHost::openRequisitions(bool modal)
{
    m_open(0, modal ? 1 : 0);
}

void ModuleHost::exit()
{
    if (m_exited)
        return;
    m_exited = true;
    m_exit();
}
