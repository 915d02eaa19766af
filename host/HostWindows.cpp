#include "HostWindows.h"

#include "HostWindowsExports.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace HostWindows {
namespace {

// The library beside the host (found through the host's run path), once loaded.
void *library = nullptr;

void *load()
{
    if (!library) {
        library = dlopen("libkelta_host_windows.so", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw std::runtime_error(std::string("cannot load the host's windows: ") + dlerror());
    }
    return library;
}

template <typename Function>
Function *resolve(const char *name)
{
    auto *function = reinterpret_cast<Function *>(dlsym(load(), name));
    if (!function)
        throw std::runtime_error(std::string("the host's window library has no ") + name);
    return function;
}

} // namespace

QCoreApplication *createApplication(int &argc, char *argv[])
{
    return resolve<decltype(kelta_host_create_application)>("kelta_host_create_application")(argc, argv);
}

int exec() { return resolve<decltype(kelta_host_exec)>("kelta_host_exec")(); }

void showFailure(const char *message)
{
    if (library)
        resolve<decltype(kelta_host_show_failure)>("kelta_host_show_failure")(message);
}

} // namespace HostWindows
