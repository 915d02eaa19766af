// No key of any window of the module reaches two commands at once.

#include "framework/C_FiltroGlobal2.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "platform/ui/C_Form5.h"
#include "requisition/U_RequisicaoProduto.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "requisition/U_Requisitar_Produto_Lote.h"
#include "services/U_Erro.h"
#include "services/U_ProcessarContabilizacaoInconsistencia.h"

#include "ModuleFixture.h"
#include "ShortcutAudit.h"

#include <QtTest>

// Builds the module's windows together and has each one audited for keys that trigger more than
// one command.
class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void noKeyReachesTwoCommands();
};

void TestShortcuts::noKeyReachesTwoCommands()
{
    // The windows live in the inner block so that they are destroyed while the module's fixture
    // still exists.
    const ModuleFixture module(TestDatabase::DemoData);
    {
        TF_RequisicaoProduto list;
        // The filter is handed the list's address, so it is declared after the list and destroyed
        // before it.
        TF_FiltroGlobal2 filter(&list);
        TF_PesquisaGlobal lookup;
        TF_PesquisaGlobal2 wordLookup;
        TF_PesquisaGlobal5 lookup5;
        TF_PesquisaGlobal5Report multiSelect;
        TF_Erro errorWindow;
        TF_ProcessarContabilizacaoInconsistencia inconsistencies;
        TF_Single_Form5 singleForm;
        auto *batch = new TF_Requisitar_Produto_Lote(list.detail());
        // A new window of the module has to be added here, or its keys go unchecked.
        const QList<QWidget *> windows{&list,
                                       list.detail(),
                                       list.detail()->F_RequisicaoProdutoItem,
                                       &filter,
                                       &lookup,
                                       &wordLookup,
                                       &lookup5,
                                       &multiSelect,
                                       &errorWindow,
                                       &inconsistencies,
                                       &singleForm,
                                       batch};
        // Clashes are gathered over all windows before the verdict, so one run names every one of
        // them. Each window is audited by itself: the same key in two different windows is not
        // compared.
        QStringList clashes;
        for (QWidget *window : windows)
            clashes.append(ShortcutAudit::ambiguousKeys(window));
        // On failure the message lists the clashes one to a line.
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
