#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TDataModule_Library;

// The module's own application object: it owns the shared services for the life of the
// library and the windows opened without a modal run.
class ModuleApplication : public QObject
{
    Q_OBJECT
public:
    using WindowFactory = std::function<QDialog *()>;

    static ModuleApplication &instance();

    // Library start-up: creates the shared services (the database is not connected yet).
    void initialise();
    // DBSync: adopts the host's connection (registered under `connectionName`), reads the
    // session rows as the connection's parameters and sets the language.
    void synchronise(const QString &connectionName);
    // Ex_F_RequisicaoProduto: a new requisition list window, shown modally or not.
    void openRequisitions(bool modal);
    // LibExit: releases the shared services.
    void finalise();

    // Creates the list window; the requisition part of the module provides it.
    void setListWindowFactory(WindowFactory factory) { m_listWindowFactory = std::move(factory); }

    ~ModuleApplication() override;

private:
    ModuleApplication() = default;

    WindowFactory m_listWindowFactory;
    QList<QPointer<QDialog>> m_modelessWindows;
};

// Shows `window`: without a modal run at once; with one only when the server's clock and
// the workstation's agree within three hours, destroying the window afterwards either way.
void MostraFormulario(QDialog *window, bool modal);

// The list window created last.
extern QDialog *F_RequisicaoProduto;
