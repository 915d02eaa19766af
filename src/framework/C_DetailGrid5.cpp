/*
 * Runs a modal window that inserts, edits, shows or deletes one record of a Dataset handed in by
 * the caller. NovoRegistro, AlteraRegistro and ConsultaRegistro set MainTable and run the window,
 * while ExcluiRegistro works without opening it. Saving and deleting share one pattern: apply the
 * updates and call OnCommit inside a transaction, commit, and only then settle the dataset's own
 * pending updates. Closing goes through reject, where confirmClose may offer to save. For a user
 * without the update right, the first activation disables the controls and remembers their states,
 * which the next NovoRegistro restores.
 */
#include "framework/C_DetailGrid5.h"

#include "framework/SortClause.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PendingInput.h"
#include "platform/ui/ToolbarStrip.h"
#include "platform/ui/WindowEvents.h"
#include "platform/ui/WindowTexts.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int yesAnswer = QMessageBox::Yes;

// Accepts a null table, which counts as not editing.
bool isEditingState(const Dataset *table) { return table && table->isEditing(); }

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent)
    : QDialog(parent),
      m_toolbar(new ToolbarStrip(this)),
      m_clientArea(new QWidget(this)),
      m_texts(new WindowTexts(DataModule_Library->siLangDispatcher_Main, this))
{
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(525, 347);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_clientArea, 1);

    // The empty captions here and below are filled by translate at the end of the constructor.
    B_Novo = m_toolbar->addButton(QStringLiteral("B_Novo"), QString(), QStringLiteral("Gravar e inserir um registro"));
    B_Grava = m_toolbar->addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                   QStringLiteral("Gravar e fechar a tela"));
    m_toolbar->addSeparator();
    B_Sair = m_toolbar->addButton(QStringLiteral("B_Sair"), QString(), QStringLiteral("Fechar a janela"));
    EventGuard::connect(B_Novo, &QToolButton::clicked, this, &TF_DetailGrid5::B_NovoClick);
    EventGuard::connect(B_Grava, &QToolButton::clicked, this, &TF_DetailGrid5::B_GravaClick);
    EventGuard::connect(B_Sair, &QToolButton::clicked, this, &TF_DetailGrid5::B_SairClick);

    // Each command is tied to its button, so the buttons must exist first.
    Novo1 = addWindowCommand(this, QStringLiteral("Novo1"), Qt::Key_Insert, B_Novo);
    Grava1 = addWindowCommand(this, QStringLiteral("Grava1"), QKeySequence(Qt::CTRL | Qt::Key_S), B_Grava);
    Sair1 = addWindowCommand(this, QStringLiteral("Sair1"), Qt::Key_Escape, B_Sair);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    PopupMenu2 = new QMenu(this);
    Adiciona1 = PopupMenu2->addAction(QString());
    Adiciona1->setObjectName(QStringLiteral("Adiciona1"));
    Adiciona1->setShortcut(Qt::Key_Insert);
    Modifica1 = PopupMenu2->addAction(QStringLiteral("&Modifica"));
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    Modifica1->setShortcut(Qt::Key_Return);
    Exclui1 = PopupMenu2->addAction(QString());
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    Exclui1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // A handler that does nothing, so Grava and ExcluiRegistro can call OnCommit without testing
    // whether one was set.
    OnCommit = [](bool) {};
    new EnterKeyNavigator(this);
    // Comes last because it captions buttons and actions that must already exist.
    translate();
}

