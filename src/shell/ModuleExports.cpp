// The module's three entry points, called by the host in this order: DBSync once, then
// Ex_F_RequisicaoProduto as often as the user opens the function, then LibExit.
//
// The host's database "handle" is the name under which the host registered its open
// connection with QSqlDatabase (a NUL-terminated UTF-8 string): both sides use the same
// Qt libraries in one process, so the module adopts the very session the host prepared.
//
// None of the entry points catches an exception: a failure reaches the host's caller.

#include "ModuleApplication.h"
#include "U_RequisicaoProduto.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Library start-up: runs when the host loads the module.
struct ModuleLoad
{
    ModuleLoad()
    {
        ModuleApplication &application = ModuleApplication::instance();
        application.setListWindowFactory([] { return new TF_RequisicaoProduto(); });
        if (QCoreApplication::instance())
            application.initialise();
    }
} moduleLoad;

} // namespace

MODULE_EXPORT void DBSync(void * /*ignored*/, const char *connectionName, void * /*ignored*/)
{
    ModuleApplication &application = ModuleApplication::instance();
    application.initialise();
    application.synchronise(QString::fromUtf8(connectionName));
}

MODULE_EXPORT void Ex_F_RequisicaoProduto(std::uintptr_t /*ignored*/, unsigned char modal)
{
    ModuleApplication &application = ModuleApplication::instance();
    application.initialise();
    application.openRequisitions(modal != 0);
}

MODULE_EXPORT void LibExit()
{
    ModuleApplication::instance().finalise();
}
