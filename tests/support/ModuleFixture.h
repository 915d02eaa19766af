#pragma once

#include "services/U_Datamodule_Library.h"

#include "TestDatabase.h"

// A private test database with the module's data module on it, as DBSync leaves them: the
// data module adopts the database's connection. A suite uses it as its database (exec,
// value, rows); the data module's global is cleared when it goes, after the suite's windows.
class ModuleFixture : public TestDatabase
{
public:
    explicit ModuleFixture(Content content = EmptySchema, const QString &user = QStringLiteral("OPERADOR"))
        : TestDatabase(content, user)
    {
        DataModule_Library = new TDataModule_Library(QString());
        DataModule_Library->Database1.adopt(connectionName());
    }
    ~ModuleFixture()
    {
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    ModuleFixture(const ModuleFixture &) = delete;
    ModuleFixture &operator=(const ModuleFixture &) = delete;
};
