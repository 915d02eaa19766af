// The module's life as the host drives it: DBSync, Ex_F_RequisicaoProduto, LibExit.

#include "framework/C_EntryGrid5.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "hostdb/HostRoutines.h"
#include "module/ModuleApplication.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageRecorder.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_Erro.h"
#include "services/WorkstationClock.h"

#include "ModalWatcher.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>

#include <cstdint>

extern "C" {
// The three entry points are declared by hand. Names with C linkage carry no argument types, so
// the linker would not notice a signature that differs from the module's: keep them in step.
void DBSync(void *, const char *connectionName, void *);
void Ex_F_RequisicaoProduto(std::uintptr_t, unsigned char modal);
void LibExit();
}

namespace {

// Hidden windows are found as well, so the result counts the windows that exist and not those on
// screen.
QList<QWidget *> listWindows()
{
    QList<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("F_RequisicaoProduto"))
            windows.append(window);
    return windows;
}

const QString clockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

} // namespace

// Each test gets a new database and a newly initialised module from init(), and cleanup() takes
// both down again, so the tests do not depend on their order. DBSync() is left to the tests,
// because some need the state before it.
class TestLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dbSyncAdoptsTheHostSession();
    void dbSyncWithoutRows();
    void language_data();
    void language();
    void dbSyncAgainReadsFreshRows();
    void dbSyncAgainClosesTheWindowsRows();
    void failedModalOpeningReleasesTheWindow();
    void adoptedSessionIsNotPrepared();
    void modalClockCheck_data();
    void modalClockCheck();
    void nonModalNeverChecksTheClock();
    void twoNonModalOpeningsAreIndependent();
    void selfOpenedConnectionIsPrepared_data();
    void selfOpenedConnectionIsPrepared();
    void selfOpenedConnectionWithWrongRolePassword();
    void escapingErrorsReachTheErrorWindow();
    void libExitReleasesSharedServices();

private:
    void writeSessionRows(const QList<std::pair<QString, QString>> &rows);
    void sync();
    std::unique_ptr<TestDatabase> m_database;
};

// LibExit() leaves DataModule_Library null after the previous test, so the module is initialised
// anew each time.
void TestLifecycle::init()
{
    m_database = std::make_unique<TestDatabase>();
    ModuleApplication::instance().initialise();
}

// The clock source goes back to the default first. The windows are deleted before LibExit()
// releases the services they use, and the database goes last because the module works on its
// connection.
void TestLifecycle::cleanup()
{
    WorkstationClock::setSource({});
    qDeleteAll(listWindows());
    LibExit();
    m_database.reset();
}

// The counter is raised before use, so n_value numbers the rows from 1 in the order given.
// dbSyncAdoptsTheHostSession() expects the parameters in that same order.
void TestLifecycle::writeSessionRows(const QList<std::pair<QString, QString>> &rows)
{
    double order = 0;
    for (const auto &[name, value] : rows)
        m_database->exec("insert into kelta.kelta_session (name, c_value, n_value) values (:n, :v, :o)",
                         {{"n", name}, {"v", value}, {"o", ++order}});
}

// The byte array behind the name lives only until this statement ends, so the pointer is valid for
// DBSync() during the call and no longer.
void TestLifecycle::sync() { DBSync(nullptr, m_database->connectionName().toUtf8().constData(), nullptr); }

void TestLifecycle::dbSyncAdoptsTheHostSession()
{
    writeSessionRows(
        {{"*BDE*LANGUAGE", "3"}, {"*BDE*DEFAULT COMPANY", "7"}, {"*BDE*SERVER NAME", "PLANTA"}, {"HOST ROW", "stays"}});
    sync();
    Database &db = DataModule_Library->Database1;
    QVERIFY(db.isConnected());
    // The connection remains the host's, and the module must not close it.
    QVERIFY(!db.ownsConnection());
    // The *BDE* prefix is cut off and the rest becomes NAME=value, so the row *BDE*LANGUAGE with
    // value 3 gives LANGUAGE=3.
    QCOMPARE(db.params(), QStringList({"LANGUAGE=3", "DEFAULT COMPANY=7", "SERVER NAME=PLANTA"}));
    // Only the rows with the prefix are consumed. Other rows of the host stay in the table.
    QCOMPARE(m_database->rows("select name from kelta.kelta_session"), QStringList{"HOST ROW"});
    QCOMPARE(UsuarioBanco(), QString("OPERADOR"));
}

void TestLifecycle::dbSyncWithoutRows()
{
    sync();
    QVERIFY(DataModule_Library->Database1.isConnected());
    QVERIFY(DataModule_Library->Database1.params().isEmpty());
    // Language 1 applies when the host names none.
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
}

void TestLifecycle::language_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("english") << "3" << 3;
    QTest::newRow("spanish") << "2" << 2;
    // A value that is not a number falls back to language 1, as an empty one does.
    QTest::newRow("not a number") << "EN" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestLifecycle::language()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    writeSessionRows({{"*BDE*LANGUAGE", value}});
    sync();
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), expected);
}