void TF_DetailGrid5::translate()
{
    m_texts->caption(B_Novo, {"&Novo", "&Nuevo", "&New"});
    m_texts->caption(Novo1, {"&Novo", "&Nuevo", "&New"});
    m_texts->caption(Grava1, {"&Grava", {}, {}});
    m_texts->caption(B_Sair, {"&Sair", "&Salir", "E&xit"});
    m_texts->caption(Sair1, {"&Sair", "&Salir", "E&xit"});
    m_texts->caption(Adiciona1, {"&Adiciona", "&Añade", "&Adds"});
    m_texts->caption(Exclui1, {"&Exclui", "&Borra", "&Delete"});
    // These two texts are looked up by key later: IDS_0 when ExcluiRegistro asks, IDS_1 when
    // confirmClose does.
    m_texts->text(QStringLiteral("IDS_0"),
                  {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    m_texts->text(QStringLiteral("IDS_1"),
                  {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"});
}

void TF_DetailGrid5::readRights() { m_rights = UserRights::read(moduleDatabase()); }

// First undoes the read-only state that an earlier AlteraRegistro may have left on the same
// window, then appends the record, so the controls are usable by the time it is shown.
void TF_DetailGrid5::NovoRegistro(Dataset &table)
{
    MainTable = &table;
    readRights();
    restoreSavedObjects();
    m_saveObjectsNow = false;
    Novo();
    runModal();
}

void TF_DetailGrid5::AlteraRegistro(Dataset &table)
{
    MainTable = &table;
    readRights();
    m_showHandlerAttached = true;
    // Only arms the read-only mode; event applies it when the window becomes active.
    m_saveObjectsNow = m_rights.noUpdate;
    Altera();
    runModal();
}

void TF_DetailGrid5::runModal()
{
    execReturningFocus(*this);
    // Ends an edit or insert that is still open after the window closes. For example, B_NovoClick
    // saves and appends a fresh record; if the user then leaves without typing, confirmClose may
    // let the window go with that record still in insert state.
    if (isEditingState(MainTable))
        MainTable->cancel();
}

// Leaves the table out of edit state and blocks saving and inserting only while the window runs.
// The states are read from the two actions before they change and afterwards given back to both
// the action and its button.
void TF_DetailGrid5::ConsultaRegistro(Dataset &table)
{
    MainTable = &table;
    const bool gravaEnabled = Grava1->isEnabled();
    const bool novoEnabled = Novo1->isEnabled();
    for (QToolButton *button : {B_Grava, B_Novo})
        button->setEnabled(false);
    for (QAction *action : {Grava1, Novo1})
        action->setEnabled(false);
    execReturningFocus(*this);
    B_Grava->setEnabled(gravaEnabled);
    Grava1->setEnabled(gravaEnabled);
    B_Novo->setEnabled(novoEnabled);
    Novo1->setEnabled(novoEnabled);
}

void TF_DetailGrid5::ExcluiRegistro(Dataset &table, bool ask, int answer)
{
    // With ask set, the user's reply replaces the answer passed in; otherwise the caller's answer
    // decides, so passing false and QMessageBox::Yes deletes without a question.
    if (ask)
        answer = MessageService::show({QString(), m_texts->text(QStringLiteral("IDS_0")), QMessageBox::Question,
                                       QMessageBox::Yes | QMessageBox::No});
    if (answer != yesAnswer)
        return;
    MainTable = &table;
    // Taken before the removal, since afterwards the cursor no longer stands on this record.
    const Dataset::Bookmark deleting = table.bookmark();
    try {
        Transaction transaction(table.database());
        table.remove();
        table.applyUpdates();
        // Called before the commit, so an exception thrown by the handler prevents it. The
        // argument tells a deletion (true) from a save (false).
        OnCommit(true);
        transaction.commit();
    } catch (...) {
        Cancela();
        // The record comes back as the current one, so the next command acts on it again.
        table.gotoBookmark(deleting);
        throw;
    }
    // Reached only after the database has committed; until then the pending updates are kept so
    // that Cancela can take the deletion back.
    table.commitUpdates();
}

void TF_DetailGrid5::Novo() { MainTable->append(); }

void TF_DetailGrid5::Altera() { MainTable->edit(); }

// Posts the record, sends it to the database, lets OnCommit add its own work and commits. A
// failure at any step is thrown on, so B_NovoClick does not append and B_GravaClick does not
// close.
void TF_DetailGrid5::Grava()
{
    try {
        Transaction transaction(MainTable->database());
        MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        transaction.commit();
    } catch (...) {
        // The user corrects the record: it stays on screen in edit with what was typed.
        Altera();
        throw;
    }
    MainTable->commitUpdates();
}

// Ends the edit of the current record first, then drops the updates that were posted but not yet
// settled.
void TF_DetailGrid5::Cancela()
{
    if (MainTable->isEditing())
        MainTable->cancel();
    MainTable->cancelUpdates();
}

// Runs before a save and before confirmClose looks for changes, so that input still waiting in a
// control counts as part of the record.
void TF_DetailGrid5::ExecutaOnExit() { commitPendingInput(this); }

void TF_DetailGrid5::CliqueTitulo(Dataset &query, const QString &fieldName) { SortClause::resort(query, fieldName); }

void TF_DetailGrid5::B_NovoClick()
{
    ExecutaOnExit();
    Grava();
    Novo();
    // The window is already open, so no show event will move the focus back to the first field;
    // this call does it for the next record.
    FormShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick() { close(); }

void TF_DetailGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The handler is skipped once read-only mode has cleared the flag. The guard keeps an
    // exception from escaping into Qt's event loop, which does not support that.
    if (m_showHandlerAttached && opensWindow(event))
        EventGuard::run([this] { FormShow(); });
}

void TF_DetailGrid5::FormShow()
{
    if (FirstTabField && FirstTabField->isEnabled())
        FirstTabField->setFocus();
}

bool TF_DetailGrid5::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // Windows are activated many times, for instance after each message box; enterReadOnlyMode
    // clears the flag, so the work is done once per opening.
    if (event->type() == QEvent::WindowActivate && m_saveObjectsNow)
        enterReadOnlyMode();
    return handled;
}

bool TF_DetailGrid5::isOwnControl(QObject *object) const
{
    // A context menu is a window of its own; its entries belong to the window holding it.
    for (QObject *owner = object; owner; owner = owner->parent()) {
        auto *widget = qobject_cast<QWidget *>(owner);
        // Stops at the nearest widget that is not a menu and compares that widget's window. An
        // action inside a menu of this dialog therefore counts as its own, while a button in
        // another dialog owned by this one does not.
        if (widget && !qobject_cast<QMenu *>(widget))
            return widget->window() == this;
    }
    return false;
}

void TF_DetailGrid5::saveObject(QObject *object, bool enabled, bool readOnly)
{
    // The first record holds the state to come back to; a second read-only opening must not
    // record the disabled state over it.
    for (const SavedObject &saved : std::as_const(m_savedObjects))
        if (saved.object == object)
            return;
    m_savedObjects.append({object, enabled, readOnly});
}

void TF_DetailGrid5::enterReadOnlyMode()
{
    raise();
    m_showHandlerAttached = false;
    // Exact classes only: the tool bar's own widget actions and derived controls stay, and
    // so do the controls of other windows that this one owns (the item window's commands).
    for (QToolButton *button : findChildren<QToolButton *>()) {
        // B_Sair, and Sair1 below, stay enabled so that the user can still leave the window.
        if (button == B_Sair || qstrcmp(button->metaObject()->className(), "QToolButton") != 0 || !isOwnControl(button))
            continue;
        saveObject(button, button->isEnabled(), false);
        button->setEnabled(false);
    }
    for (QAction *action : findChildren<QAction *>()) {
        if (action == Sair1 || action->isSeparator() || qstrcmp(action->metaObject()->className(), "QAction") != 0
            || !isOwnControl(action))
            continue;
        saveObject(action, action->isEnabled(), false);
        action->setEnabled(false);
    }
    for (DataGrid *grid : findChildren<DataGrid *>()) {
        if (qstrcmp(grid->metaObject()->className(), "DataGrid") != 0 || !isOwnControl(grid))
            continue;
        // Grids are made read-only rather than disabled, so their rows can still be browsed. For
        // them only the read-only state is restored; the enabled value is a filler.
        saveObject(grid, true, grid->isReadOnly());
        grid->setReadOnly(true);
    }
    m_saveObjectsNow = false;
}

// Gives each recorded control its former state, not simply an enabled one: a button that was
// already disabled before read-only mode stays disabled.
void TF_DetailGrid5::restoreSavedObjects()
{
    m_showHandlerAttached = true;
    for (const SavedObject &saved : m_savedObjects) {
        if (auto *button = qobject_cast<QToolButton *>(saved.object))
            button->setEnabled(saved.enabled);
        else if (auto *action = qobject_cast<QAction *>(saved.object))
            action->setEnabled(saved.enabled);
        else if (auto *grid = qobject_cast<DataGrid *>(saved.object))
            grid->setReadOnly(saved.readOnly);
    }
    // Emptied so that the next read-only opening records fresh states; saveObject ignores controls
    // already in the list.
    m_savedObjects.clear();
}

void TF_DetailGrid5::reject()
{
    // Every way of closing ends here (the close box, Esc, B_Sair, close()).
    bool mayClose = false;
    // An exception inside confirmClose, such as a failed save, is handled by the guard and leaves
    // mayClose false, so the window stays open.
    EventGuard::run([&] { mayClose = confirmClose(); });
    if (mayClose)
        QDialog::reject();
}

bool TF_DetailGrid5::confirmClose()
{
    // A user without the update right has nothing to save and is not asked; the edit opened by
    // AlteraRegistro is cancelled in runModal.
    if (!MainTable || m_rights.noUpdate)
        return true;
    // Must precede the test for changes, or a value just typed in the focused control could be
    // missed and lost without a question.
    if (MainTable->isEditing())
        ExecutaOnExit();
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return true;
    const auto answer = MessageService::show({QString(), m_texts->text(QStringLiteral("IDS_1")), QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel});
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        Grava(); // a failure keeps the window open (the guard shows the error)
    else
        Cancela();
    return true;
}
