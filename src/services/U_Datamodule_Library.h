#pragma once

#include "platform/db/Database.h"
#include "platform/ui/GridLocalizer.h"
#include "platform/ui/LanguageDispatcher.h"

#include <QObject>

// The module's shared, non-visual services: the connection every query runs on, the
// language of the windows and the grids' own translations.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    // `hostFolder` is where the host's executable lives (its translation file sits there).
    explicit TDataModule_Library(const QString &hostFolder, QObject *parent = nullptr);

    Database Database1{QStringLiteral("Data_Base")};
    LanguageDispatcher siLangDispatcher_Main;
    GridLocalizer cxLocalizer;

    // Makes `company` the session's current company.
    void SetEmpresa(double company);

private:
    void DataModuleCreate(const QString &hostFolder);
    // Prepares a connection the module opened by itself (never the host's adopted one).
    void Database1AfterConnect(Database &db);
};

extern TDataModule_Library *DataModule_Library;

// The connection of the module (alias "Data_Base"); every query runs on it.
Database &moduleDatabase();
