/*
 * Lets the framework tests insert, change and delete products in produto_teste through a list
 * window and the detail window it owns. The list window gives the dataset its statements and
 * hooks, shows it in a grid and binds the detail's edits to the same dataset, so both windows work
 * on one table. Its button handlers pass that dataset to the detail window, which carries out the
 * operation.
 */
#pragma once

// A small list window and its detail window over a test table, made the way the
// module's own windows are made on the framework.

#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowTexts.h"
#include "services/U_Datamodule_Library.h"

#include <QFormLayout>
#include <QVBoxLayout>

class TestDetailWindow : public TF_DetailGrid5
{
public:
    TestDetailWindow()
    {
        setObjectName("F_TestDetail");
        setWindowTitle("Produto");
        auto *form = new QFormLayout(clientArea());
        edtId = new DBEdit(clientArea());
        edtId->setObjectName("edtId");
        edtId->setDigitsOnly(true);
        edtNome = new DBEdit(clientArea());
        edtNome->setObjectName("edtNome");
        edtNome->setUpperCase(true);
        edtPeso = new DBEdit(clientArea());
        edtPeso->setObjectName("edtPeso");
        form->addRow("Código", edtId);
        form->addRow("Nome", edtNome);
        form->addRow("Peso", edtPeso);
        // Runs when the name box is left. The box is set to upper case, so the comparison needs
        // just the one spelling.
        edtNome->onExit = [this] {
            if (edtNome->text() == "ERRADO") {
                MessageService::warning(".:: Advertência ::.", "Nome não permitido!");
                abortSilently();
            }
        };
        FirstTabField = edtNome;
    }

    void bind(Dataset &table)
    {
        edtId->setField(table, "ID");
        edtNome->setField(table, "NOME");
        edtPeso->setField(table, "PESO");
    }

    DBEdit *edtId;
    DBEdit *edtNome;
    DBEdit *edtPeso;
};

class TestListWindow : public TF_EntryGrid5
{
public:
    TestListWindow()
    {
        setObjectName("F_TestList");
        texts()->caption(this, {"Produtos", "Productos", "Products"});
        MainTable.setSql(QStringList{"select id, nome, peso from produto_teste"});
        // The update does not write id; update and delete both find their row through :OLD_id.
        MainTable.updateObject() = {{"insert into produto_teste (id, nome, peso) values (:id, :nome, :peso)"},
                                    {"update produto_teste set nome = :nome, peso = :peso where id = :OLD_id"},
                                    {"delete from produto_teste where id = :OLD_id"}};
        // Proposes the next number for a new record: with ids up to 7 it is 8. In an empty table
        // max(id) is null, which nvl turns into 0, so the first id is 1.
        MainTable.afterInsert = [](Dataset &table) {
            Query next(table.database());
            next.setSql("select nvl(max(id), 0) + 1 id from produto_teste");
            next.open();
            table.setValue("ID", next.field("ID").value());
        };
        MainTable.beforePost = [](Dataset &table) {
            if (table.field("NOME").isNull())
                refuseWith({".:: Advertência ::.", "Informe o nome!", QMessageBox::Warning, QMessageBox::Ok});
        };
        grid = new DataGrid(clientArea());
        auto *layout = new QVBoxLayout(clientArea());
        layout->addWidget(grid);
        grid->setDataset(MainTable, {{"ID", "Código", 60}, {"NOME", "Nome", 200}, {"PESO", "Peso", 80, ",0.000"}});
        detail.bind(MainTable);
    }

    DataGrid *grid;
    // MainTable comes from the base class, so it exists before this window is bound to it and is
    // destroyed after it.
    TestDetailWindow detail;

protected:
    void B_NovoClick() override { detail.NovoRegistro(MainTable); }
    void B_AlteraClick() override { detail.AlteraRegistro(MainTable); }
    void B_ExcluiClick() override { detail.ExcluiRegistro(MainTable, true, 0); }
};
