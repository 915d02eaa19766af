// The module's three entry points, called by the host in this order: DBSync once, then
// Ex_F_RequisicaoProduto as often as the user opens the function, then LibExit.
//
// The host's database "handle" is the name under which the host registered its open
// connection with QSqlDatabase (a NUL-terminated UTF-8 string): both sides use the same
// Qt libraries in one process, so the module adopts the very session the host prepared.
//
// None of the entry points catches an exception: a failure reaches the host's caller.

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "module/ModuleApplication.h"
#include "platform/ui/EventGuard.h"
#include "requisition/U_RequisicaoProduto.h"
#include "services/U_Erro.h"

#include <QApplication>
#include <QString>

#include <cstdint>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Creates the shared services; runs when the host loads the module (or at the first entry
// point, when the module was loaded before the host's widgets application). The shared
// windows are made when first used.
void loadModule()
{
    ModuleApplication &application = ModuleApplication::instance();
    application.setListWindowFactory([] { return new TF_RequisicaoProduto(); });
    application.initialise();
}

struct ModuleLoad
{
    ModuleLoad()
    {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            loadModule();
    }
} moduleLoad;

} // namespace

MODULE_EXPORT void DBSync(void * /*ignored*/, const char *connectionName, void * /*ignored*/)
{
    loadModule();
    EventGuard::setExceptionHandler([](const std::exception &error) { F_Erro->Translate(error); });
    ModuleApplication::instance().synchronise(QString::fromUtf8(connectionName));
}

MODULE_EXPORT void Ex_F_RequisicaoProduto(std::uintptr_t /*ignored*/, unsigned char modal)
{
    loadModule();
    ModuleApplication::instance().openRequisitions(modal != 0);
}

MODULE_EXPORT void LibExit()
{
    EventGuard::setExceptionHandler({});
    // The multi-select lookup, unlike the others, stays until the library is unloaded.
    F_PesquisaGlobal.release();
    F_PesquisaGlobal2.release();
    F_PesquisaGlobal5.release();
    F_Erro.release();
    ModuleApplication::instance().finalise();
}
