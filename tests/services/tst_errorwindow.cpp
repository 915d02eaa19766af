// The error window and the accounting-inconsistency list.

#include "platform/db/DatabaseError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "services/U_Datamodule_Library.h"
#include "services/U_Erro.h"
#include "services/U_ProcessarContabilizacaoInconsistencia.h"

#include "ModalWatcher.h"
#include "ModuleFixture.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// What the user saw in the modal window that opened, if any.
struct Seen
{
    // Each member stays empty until a window fills it, so an empty title after a call shows that
    // no window opened.
    QString title;
    QString memo;
    QString footer;
    QStringList rows;
};

// Notes what the next modal window shows, then closes it.
struct SeenWindow
{
    Seen seen;
    // The lambda captures this, so a SeenWindow must stay where it was built. Keeping seen
    // declared before watcher means it exists before the callback can run and is destroyed after
    // it.
    ModalWatcher watcher{[this](QWidget *window) {
        seen.title = window->windowTitle();
        // qobject_cast gives null for a window of another class, so just the members matching the
        // window that opened are filled.
        if (auto *error = qobject_cast<TF_Erro *>(window))
            seen.memo = error->Memo1->toPlainText();
        if (auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(window)) {
            seen.footer = list->grid()->footerText();
            DatasetModel *model = list->grid()->model();
            // Each row is reduced to the date in column 1 and the kind in column 3, for example
            // "13/12/2026 REQ".
            for (int row = 0; row < model->rowCount(); ++row)
                seen.rows.append(model->displayText(row, 1) + ' ' + model->displayText(row, 3));
        }
        // A modal window left open would hold the test until a user closed it.
        window->close();
    }};
};

} // namespace

class TestErrorWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and around each row of its data, so
    // no test inherits another's fixture.
    void init();
    void cleanup();

    void showsTheDatabasesText_data();
    void showsTheDatabasesText();
    void copiesTechnicalInformation();
    void accountingFailureListsInconsistencies();
    void accountingFailureWithoutInconsistenciesShowsNothing();
    void eachTerminalListsAndClearsOnlyItsOwnInconsistencies();
    void silentAbortNeverReachesTheWindow();
    void inconsistencyHeaderFields_data();
    void inconsistencyHeaderFields();
    void longDescriptionIsCutInTheGrid();

private:
    // A null terminal records through the fixture's own connection.
    void recordInconsistency(double company, const QDate &date, const QString &kind, const QString &text,
                             TestDatabase *terminal = nullptr);
    std::unique_ptr<ModuleFixture> m_database;
};

void TestErrorWindow::init()
{
    m_database = std::make_unique<ModuleFixture>();
    // The trecho is only part of the database's text; the row "registered text" relies on it
    // matching "UNIQUE constraint failed: t.id".
    m_database->exec("insert into kelta.mensagem_erro (id_mensagem_erro, trecho, mensagem) values "
                     "(1, 'UNIQUE constraint failed', 'Registro já existe.')");
    m_database->exec("insert into kelta_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Kelta')");
}

void TestErrorWindow::cleanup()
{
    // The error window is let go while the fixture still exists, and only then is the fixture
    // destroyed.
    F_Erro.release();
    m_database.reset();
    // The handler installed by silentAbortNeverReachesTheWindow refers to a local counter, so it
    // must not outlive that test.
    EventGuard::setExceptionHandler({});
}

void TestErrorWindow::recordInconsistency(double company, const QDate &date, const QString &kind, const QString &text,
                                          TestDatabase *terminal)
{
    (terminal ? terminal : m_database.get())
        ->exec("insert into kelta_fis.inconsistencia_contabilizacao (id_inconsistencia_contabilizacao, "
               "codigo_empresa, data, chave, especie, documento, descricao_erro) values "
               "(kelta_fis.sq_inconsistencia_contabilizacao.nextval, :e, :d, 1, :k, 'DOC', :t)",
               {{"e", company}, {"d", date}, {"k", kind}, {"t", text}});
}

void TestErrorWindow::showsTheDatabasesText_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // One matching fragment replaces the whole text: the tail ": t.id" is gone from what the user
    // reads.
    QTest::newRow("registered text") << "UNIQUE constraint failed: t.id"
                                     << "Registro já existe.";
    // No registered fragment matches here, so the message itself is shown, without its "ORA-20001:
    // " prefix.
    QTest::newRow("application error") << "ORA-20001: Almoxarifado bloqueado."
                                       << "Almoxarifado bloqueado.";
    // Only the upper-case word leads to the inconsistency list; this text goes to the ordinary
    // window unchanged.
    QTest::newRow("the word in lower case is an ordinary error") << "ctb_online falhou"
                                                                 << "ctb_online falhou";
}

void TestErrorWindow::showsTheDatabasesText()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    // The watcher has to exist before Translate, because the window opens and closes within that
    // call.
    SeenWindow watcher;
    const Seen &seen = watcher.seen;
    F_Erro->Translate(DatabaseError(raw));
    QCOMPARE(seen.title, QString("Mensagem"));
    QCOMPARE(seen.memo, shown);
    // The raw text is kept beside the translated one, prefix and tail included, for the technical
    // copy.
    QCOMPARE(F_Erro->sMensagemTecnica, raw);
}