// The first call consumes the row, so the second finds none. The parameters must then be empty and
// the language back at 1, not kept at 3 from before.
void TestLifecycle::dbSyncAgainReadsFreshRows()
{
    writeSessionRows({{"*BDE*LANGUAGE", "3"}});
    sync();
    sync();
    QVERIFY(DataModule_Library->Database1.params().isEmpty());
    QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
}

void TestLifecycle::dbSyncAgainClosesTheWindowsRows()
{
    sync();
    Ex_F_RequisicaoProduto(0, 0);
    // The table belongs to the window, which the second sync() closes the rows of but does not
    // destroy, so the reference stays valid for the last check.
    const Dataset &rows = static_cast<TF_EntryGrid5 *>(F_RequisicaoProduto)->MainTable;
    QVERIFY(rows.isOpen());
    sync();
    QVERIFY(!rows.isOpen());
}

void TestLifecycle::failedModalOpeningReleasesTheWindow()
{
    if (TestDatabase::onServer())
        QSKIP("the server has no table DUAL to drop: the dialect reads its date without one");
    sync();
    // A modal opening reads the server's date for the clock check, and without DUAL that read
    // fails. The exception must reach the caller, with the window already released and the global
    // pointer null.
    m_database->exec("drop table main.dual");
    try {
        Ex_F_RequisicaoProduto(0, 1);
        QFAIL("the server's date cannot be read");
    } catch (const DatabaseError &) {}
    QVERIFY(F_RequisicaoProduto == nullptr);
    QVERIFY(listWindows().isEmpty());
}

// The host's company is 2 while the handed-over parameter says 7. A connection prepared by the
// module would end up on 7, as selfOpenedConnectionIsPrepared() shows, so the 2 proves that an
// adopted session is left as it was.
void TestLifecycle::adoptedSessionIsNotPrepared()
{
    m_database->exec("BEGIN KELTA.PKG_KELTA.SET_EMPRESA(2); END;");
    writeSessionRows({{"*BDE*DEFAULT COMPANY", "7"}});
    sync();
    QCOMPARE(EmpresaAtual().toInt(), 2);
}

// The limit is three hours in either direction and is inclusive: 10800 seconds still open the
// window, 10801 do not.
void TestLifecycle::modalClockCheck_data()
{
    QTest::addColumn<qint64>("serverAheadSeconds");
    QTest::addColumn<bool>("opens");
    QTest::newRow("server 3 hours ahead") << qint64(3 * 3600) << true;
    QTest::newRow("server 3 hours and 1 second ahead") << qint64(3 * 3600 + 1) << false;
    QTest::newRow("server 3 hours behind") << qint64(-3 * 3600) << true;
    QTest::newRow("server 3 hours and 1 second behind") << qint64(-3 * 3600 - 1) << false;
}

void TestLifecycle::modalClockCheck()
{
    QFETCH(qint64, serverAheadSeconds);
    QFETCH(bool, opens);
    sync();
    // The workstation's clock is set against the server's, read as the check reads it; the
    // server counts whole seconds, so both reads must fall in the same second.
    while (QTime::currentTime().msec() > 300)
        QTest::qSleep(20);
    // The server's time is moved the opposite way to give the workstation's: for a server 10801
    // seconds ahead, the workstation reads 10801 seconds less. The wait above leaves about 700
    // milliseconds for both reads to fall in one second.
    WorkstationClock::setSource([serverAheadSeconds] { return DataServidor().addSecs(-serverAheadSeconds); });
    MessageRecorder messages;
    QString shownCaption;
    // A modal opening returns only when its window is closed, so the watcher closes it after
    // noting the caption. The caption stays empty if no window comes up.
    ModalWatcher closer([&shownCaption](QWidget *window) {
        shownCaption = window->windowTitle();
        window->close();
    });
    Ex_F_RequisicaoProduto(0, 1);
    QCOMPARE(shownCaption, opens ? QString("Requisição de Produto") : QString());
    QCOMPARE(messages.texts(), opens ? QStringList() : QStringList{clockWarning});
    if (!opens)
        QCOMPARE(messages.messages().first().icon, QMessageBox::Warning);
    // A modal opening releases its window before it returns, whether the check passed or not.
    QVERIFY(F_RequisicaoProduto == nullptr);
    QVERIFY(listWindows().isEmpty());
}

void TestLifecycle::nonModalNeverChecksTheClock()
{
    sync();
    // Two days is far beyond the three hours that a modal opening allows.
    WorkstationClock::setSource([] { return QDateTime::currentDateTime().addDays(2); });
    MessageRecorder messages;
    Ex_F_RequisicaoProduto(0, 0);
    QVERIFY(messages.messages().isEmpty());
    QVERIFY(F_RequisicaoProduto && F_RequisicaoProduto->isVisible());
    F_RequisicaoProduto->close();
    QVERIFY(!F_RequisicaoProduto->isVisible());
    QCOMPARE(listWindows().size(), 1); // hidden, not destroyed
}

