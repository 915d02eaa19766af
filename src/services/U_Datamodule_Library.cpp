#include "services/U_Datamodule_Library.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/MessageService.h"
#include "services/ModuleSettings.h"

#include <QDir>
#include <QLocale>

TDataModule_Library *DataModule_Library = nullptr;

Database &moduleDatabase()
{
    if (!DataModule_Library)
        throw DatabaseError(QStringLiteral("The module's data module does not exist"));
    return DataModule_Library->Database1;
}

namespace {

void runSetEmpresa(Database &db, double company)
{
    Query query(db);
    query.setSql(QStringLiteral("BEGIN KELTA.PKG_KELTA.SET_EMPRESA(:empresa); END;"));
    query.setParam(QStringLiteral("empresa"), company);
    query.exec();
}

} // namespace

TDataModule_Library::TDataModule_Library(const QString &hostFolder, QObject *parent) : QObject(parent)
{
    Database1.afterConnect = [this](Database &db) { Database1AfterConnect(db); };
    MessageService::followLanguage(&siLangDispatcher_Main);
    DataModuleCreate(hostFolder);
}

void TDataModule_Library::DataModuleCreate(const QString &hostFolder)
{
    cxLocalizer.load(QDir(hostFolder).filePath(QStringLiteral("traducaodevexpress.ini")), 1);
}

void TDataModule_Library::Database1AfterConnect(Database &db)
{
    Query query(db);
    // The role password is a statement word in Oracle: it cannot be a bound parameter. Quoted,
    // it may hold blanks, quotes and dashes (Oracle admits no double quote in a password).
    query.setSql(QStringLiteral("SET ROLE KELTA_USER IDENTIFIED BY \"%1\"").arg(ModuleSettings::rolePassword()));
    query.exec();
    query.setSql(QStringLiteral("BEGIN KELTA.SET_NLS_PARAMETERS; END;"));
    query.exec();
    bool isNumber = false;
    const double company = QLocale::c().toDouble(db.param(QStringLiteral("DEFAULT COMPANY")).trimmed(), &isNumber);
    runSetEmpresa(db, isNumber ? company : 1.0);
}

void TDataModule_Library::SetEmpresa(double company) { runSetEmpresa(Database1, company); }
