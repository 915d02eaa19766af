#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>

// Loads the requisition module and calls its three entry points, in the order the module
// requires: DBSync, then Ex_F_RequisicaoProduto, then LibExit before unloading. A failure of
// the module reaches the caller as a std::runtime_error of the host's own.
class ModuleHost
{
public:
    explicit ModuleHost(const QString &libraryPath);
    ~ModuleHost();

    void synchronise(const QString &connectionName);
    void openRequisitions(bool modal);
    void exit();

private:
    using DBSyncFunction = void (*)(void *, const char *, void *);
    using OpenFunction = void (*)(std::uintptr_t, unsigned char);
    using ExitFunction = void (*)();

    QFunctionPointer resolve(const char *name);
    template <typename Call>
    static void callModule(Call call);

    QLibrary m_library;
    DBSyncFunction m_dbSync = nullptr;
    OpenFunction m_open = nullptr;
    ExitFunction m_exit = nullptr;
    bool m_exited = false;
};
