#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>

// Loads the requisition module and calls its three entry points, in the order the module
// requires: DBSync, then Ex_F_RequisicaoProduto, then LibExit before unloading.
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

    QLibrary m_library;
    DBSyncFunction m_dbSync = nullptr;
    OpenFunction m_open = nullptr;
    ExitFunction m_exit = nullptr;
    bool m_exited = false;
};
