#include "platform/ui/EventGuard.h"

#include "platform/ui/Abort.h"
#include "platform/ui/MessageService.h"

#include <stdexcept>

namespace EventGuard {
namespace {

Handler &handler()
{
    static Handler current;
    return current;
}

} // namespace

void setExceptionHandler(Handler newHandler) { handler() = std::move(newHandler); }

void handle(const std::exception &error)
{
    if (handler()) {
        handler()(error);
        return;
    }
    MessageService::show(
        {QStringLiteral("Erro"), QString::fromUtf8(error.what()), QMessageBox::Critical, QMessageBox::Ok});
}

bool run(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const Refusal &refusal) {
        MessageService::show(refusal.message);
        return false;
    } catch (const Abort &) {
        return false;
    } catch (const std::exception &error) {
        try {
            handle(error);
        } catch (...) {
            // The handler itself failed (the database is gone, say): nothing more to show.
        }
        return false;
    } catch (...) {
        handle(std::runtime_error("Erro inesperado."));
        return false;
    }
}

} // namespace EventGuard
