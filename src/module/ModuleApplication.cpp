#include "module/ModuleApplication.h"

#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"
#include "services/WorkstationClock.h"

#include <QCoreApplication>
#include <QScopeGuard>

QDialog *F_RequisicaoProduto = nullptr;

namespace {

// Three hours (0.125 day), compared in milliseconds so that exactly three hours passes.
constexpr qint64 allowedClockDifferenceMs = 3 * 60 * 60 * 1000;

} // namespace

ModuleApplication &ModuleApplication::instance()
{
    static ModuleApplication application;
    return application;
}

ModuleApplication::~ModuleApplication()
{
    // Widgets can only be destroyed while the host's application object still lives.
    if (!QCoreApplication::instance())
        return;
    for (const QPointer<QDialog> &window : m_modelessWindows)
        delete window.data();
}

void ModuleApplication::initialise()
{
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library(QCoreApplication::applicationDirPath());
}

void ModuleApplication::synchronise(const QString &connectionName)
{
    Database &db = DataModule_Library->Database1;
    db.close();
    db.adopt(connectionName);
    const QString params = LeParametrosSessao();
    db.release();
    db.setParams(params.isEmpty() ? QStringList() : params.split(u'\n'));
    db.adopt(connectionName);
    bool isNumber = false;
    const int language = db.param(QStringLiteral("LANGUAGE")).trimmed().toInt(&isNumber);
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(isNumber ? language : 1);
}

void ModuleApplication::openRequisitions(bool modal)
{
    if (!m_listWindowFactory)
        return;
    QDialog *window = m_listWindowFactory();
    F_RequisicaoProduto = window;
    if (!modal)
        m_modelessWindows.append(window);
    MostraFormulario(window, modal);
}

void ModuleApplication::finalise()
{
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

void MostraFormulario(QDialog *window, bool modal)
{
    if (!modal) {
        // Closing only hides it; the module's application object destroys it at unload.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return;
    }
    // The window lives for this modal run only, also when the run cannot start.
    const auto release = qScopeGuard([window] {
        if (F_RequisicaoProduto == window)
            F_RequisicaoProduto = nullptr;
        delete window;
    });
    const qint64 server = DataServidor().toMSecsSinceEpoch();
    const qint64 local = WorkstationClock::now().toMSecsSinceEpoch();
    if (server - allowedClockDifferenceMs > local || server + allowedClockDifferenceMs < local)
        MessageService::warning(QStringLiteral("Aviso"),
                                QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    else
        execReturningFocus(*window);
}
