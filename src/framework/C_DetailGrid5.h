#pragma once

#include "framework/UserRights.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class Dataset;
class QAction;
class QMenu;
class QToolButton;
class ToolbarStrip;
class WindowTexts;

// The framework's modal editing window for the current record of a dataset that belongs to
// somebody else (a list window's MainTable, a detail window's item list). The owner hands
// its dataset over; the window edits it through data-aware controls bound to it and stores
// it by posting, applying the cached change and committing, in one transaction:
//
//   detail->NovoRegistro(list->MainTable);   // insert; returns when the window closes
//   detail->AlteraRegistro(list->MainTable); // change (read-only without the update right)
//   detail->ExcluiRegistro(list->MainTable, true, 0); // asks, then deletes and stores
//
// A failed save rolls everything back, keeps the user's input on screen (the record is in
// edit again) and shows the error. Descendants put their controls into `clientArea()`, set
// `FirstTabField`, and may hook `OnCommit` (runs inside the saving transaction).
class TF_DetailGrid5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);

    void NovoRegistro(Dataset &table);
    void AlteraRegistro(Dataset &table);
    // Deletes without showing the window; with `ask` the user's answer replaces `answer`,
    // and only a Yes deletes.
    void ExcluiRegistro(Dataset &table, bool ask, int answer);
    // Shows the record with saving and inserting switched off.
    void ConsultaRegistro(Dataset &table);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    // Runs the exit handler of the focused field now (it may refuse and stop a save).
    void ExecutaOnExit();
    // Re-sorts a grid's query by the clicked column (ORDER BY the field) and opens it again.
    void CliqueTitulo(Dataset &query, const QString &fieldName);

    Dataset *MainTable = nullptr;
    QPointer<QWidget> FirstTabField;
    std::function<void(bool deleted)> OnCommit;
    const UserRights &rights() const { return m_rights; }
    // Was the record opened to be looked at only (changed without the update right)?
    bool opensReadOnly() const { return m_saveObjectsNow; }

    QToolButton *B_Novo;
    QToolButton *B_Grava;
    QToolButton *B_Sair;
    QAction *Novo1;
    QAction *Grava1;
    QAction *Sair1;
    // The grid menu, for descendants: Adiciona1 (Ins), Modifica1 (Enter), Exclui1 (Ctrl+Del).
    QMenu *PopupMenu2;
    QAction *Adiciona1;
    QAction *Modifica1;
    QAction *Exclui1;

    QWidget *clientArea() const { return m_clientArea; }
    ToolbarStrip *toolbar() const { return m_toolbar; }
    WindowTexts *texts() const { return m_texts; }

protected:
    // Prepares the screen for the record; runs when the window is shown and after "&Novo".
    virtual void FormShow();
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    // Asks whether to store a changed record before closing; false keeps the window open.
    virtual bool confirmClose();

    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool event(QEvent *event) override;

private:
    // What read-only mode changed, to put back at the next insert.
    struct SavedObject
    {
        QPointer<QObject> object;
        bool enabled = true;
        bool readOnly = false;
    };

    void readRights();
    void restoreSavedObjects();
    void enterReadOnlyMode();
    bool isOwnControl(QObject *object) const;
    void saveObject(QObject *object, bool enabled, bool readOnly);
    void runModal();
    void translate();

    ToolbarStrip *m_toolbar;
    QWidget *m_clientArea;
    WindowTexts *m_texts;
    UserRights m_rights;
    // Read-only mode: a growable list (the window may hold any number of commands).
    QList<SavedObject> m_savedObjects;
    bool m_saveObjectsNow = false;
    bool m_showHandlerAttached = true;
};