void TestErrorWindow::copiesTechnicalInformation()
{
    SeenWindow watcher;
    F_Erro->Translate(DatabaseError("ORA-20001: Almoxarifado bloqueado."));
    // The window has already been closed by the watcher; the action still works from the texts it
    // kept.
    F_Erro->Copiarinformaestcnicas1->trigger();
    // The empty third entry is the blank line between the shown message and the technical one.
    QCOMPARE(QApplication::clipboard()->text().split('\n'),
             QStringList({"****** Mensagem Exibida ******", "Almoxarifado bloqueado.", "",
                          "****** Mensagem Técnica ******", "ORA-20001: Almoxarifado bloqueado."}));
}

void TestErrorWindow::accountingFailureListsInconsistencies()
{
    // The rows are recorded out of order on purpose: the list sorts by date and then by kind, so
    // NFE of the 14th comes before the REQ of the same day that was recorded first.
    recordInconsistency(1, QDate(2026, 12, 14), "REQ", "conta sem centro de custo");
    recordInconsistency(1, QDate(2026, 12, 13), "REQ", "conta inexistente");
    recordInconsistency(1, QDate(2026, 12, 14), "NFE", "produto sem grupo");
    SeenWindow watcher;
    const Seen &seen = watcher.seen;
    F_Erro->Translate(DatabaseError("ORA-20900: CTB_ONLINE - Inconsistências na contabilização"));
    QCOMPARE(seen.title, QString("Inconsistências Contábeis"));
    QCOMPARE(seen.rows, QStringList({"13/12/2026 REQ", "14/12/2026 NFE", "14/12/2026 REQ"}));
    QCOMPARE(seen.footer, QString("Total:3"));
    // Showing the list also consumes it: once Translate returns, the recorded rows have been
    // deleted.
    QCOMPARE(m_database->value("select count(*) from kelta_fis.inconsistencia_contabilizacao").toInt(), 0);
}

void TestErrorWindow::eachTerminalListsAndClearsOnlyItsOwnInconsistencies()
{
    // A second terminal on the same database, with a connection of its own that lasts until the
    // end of the test.
    const auto other = m_database->anotherTerminal();
    recordInconsistency(1, QDate(2026, 12, 14), "NFE", "produto sem grupo", other.get());
    recordInconsistency(1, QDate(2026, 12, 14), "REQ", "conta inexistente");
    SeenWindow watcher;
    const Seen &seen = watcher.seen;
    F_Erro->Translate(DatabaseError("ORA-20900: CTB_ONLINE - Inconsistências na contabilização"));
    QCOMPARE(seen.rows, QStringList{"14/12/2026 REQ"});
    // Asked through the other terminal's connection: its NFE row was neither listed nor deleted by
    // the first terminal.
    QCOMPARE(other->rows("select especie from kelta_fis.inconsistencia_contabilizacao"), QStringList{"NFE"});
}

void TestErrorWindow::accountingFailureWithoutInconsistenciesShowsNothing()
{
    SeenWindow watcher;
    const Seen &seen = watcher.seen;
    F_Erro->Translate(DatabaseError("CTB_ONLINE"));
    // With nothing to list, no window opens at all, not even the ordinary one titled "Mensagem",
    // and no technical text is kept.
    QVERIFY(seen.title.isEmpty());
    QVERIFY(F_Erro->sMensagemTecnica.isEmpty());
}

void TestErrorWindow::silentAbortNeverReachesTheWindow()
{
    int handled = 0;
    EventGuard::setExceptionHandler([&](const std::exception &) { ++handled; });
    // run returns false for a silent abort and for a real error alike; only the handler's count
    // tells them apart, staying at 0 here and reaching 1 below.
    QVERIFY(!EventGuard::run([] { abortSilently(); }));
    QCOMPARE(handled, 0);
    QVERIFY(!EventGuard::run([] { throw DatabaseError("falhou"); }));
    QCOMPARE(handled, 1);
}

void TestErrorWindow::inconsistencyHeaderFields_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<QString>("name");
    QTest::newRow("current company") << 1.0 << "FRIGORÍFICO KELTA";
    QTest::newRow("no current company") << 0.0 << "<Todas>";
}

void TestErrorWindow::inconsistencyHeaderFields()
{
    QFETCH(double, company);
    QFETCH(QString, name);
    // Company 0 is not set but left out, so that row runs with no current company.
    if (company > 0)
        DataModule_Library->SetEmpresa(company);
    TF_ProcessarContabilizacaoInconsistencia window;
    QCOMPARE(window.sEmpresaContabil, name);
    // The period starts and ends on the current day, so on 14 December 2026 it reads "14/12/2026 a
    // 14/12/2026".
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    QCOMPARE(window.sPeriodoContabil, today + " a " + today);
}

void TestErrorWindow::longDescriptionIsCutInTheGrid()
{
    const QString longText = QString("x").repeated(300);
    recordInconsistency(1, QDate(2026, 12, 14), "REQ", longText);
    TF_ProcessarContabilizacaoInconsistencia window;
    // Only the displayed text is cut, from 300 characters to 250; the field behind column 5 keeps
    // the whole description.
    QCOMPARE(window.grid()->model()->displayText(0, 5).size(), 250);
    QCOMPARE(window.Q_Inconsistencia.field("DESCRICAO_ERRO").asString(), longText);
}

// The application object this macro creates is needed for the windows and the clipboard. The moc
// include must follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestErrorWindow)
#include "tst_errorwindow.moc"
