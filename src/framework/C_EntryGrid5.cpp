/*
 * Runs a list window: a tool bar with matching shortcuts works on one dataset, and hooks on that
 * dataset keep the commands in step with its records and the user's rights. Showing the window
 * opens the criteria set, reads the rights and then opens the main table, in that order. Filtering
 * copies the saved criteria into a temporary dialog and copies them back only after a confirmed
 * run. The commands on records end in virtual handlers, which a derived window fills in.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_FiltroGlobal2.h"
#include "framework/SortClause.h"
#include "framework/U_Listagem5.h"
#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/PendingInput.h"
#include "platform/ui/ToolbarStrip.h"
#include "platform/ui/WindowEvents.h"
#include "platform/ui/WindowTexts.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent)
    : QDialog(parent),
      MainTable(moduleDatabase()),
      Q_Criterio_Filtro2(moduleDatabase()),
      m_toolbar(new ToolbarStrip(this)),
      m_clientArea(new QWidget(this)),
      m_texts(new WindowTexts(DataModule_Library->siLangDispatcher_Main, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_clientArea, 1);

    B_Novo = m_toolbar->addButton(QStringLiteral("B_Novo"), QString(), QString());
    B_Altera = m_toolbar->addButton(QStringLiteral("B_Altera"), QString(), QString());
    B_Exclui = m_toolbar->addButton(QStringLiteral("B_Exclui"), QString(), QString());
    B_Localiza = m_toolbar->addButton(QStringLiteral("B_Localiza"), QString(), QString());
    B_Pesquisa_Principal = m_toolbar->addButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"),
                                                QStringLiteral("Localiza um registro"));
    // Hidden and absent from the handler table below, so a window that shows this button has to
    // connect it itself.
    B_Pesquisa_Principal->hide();
    B_Filtro = m_toolbar->addButton(QStringLiteral("B_Filtro"), QString(), QString());
    B_Print = m_toolbar->addButton(QStringLiteral("B_Print"), QString(), QString());
    B_Sair = m_toolbar->addButton(QStringLiteral("B_Sair"), QString(), QString());

    // Calls through these member pointers are still virtual, so a derived window's override runs
    // although the connection is made in the base constructor.
    const std::pair<QToolButton *, void (TF_EntryGrid5::*)()> handlers[] = {
        {B_Novo, &TF_EntryGrid5::B_NovoClick},     {B_Altera, &TF_EntryGrid5::B_AlteraClick},
        {B_Exclui, &TF_EntryGrid5::B_ExcluiClick}, {B_Localiza, &TF_EntryGrid5::B_LocalizaClick},
        {B_Filtro, &TF_EntryGrid5::B_FiltroClick}, {B_Print, &TF_EntryGrid5::B_PrintClick},
        {B_Sair, &TF_EntryGrid5::B_SairClick}};
    // A button or its shortcut takes no focus: what is still being typed is handed on first,
    // and a refusal ends the action. Closing the window leaves the input as it is.
    for (const auto &[button, handler] : handlers)
        connect(button, &QToolButton::clicked, this, [this, handler = handler, closes = button == B_Sair] {
            EventGuard::run([&] {
                if (!closes)
                    commitPendingInput(this);
                (this->*handler)();
            });
        });

    Novo1 = addWindowCommand(this, QStringLiteral("Novo1"), Qt::Key_Insert, B_Novo);
    Altera1 = addWindowCommand(this, QStringLiteral("Altera1"), QKeySequence(Qt::ALT | Qt::Key_Return), B_Altera);
    Exclui1 = addWindowCommand(this, QStringLiteral("Exclui1"), QKeySequence(Qt::CTRL | Qt::Key_Delete), B_Exclui);
    Filtro1 = addWindowCommand(this, QStringLiteral("Filtro1"), QKeySequence(Qt::CTRL | Qt::Key_F), B_Filtro);
    Imprime1 = addWindowCommand(this, QStringLiteral("Imprime1"), QKeySequence(Qt::CTRL | Qt::Key_P), B_Print);
    Sair1 = addWindowCommand(this, QStringLiteral("Sair1"), QKeySequence(Qt::ALT | Qt::Key_F4), B_Sair);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // The dialog's own statement gives both criteria sets the same columns in the same order,
    // which the pairing by position in copyCriteria needs.
    Q_Criterio_Filtro2.setSql(TF_FiltroGlobal2::criteriaStatement());
    // Opening, posting and deleting can each change whether there is a current record, so each one
    // evaluates the buttons again.
    const Dataset::Hook enableButtons = [this](Dataset &) { Ativa_Desativa_Botoes(); };
    MainTable.afterOpen = enableButtons;
    MainTable.afterPost = enableButtons;
    MainTable.afterDelete = enableButtons;
    // Needs the buttons and actions created above, as it puts the captions on them.
    translate();
}

// Closes the table while the window's other members still exist, before their destruction begins.
TF_EntryGrid5::~TF_EntryGrid5() { MainTable.close(); }

void TF_EntryGrid5::translate()
{
    const std::tuple<QToolButton *, QAction *, Translated, QString> commands[] = {
        {B_Novo, Novo1, {"&Novo", "&Nuevo", "&New"}, "Cria um novo registro"},
        {B_Altera, Altera1, {"&Altera", "&Edita", "&Edit"}, "Altera o registro corrente"},
        {B_Exclui, Exclui1, {"&Exclui", "&Borra", "&Delete"}, "Exclui o registro corrente"},
        {B_Localiza, nullptr, {"&Localiza", "En&contra", "&Find"}, "Localiza um registro"},
        {B_Filtro, Filtro1, {"&Filtro", "&Filtro", "&Filter"}, "Filtra os dados"},
        {B_Print, Imprime1, {"&Imprime", "&Imprime", "&Print"}, "Imprime relatório de conferência"},
        {B_Sair, Sair1, {"&Sair", "&Salir", "E&xit"}, "Fechar a janela"}};
    for (const auto &[button, action, caption, hint] : commands) {
        m_texts->caption(button, caption);
        m_texts->hint(button, {hint, {}, {}});
        // B_Localiza has no action in the table, so only its button gets a caption.
        if (action)
            m_texts->caption(action, caption);
    }
    m_texts->text(QStringLiteral("IDS_0"), {"Listagem ", "Listado", "Report"});
}

void TF_EntryGrid5::enableKeyPreview() { new EnterKeyNavigator(this); }

void TF_EntryGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (opensWindow(event))
        EventGuard::run([this] { FormShow(); });
}

void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2.open();
    QCoreApplication::processEvents();
    // Has to come before openMainTable: the afterOpen hook already enables the buttons from
    // m_rights.
    m_rights = UserRights::read(moduleDatabase());
    openMainTable();
    // An override of openMainTable may leave the table closed; then no hook has run and the
    // buttons are set here.
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!m_rights.noInsert);
    // With an empty or closed table B_Altera, B_Print and B_Exclui go off, while B_Novo depends on
    // the insert right alone.
    const bool hasRecord = MainTable.isOpen() && MainTable.hasCurrentRecord();
    // isVisibleTo asks whether the button would show along with the window, so it also works
    // before the window is on screen. A button that a derived window hides keeps the enabled state
    // it was given.
    if (B_Altera->isVisibleTo(this))
        B_Altera->setEnabled(hasRecord);
    if (B_Print->isVisibleTo(this))
        B_Print->setEnabled(hasRecord);
    if (B_Exclui->isVisibleTo(this))
        B_Exclui->setEnabled(hasRecord && !m_rights.noDelete);
    // The shortcuts copy the buttons' final state, so a key cannot start a command whose button is
    // off.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::B_FiltroClick()
{
    F_FiltroGlobal2 = new TF_FiltroGlobal2(this);
    // Deletes the dialog and clears the pointer on every way out, an exception included.
    const auto release = qScopeGuard([this] {
        delete F_FiltroGlobal2;
        F_FiltroGlobal2 = nullptr;
    });
    // Must precede Filtro, which builds its rows from the criteria it finds in the dialog.
    copyCriteria(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(MainTable);
    // OK is set only once the list has opened with the new filter; after a cancel the saved
    // criteria stay as they were.
    if (F_FiltroGlobal2->OK)
        copyCriteria(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_SairClick() { close(); }

void TF_EntryGrid5::closeEvent(QCloseEvent *event)
{
    Q_Criterio_Filtro2.close();
    QDialog::closeEvent(event);
}

void TF_EntryGrid5::CliqueTitulo(Dataset &query, const QString &fieldName) { SortClause::resort(query, fieldName); }

void TF_EntryGrid5::CliqueTituloCxGrid(Dataset &query, const QString &fieldName, bool sortedAscending)
{
    SortClause::resort(query, fieldName, sortedAscending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

void TF_EntryGrid5::copyCriteria(Dataset &from, Dataset &to)
{
    // The criteria statement selects no rows, so closing and opening again empties the target. A
    // closed source therefore leaves it empty.
    to.close();
    to.open();
    if (!from.isOpen())
        return;
    const int fields = int(std::min(from.fields().size(), to.fields().size()));
    for (from.first(); !from.eof(); from.next()) {
        // In the dialog's set, append first runs the hook that fills in defaults; the copied
        // values then replace them.
        to.append();
        for (int i = 0; i < fields; ++i)
            to.setValue(to.fields()[i].name(), from.fields()[i].value());
        to.post();
    }
}

void TF_EntryGrid5::B_PrintClick()
{
    if (!Grid)
        return;
    TF_Listagem5 listing(*Grid, m_texts->text(QStringLiteral("IDS_0")) + windowTitle());
    listing.preview(this);
}
