#pragma once

#include "framework/UserRights.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class DataGrid;
class QAction;
class QToolButton;
class TF_FiltroGlobal2;
class ToolbarStrip;
class WindowTexts;

// The framework's list window: a tool bar of record commands over a grid of `MainTable`.
// A derived window writes MainTable's statement and update object, puts its filter fields
// and grid into `clientArea()`, and pairs it with a detail window (TF_DetailGrid5) that
// edits the record under the cursor:
//
//   void B_NovoClick() override { detail->NovoRegistro(MainTable); }
//
// The list writes nothing itself: the detail window stores MainTable's cached changes.
// The user's rights are read when the window is shown: B_Novo needs the insert right and
// B_Exclui the delete right; without the update right B_Altera still opens the record, and
// the detail window shows it read-only.
class TF_EntryGrid5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    Dataset MainTable;
    // Saved filter criteria: conector, campo, operador, valor1, valor2 (memory only).
    Dataset Q_Criterio_Filtro2;

    QToolButton *B_Novo;
    QToolButton *B_Altera;
    QToolButton *B_Exclui;
    QToolButton *B_Localiza;
    QToolButton *B_Pesquisa_Principal;
    QToolButton *B_Filtro;
    QToolButton *B_Print;
    QToolButton *B_Sair;
    QAction *Novo1;
    QAction *Altera1;
    QAction *Exclui1;
    QAction *Filtro1;
    QAction *Imprime1;
    QAction *Sair1;
    // The grid that "&Imprime" lists in the default listing; none prints nothing.
    DataGrid *Grid = nullptr;

    const UserRights &rights() const { return m_rights; }
    QWidget *clientArea() const { return m_clientArea; }
    ToolbarStrip *toolbar() const { return m_toolbar; }
    WindowTexts *texts() const { return m_texts; }

    // Enables the commands for the rights and for whether MainTable has a record.
    void Ativa_Desativa_Botoes();
    // Re-sorts a list by rewriting its query (ORDER BY the field) and opening it again.
    void CliqueTitulo(Dataset &query, const QString &fieldName);
    // The same for a grid that knows its sort direction: DESC after ASC, else ASC.
    void CliqueTituloCxGrid(Dataset &query, const QString &fieldName, bool sortedAscending);

    // Replaces `to`'s rows by copies of `from`'s, field by field in position order.
    static void copyCriteria(Dataset &from, Dataset &to);

protected:
    virtual void FormShow();
    // Fills MainTable when the window first shows. A list whose filter fields pick its rows
    // opens it itself, once they are set, rather than run its statement twice.
    virtual void openMainTable() { MainTable.open(); }
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick() {}
    // Opens the filter dialog over MainTable with the saved criteria; keeps them if confirmed.
    virtual void B_FiltroClick();
    // The default listing of `Grid`, previewed.
    virtual void B_PrintClick();
    virtual void B_SairClick();

    // Enter moves between fields (off in the base, as the list has only its grid).
    void enableKeyPreview();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void translate();

    // The filter dialog while it is open.
    TF_FiltroGlobal2 *F_FiltroGlobal2 = nullptr;
    ToolbarStrip *m_toolbar;
    QWidget *m_clientArea;
    WindowTexts *m_texts;
    UserRights m_rights;
};