void TestLifecycle::twoNonModalOpeningsAreIndependent()
{
    sync();
    Ex_F_RequisicaoProduto(0, 0);
    QDialog *first = F_RequisicaoProduto;
    Ex_F_RequisicaoProduto(0, 0);
    // The global pointer holds only the latest window. The first one stays open without it, and
    // cleanup() finds it by name.
    QVERIFY(F_RequisicaoProduto != first);
    QVERIFY(first->isVisible() && F_RequisicaoProduto->isVisible());
}

void TestLifecycle::selfOpenedConnectionIsPrepared_data()
{
    QTest::addColumn<QString>("defaultCompany");
    QTest::addColumn<int>("expected");
    QTest::newRow("default company 7") << "7" << 7;
    // An empty value here means that the parameter is left out altogether. Company 1 is the
    // fallback for that and for a value that is not a number.
    QTest::newRow("without default company") << "" << 1;
    QTest::newRow("default company not a number") << "sete" << 1;
}

void TestLifecycle::selfOpenedConnectionIsPrepared()
{
    if (TestDatabase::onServer())
        QSKIP("the module opens a connection of its own on the embedded engine only; on a server it adopts the host's");
    QFETCH(QString, defaultCompany);
    QFETCH(int, expected);
    qputenv("KELTA_ROLE_PASSWORD", TestDatabase::rolePassword().toUtf8());
    // SQLite has no KELTA routines of its own, so they are installed on the connection as the
    // module opens it.
    EmbeddedDatabase::setConnectionPreparer(HostRoutines::installOn);
    Database &db = DataModule_Library->Database1;
    QStringList params{"SQL DRIVER=QSQLITE", "SERVER NAME=" + m_database->folder(), "USER NAME=OPERADOR"};
    if (!defaultCompany.isEmpty())
        params.append("DEFAULT COMPANY=" + defaultCompany);
    db.setParams(params);
    // Without a host handle, the first statement opens the module's own connection.
    QCOMPARE(EmpresaAtual().toInt(), expected);
    QVERIFY(db.ownsConnection());
    db.close();
    // The preparer and the environment variable hold for the whole process, so both are taken back
    // for the tests that follow.
    EmbeddedDatabase::setConnectionPreparer({});
    qunsetenv("KELTA_ROLE_PASSWORD");
}

void TestLifecycle::selfOpenedConnectionWithWrongRolePassword()
{
    if (TestDatabase::onServer())
        QSKIP("the module opens a connection of its own on the embedded engine only; on a server it adopts the host's");
    qputenv("KELTA_ROLE_PASSWORD", "ERRADA");
    EmbeddedDatabase::setConnectionPreparer(HostRoutines::installOn);
    Database &db = DataModule_Library->Database1;
    db.setParams({"SQL DRIVER=QSQLITE", "SERVER NAME=" + m_database->folder(), "USER NAME=OPERADOR"});
    try {
        db.open();
        QFAIL("a wrong role password must fail the connection");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains("ORA-01979"), qPrintable(error.text()));
        // The error text may be shown to a user, so it must not repeat the password.
        QVERIFY(!error.text().contains("ERRADA"));
    }
    QVERIFY(!db.isConnected());
    EmbeddedDatabase::setConnectionPreparer({});
    qunsetenv("KELTA_ROLE_PASSWORD");
}

void TestLifecycle::escapingErrorsReachTheErrorWindow()
{
    sync();
    // The shared error window is built on first use, so it must not exist before the error below.
    QVERIFY2(!F_Erro.made(), "loading the module builds no shared window");
    QString shown;
    ModalWatcher closer([&shown](QWidget *window) {
        if (auto *error = qobject_cast<TF_Erro *>(window))
            shown = error->Memo1->toPlainText();
        window->close();
    });
    // The exception ends in the guard, which shows it in the error window. The text there has lost
    // its ORA-20001 code.
    EventGuard::run([] { throw DatabaseError("ORA-20001: Caixa bloqueada."); });
    QCOMPARE(shown, QString("Caixa bloqueada."));
}

void TestLifecycle::libExitReleasesSharedServices()
{
    sync();
    QVERIFY(!F_PesquisaGlobal.made() && !F_PesquisaGlobal2.made() && !F_PesquisaGlobal5.made()
            && !F_PesquisaGlobal5Report.made());
    // Each window() call builds its window, which gives LibExit() something to release.
    F_PesquisaGlobal.window();
    F_PesquisaGlobal2.window();
    F_PesquisaGlobal5.window();
    F_PesquisaGlobal5Report.window();
    F_Erro.window();
    LibExit();
    QVERIFY(DataModule_Library == nullptr);
    QVERIFY(!F_PesquisaGlobal.made() && !F_PesquisaGlobal2.made() && !F_PesquisaGlobal5.made() && !F_Erro.made());
    QVERIFY2(F_PesquisaGlobal5Report.made(), "the multi-select lookup stays until the library is unloaded");
    // The adopted connection outlives the module, since the host owns it.
    QVERIFY(QSqlDatabase::database(m_database->connectionName(), false).isOpen());
    // LibExit() leaves this lookup in place, so the test releases it itself.
    F_PesquisaGlobal5Report.release();
    // cleanup() calls LibExit() once more and finds an initialised module, as after the other
    // tests.
    ModuleApplication::instance().initialise();
}

QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
