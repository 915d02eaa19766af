// A module that fails at start-up with an exception type of its own, whose code goes away
// with the module when the host unloads it.

#include <cstdint>
#include <exception>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class StartupFailure : public std::exception
{
public:
    const char *what() const noexcept override { return "the module failed at start-up"; }
};

} // namespace

MODULE_EXPORT void DBSync(void *, const char *, void *) { throw StartupFailure(); }

MODULE_EXPORT void Ex_F_RequisicaoProduto(std::uintptr_t, unsigned char) {}

MODULE_EXPORT void LibExit() {}
