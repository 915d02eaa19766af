// The list and detail windows' protocol, driven with the keyboard and the mouse over a
// test table: what the database holds and what the user was told after each action.

#include "framework/SortClause.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/EventGuard.h"

#include "MessagesInTransaction.h"
#include "TestDatabase.h"
#include "TestWindows.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// Drives a list window and its modal detail window with simulated keys and clicks, then compares
// the table, the list's dataset and the messages shown with what each action should leave. Every
// test starts with openList, which builds the database fixture and the list, and cleanup drops
// both afterwards. Work inside a modal window is handed to whenModal before the action that opens
// it, because that action returns only once the window has closed. Values seen inside such a
// callback are therefore often kept in locals and checked after the action.
class TestListAndDetail : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and, for data-driven tests, after each data row,
    // so every row starts on a fresh database and list.
    void cleanup();

    void buttonsFollowRights_data();
    void buttonsFollowRights();
    void newRecordWithTheKeyboardAlone();
    void changeRecord();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void failedDeleteBringsTheRecordBack();
    void refusedPostRollsBackAndKeepsInput();
    void databaseErrorRollsBackAndKeepsInput();
    void refusedExitStopsTheSave();
    void saveAndNew();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void userWithoutUpdateRightOnlyLooks();
    void consultDisablesSaving();
    void enterMovesBetweenFields();
    void localizaRunsThePendingExit();
    void sortByTitleRewritesTheStatement();
    void criteriaCopy();
    void captionsFollowTheLanguage();
    void questionsSpeakTheSessionLanguage_data();
    void questionsSpeakTheSessionLanguage();
    void disabledButtonsLookDisabled();

private:
    void openList(const QString &user = "OPERADOR");
    // Reads the stored table and not the list's dataset, so it shows what really reached the
    // database. Columns are joined by tabs and a null weight gives an empty last part, as in
    // "3\tCERTO\t". The order by id makes last() the record with the highest number.
    QStringList tableRows() { return m_fixture->rows("select id, nome, peso from main.produto_teste order by id"); }

    // Declared before m_list so that the list is also destroyed first when the test object itself
    // goes, the same order cleanup uses.
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TestListWindow> m_list;
};

void TestListAndDetail::cleanup()
{
    // The reverse of the order in openList: the window goes while the database it was opened on
    // still exists.
    m_list.reset();
    m_fixture.reset();
}

// Must run before a test touches m_fixture or m_list, which are null until then. The default user
// OPERADOR has no restriction; other names must have a row in the rights insert below.
void TestListAndDetail::openList(const QString &user)
{
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::EmptySchema, user);
    m_fixture->createTable(
        "create table main.produto_teste (id NUMBER PRIMARY KEY, nome VARCHAR2(30) NOT NULL, peso NUMBER)");
    // Two rows with numbers 1 and 2, so the tests expect the next new record to get number 3.
    m_fixture->exec("insert into main.produto_teste values (1, 'FARINHA', 25), (2, 'SAL', 1)");
    // The columns are prohibitions: 1 forbids, while null, 0 and 2 leave the action allowed. The
    // rows are in place before the window is built, so it finds them whenever it reads the rights.
    m_fixture->exec("insert into kelta.usuario_banco (username, no_insert, no_update, no_delete) values "
                    "('OPERADOR', null, null, null), ('CONSULTA', 1, 1, 1), ('SEMEXCLUIR', 2, 0, 1)");
    m_list = std::make_unique<TestListWindow>();
    m_list->show();
    QApplication::setActiveWindow(m_list.get());
    // Keyboard focus depends on an active window; without this wait the later focusWidget() checks
    // could run too early.
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
}

void TestListAndDetail::buttonsFollowRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("enabled"); // Novo, Altera, Exclui, Print
    QTest::newRow("every right") << "OPERADOR" << false << "1111";
    // A forbidden update does not disable B_Altera, since the same button opens the record for
    // looking; only insert and delete turn to 0.
    QTest::newRow("read-only user still opens records") << "CONSULTA" << false << "0101";
    QTest::newRow("insert answer 2 allows, delete 1 forbids") << "SEMEXCLUIR" << false << "1101";
    QTest::newRow("empty list") << "OPERADOR" << true << "1000";
}

void TestListAndDetail::buttonsFollowRights()
{
    QFETCH(QString, user);
    QFETCH(bool, emptyList);
    QFETCH(QString, enabled);
    openList(user);
    if (emptyList) {
        // The rows vanish without the window taking part, so the dataset has to be opened again
        // before the buttons can reflect an empty list.
        m_fixture->exec("delete main.produto_teste");
        m_list->MainTable.open();
    }
    // Each bool becomes the digit 1 or 0, giving one string per window state. CONSULTA yields "0"
    // + "1" + "0" + "1" = "0101", and a mismatch shows at once which button differs.
    const QString state = QString::number(m_list->B_Novo->isEnabled()) + QString::number(m_list->B_Altera->isEnabled())
        + QString::number(m_list->B_Exclui->isEnabled()) + QString::number(m_list->B_Print->isEnabled());
    QCOMPARE(state, enabled);
    // The menu commands must agree with their buttons, or a forbidden action would stay reachable
    // from the menu.
    QCOMPARE(m_list->Novo1->isEnabled(), m_list->B_Novo->isEnabled());
    QCOMPARE(m_list->Exclui1->isEnabled(), m_list->B_Exclui->isEnabled());
}

void TestListAndDetail::newRecordWithTheKeyboardAlone()
{
    openList();
    // Registered before Insert is pressed, because the key press below does not return until the
    // detail window has closed.
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        QCOMPARE(QApplication::focusWidget(), detail->edtNome);
        // Typed in lower case and expected as ACUCAR in the table, so the field's conversion to
        // capitals is covered too.
        QTest::keyClicks(detail->edtNome, "acucar");
        QTest::keyClick(detail->edtNome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), detail->edtPeso);
        // The decimal comma of the input must arrive as the number 12.5 in the database.
        QTest::keyClicks(detail->edtPeso, "12,5");
        QTest::keyClick(detail->edtPeso, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::keyClick(m_list->grid->view(), Qt::Key_Insert);
    QVERIFY(!m_list->detail.isVisible());
    QCOMPARE(tableRows(), QStringList({"1\tFARINHA\t25", "2\tSAL\t1", "3\tACUCAR\t12.5"}));
    // The list must already hold the new row, with nothing left pending and no transaction left
    // open after the save.
    QCOMPARE(m_list->MainTable.recordCount(), 3);
    QCOMPARE(m_list->MainTable.state(), EditableRecord::State::Browse);
    QVERIFY(!m_list->MainTable.updatesPending());
    QVERIFY(!m_fixture->db().inTransaction());
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
}

void TestListAndDetail::changeRecord()
{
    openList();
    // Alt+Enter opens the current record, so the list is first moved to number 2, SAL.
    m_list->MainTable.locate("ID", 2);
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        typeInto(detail->edtPeso, "3");
        QTest::mouseClick(detail->B_Grava, Qt::LeftButton);
    });
    QTest::keyClick(m_list->grid->view(), Qt::Key_Return, Qt::AltModifier);
    // No row was added, so last() is still number 2; only its weight goes from 1 to 3.
    QCOMPARE(tableRows().last(), QString("2\tSAL\t3"));
}

void TestListAndDetail::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("yes deletes") << int(QMessageBox::Yes) << 1;
    QTest::newRow("no keeps") << int(QMessageBox::No) << 2;
}

void TestListAndDetail::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    openList();
    // The answer is set up before the key press, since the question is asked and answered while
    // that key is being handled.
    m_fixture->messageBoxes().answerNext(QMessageBox::StandardButton(answer));
    QTest::keyClick(m_list->grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    // Comparing the whole list proves that exactly one question was asked, whichever answer was
    // given.
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{"Deseja excluir registro?"});
    QCOMPARE(tableRows().size(), rowsLeft);
    QCOMPARE(m_list->MainTable.recordCount(), rowsLeft);
    // The commands act on the current row: it is the highlighted one.
    QCOMPARE(m_list->grid->view()->selectionModel()->selectedRows().value(0).row(), m_list->MainTable.recNo());
}

void TestListAndDetail::failedDeleteBringsTheRecordBack()
{
    openList();
    // A row that refers to product 1 makes the database itself refuse the delete, after the user
    // has already confirmed it.
    m_fixture->createTable("create table main.uso (id_produto NUMBER REFERENCES produto_teste(id))");
    m_fixture->exec("insert into main.uso values (1)");
    m_list->MainTable.first();
    m_fixture->messageBoxes().answerNext(QMessageBox::Yes);
    QTest::mouseClick(m_list->B_Exclui, Qt::LeftButton);
    QCOMPARE(m_fixture->errorWindow().errors().size(), 1);
    // The wording comes from the database: PostgreSQL's when the tests run on the server, SQLite's
    // otherwise.
    QVERIFY2(m_fixture->errorWindow().errors().first().contains(
                 TestDatabase::onServer() ? "violates foreign key constraint" : "FOREIGN KEY constraint failed"),
             qPrintable(m_fixture->errorWindow().errors().first()));
    // The failed delete must leave no trace: the row is in the table and back in the list, no
    // update is pending and the transaction has ended.
    QCOMPARE(tableRows().size(), 2);
    QCOMPARE(m_list->MainTable.recordCount(), 2);
    QVERIFY(!m_list->MainTable.updatesPending());
    QVERIFY(!m_fixture->db().inTransaction());
    QVERIFY(m_list->B_Exclui->isEnabled());
    // The record that could not be deleted is the current, highlighted one again.
    QCOMPARE(m_list->MainTable.field("ID").asInteger(), 1);
    QCOMPARE(m_list->grid->view()->selectionModel()->selectedRows().value(0).row(), m_list->MainTable.recNo());
}

void TestListAndDetail::refusedPostRollsBackAndKeepsInput()
{
    openList();
    // Set inside the callback and checked after it, because the window is closed by the time the
    // click on B_Novo returns.
    bool stillOpen = false;
    // Must exist before the first save, so that it sees the refusal message and can tell whether a
    // transaction was open at that moment.
    const MessagesInTransaction inTransaction(m_fixture->messageBoxes());
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        // Only the weight is filled in, so the save is refused for the missing name.
        typeInto(detail->edtPeso, "7");
        QTest::keyClick(detail->edtPeso, Qt::Key_S, Qt::ControlModifier);
        stillOpen = detail->isVisible();
        QCOMPARE(detail->edtPeso->text(), QString("7"));
        // The record has to stay in Insert state after the refusal, otherwise the second Ctrl+S
        // would have nothing to store.
        QCOMPARE(detail->MainTable->state(), EditableRecord::State::Insert);
        QVERIFY(detail->B_Grava->isEnabled());
        typeInto(detail->edtNome, "oleo");
        QTest::keyClick(detail->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QVERIFY(stillOpen);
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{"Informe o nome!"});
    // The refusal shows once the save's transaction is rolled back.
    QCOMPARE(inTransaction.texts(), QStringList());
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
    // The weight 7 was typed before the refused save and not again, so its presence here proves
    // that the input survived the rollback.
    QCOMPARE(tableRows().last(), QString("3\tOLEO\t7"));
}

void TestListAndDetail::databaseErrorRollsBackAndKeepsInput()
{
    openList();
    // Another terminal stored number 3 meanwhile.
    QStringList seenAfterFailure;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        // Runs when the window already holds a new record with number 3, so the save below
        // collides on the primary key.
        m_fixture->exec("insert into main.produto_teste values (3, 'OUTRO TERMINAL', 0)");
        typeInto(detail->edtNome, "milho");
        QTest::keyClick(detail->edtNome, Qt::Key_S, Qt::ControlModifier);
        // Read straight after the failure, before the second attempt: number 3 must still belong
        // to the other terminal's row alone.
        seenAfterFailure = m_fixture->rows("select nome from main.produto_teste where id = 3");
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->edtNome->text(), QString("MILHO"));
        QVERIFY(!m_fixture->db().inTransaction());
        // Changing just the number is enough for the same pending record to be stored; the name is
        // not typed again.
        typeInto(detail->edtId, "4");
        QTest::keyClick(detail->edtId, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(m_fixture->errorWindow().errors().size(), 1);
    QVERIFY2(m_fixture->errorWindow().errors().first().contains(TestDatabase::onServer() ? "violates unique constraint"
                                                                                         : "UNIQUE constraint failed"),
             qPrintable(m_fixture->errorWindow().errors().first()));
    QCOMPARE(seenAfterFailure, QStringList{"OUTRO TERMINAL"});
    QCOMPARE(tableRows().last(), QString("4\tMILHO\t"));
}

void TestListAndDetail::refusedExitStopsTheSave()
{
    openList();
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        typeInto(detail->edtNome, "errado");
        // Ctrl+S is pressed with the focus still in the name field, so the save has to run that
        // field's exit check first. The refusal leaves the window open and the focus where the
        // error is.
        QTest::keyClick(detail->edtNome, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(detail->isVisible());
        QCOMPARE(QApplication::focusWidget(), detail->edtNome);
        typeInto(detail->edtNome, "certo");
        QTest::keyClick(detail->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    // One message in all: the refused name stops the first save, and the second name passes
    // without a further question.
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{"Nome não permitido!"});
    QCOMPARE(tableRows().last(), QString("3\tCERTO\t"));
}

void TestListAndDetail::saveAndNew()
{
    openList();
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        typeInto(detail->edtNome, "arroz");
        // Insert pressed in the detail window stores ARROZ as number 3 and starts the next record
        // at once, hence the 4 expected in edtId.
        QTest::keyClick(detail->edtNome, Qt::Key_Insert);
        QCOMPARE(detail->MainTable->state(), EditableRecord::State::Insert);
        QCOMPARE(detail->edtId->text(), QString("4"));
        QCOMPARE(QApplication::focusWidget(), detail->edtNome);
        typeInto(detail->edtNome, "feijao");
        QTest::keyClick(detail->edtNome, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    // mid(2) skips the two rows openList stored, leaving those added here.
    QCOMPARE(tableRows().mid(2), QStringList({"3\tARROZ\t", "4\tFEIJAO\t"}));
}

void TestListAndDetail::closingWithChangesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<int>("rows");
    // Still 2 rows although the window stays open, because the test then closes it with the answer
    // No.
    QTest::newRow("cancel keeps the window and the input") << int(QMessageBox::Cancel) << true << 2;
    QTest::newRow("no discards") << int(QMessageBox::No) << false << 2;
    QTest::newRow("yes stores") << int(QMessageBox::Yes) << false << 3;
}

void TestListAndDetail::closingWithChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(int, rows);
    openList();
    bool openAfterEsc = false;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        typeInto(detail->edtNome, "trigo");
        m_fixture->messageBoxes().answerNext(QMessageBox::StandardButton(answer));
        QTest::keyClick(detail->edtNome, Qt::Key_Escape);
        openAfterEsc = detail->isVisible();
        // Reached with the Cancel answer. The window must be closed here, or the click that opened
        // it would never return; the No is set up for the second question this raises.
        if (openAfterEsc) {
            QCOMPARE(detail->edtNome->text(), QString("TRIGO"));
            m_fixture->messageBoxes().answerNext(QMessageBox::No);
            detail->close();
        }
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    // first() is used because the Cancel row asks twice, once for Escape and once for close().
    QCOMPARE(m_fixture->messageBoxes().texts().first(), QString("Dados alterados. Deseja gravar o registro?"));
    QCOMPARE(openAfterEsc, staysOpen);
    QCOMPARE(tableRows().size(), rows);
    QCOMPARE(m_list->MainTable.recordCount(), rows);
    // The keyboard works in the list again at once.
    QCOMPARE(QApplication::activeWindow(), m_list.get());
}

void TestListAndDetail::userWithoutUpdateRightOnlyLooks()
{
    openList("CONSULTA");
    // Twice: the second opening must not record the states the first one changed.
    for (int opening = 0; opening < 2; ++opening) {
        QStringList enabledWhileOpen;
        whenModal([&](QWidget *window) {
            auto *detail = static_cast<TestDetailWindow *>(window);
            // Polls until the save button is disabled, since that may happen only after the window
            // has appeared; the states below are read after that.
            QTRY_VERIFY(!detail->B_Grava->isEnabled());
            // Buttons and menu actions share only QObject as a base, so their state is read
            // through the "enabled" property. Names are collected in this order, which the
            // expected list B_Sair, Sair1 follows.
            for (QObject *command : QList<QObject *>{detail->B_Novo, detail->B_Grava, detail->B_Sair, detail->Novo1,
                                                     detail->Grava1, detail->Sair1, detail->Adiciona1})
                if (command->property("enabled").toBool())
                    enabledWhileOpen.append(command->objectName());
            // The typing must have no effect: Escape then closes without asking to save, and the
            // weight stays 25.
            typeInto(detail->edtPeso, "99");
            QTest::keyClick(detail->edtPeso, Qt::Key_Escape);
        });
        QTest::keyClick(m_list->grid->view(), Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(enabledWhileOpen, QStringList({"B_Sair", "Sair1"}));
    }
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
    QCOMPARE(tableRows().first(), QString("1\tFARINHA\t25"));
    QVERIFY(!m_list->MainTable.updatesPending());

    // The next insert puts back what the read-only opening changed.
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        QVERIFY(detail->B_Grava->isEnabled() && detail->Novo1->isEnabled() && detail->Adiciona1->isEnabled());
        detail->MainTable->cancel();
        detail->close();
    });
    // Called directly because B_Novo is disabled in the list for CONSULTA, who may not insert.
    static_cast<TF_DetailGrid5 &>(m_list->detail).NovoRegistro(m_list->MainTable);
}

void TestListAndDetail::consultDisablesSaving()
{
    openList();
    // Starts as true so that the check fails if the callback never runs.
    bool savingEnabled = true;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        savingEnabled = detail->B_Grava->isEnabled() || detail->Grava1->isEnabled() || detail->B_Novo->isEnabled();
        detail->close();
    });
    m_list->detail.ConsultaRegistro(m_list->MainTable);
    QVERIFY(!savingEnabled);
    // The window object is reused, so the commands disabled for consulting must be enabled again
    // once it closes.
    QVERIFY(m_list->detail.B_Grava->isEnabled() && m_list->detail.Novo1->isEnabled());
}

void TestListAndDetail::enterMovesBetweenFields()
{
    openList();
    QList<QWidget *> visited;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TestDetailWindow *>(window);
        for (int i = 0; i < 3; ++i) {
            // The key goes to whichever field has the focus now. From edtNome, three presses visit
            // edtPeso, edtId and edtNome again, so the order wraps round.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited.append(QApplication::focusWidget());
        }
        QCOMPARE(visited, QList<QWidget *>({detail->edtPeso, detail->edtId, detail->edtNome}));
        // Drops the unsaved new record before the window is closed.
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    // A failed check in the callback ends just the callback, so this confirms separately that all
    // three steps were made.
    QCOMPARE(visited.size(), 3);
}

void TestListAndDetail::localizaRunsThePendingExit()
{
    openList();
    auto *filter = new DBEdit(m_list->clientArea());
    m_list->clientArea()->layout()->addWidget(filter);
    filter->show();
    int exits = 0;
    filter->onExit = [&] { ++exits; };
    filter->setFocus();
    QTest::keyClicks(filter, "12");
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    // Exactly one: the exit must neither be skipped when the button is clicked nor run a second
    // time.
    QCOMPARE(exits, 1);
}

void TestListAndDetail::sortByTitleRewritesTheStatement()
{
    openList();
    m_list->grid->onTitleClick = [this](const QString &field) { m_list->CliqueTitulo(m_list->MainTable, field); };
    // Header clicks are received by the header's viewport. The point lies 5 pixels inside the left
    // edge of column 1, NOME, to stay clear of the border.
    QTest::mouseClick(m_list->grid->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(m_list->grid->view()->columnViewportPosition(1) + 5, 5));
    // The sort goes after the ORDER BY marker, and both marker comments stay in the statement.
    QCOMPARE(m_list->MainTable.sql(),
             QStringList({"select id, nome, peso from produto_teste", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                          "ORDER BY \"NOME\""}));
    QCOMPARE(m_list->MainTable.field("NOME").asString(), QString("FARINHA"));
    // The second sort must replace the first: a single ORDER BY line remains, now on PESO. FARINHA
    // with 25 still comes before SAL with 1, as the order is descending.
    m_list->CliqueTituloCxGrid(m_list->MainTable, "PESO", true);
    QCOMPARE(m_list->MainTable.sql().mid(1),
             QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"PESO\" DESC"}));
    QCOMPARE(m_list->MainTable.field("NOME").asString(), QString("FARINHA"));

    // A quote inside a column name is doubled within the quoted identifier: A"B becomes "A""B".
    QStringList quoted{"select 1 \"A\"\"B\" from dual"};
    SortClause::apply(quoted, "A\"B");
    QCOMPARE(quoted.last(), QString("ORDER BY \"A\"\"B\""));
}

void TestListAndDetail::criteriaCopy()
{
    openList();
    Dataset &saved = m_list->Q_Criterio_Filtro2;
    QCOMPARE(saved.fields().size(), 5);
    Dataset dialogCriteria(m_fixture->db());
    // Uses the same statement as the target, so both datasets have the same columns for the copy.
    dialogCriteria.setSql(saved.sql());
    dialogCriteria.open();
    dialogCriteria.append();
    dialogCriteria.setValue("CAMPO", "NOME");
    dialogCriteria.setValue("OPERADOR", "Contendo");
    dialogCriteria.setValue("VALOR1", "SAL");
    dialogCriteria.post();
    TF_EntryGrid5::copyCriteria(dialogCriteria, saved);
    // The second copy is deliberate: it must replace the earlier criteria, so the count stays 1
    // and does not become 2.
    TF_EntryGrid5::copyCriteria(dialogCriteria, saved);
    QCOMPARE(saved.recordCount(), 1);
    QCOMPARE(saved.field("VALOR1").asString(), QString("SAL"));
    // CONECTOR was not set in the source, and the copy must keep it unset instead of turning it
    // into an empty text.
    QCOMPARE(saved.field("CONECTOR").value(), QVariant());
}

void TestListAndDetail::captionsFollowTheLanguage()
{
    openList();
    // Languages are numbered 1 Portuguese, 2 Spanish and 3 English. The windows already exist, so
    // their captions must change in place, including those of the detail window that has not been
    // shown.
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(3);
    QCOMPARE(m_list->B_Novo->text(), QString("&New"));
    QCOMPARE(m_list->B_Sair->text(), QString("E&xit"));
    QCOMPARE(m_list->windowTitle(), QString("Products"));
    QCOMPARE(m_list->detail.B_Sair->text(), QString("E&xit"));
    QCOMPARE(m_list->detail.texts()->text("IDS_0"), QString("Do you delete record?"));
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(2);
    QCOMPARE(m_list->B_Altera->text(), QString("&Edita"));
    QCOMPARE(m_list->detail.B_Grava->text(), QString("&Grava"));
}

void TestListAndDetail::questionsSpeakTheSessionLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("question"); // delete, or save when closing with changes
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("delete, Portuguese") << 1 << "delete"
                                        << "Confirmação"
                                        << "Deseja excluir registro?" << QStringList({"&Sim", "&Não"});
    QTest::newRow("delete, Spanish") << 2 << "delete"
                                     << "Confirmación"
                                     << "Desea borrar el registro?" << QStringList({"&Sí", "&No"});
    QTest::newRow("save, Portuguese") << 1 << "save"
                                      << "Confirmação"
                                      << "Dados alterados. Deseja gravar o registro?"
                                      << QStringList({"&Sim", "&Não", "Cancelar"});
    QTest::newRow("save, English") << 3 << "save"
                                   << "Confirm"
                                   << "Do you save record?" << QStringList({"&Yes", "&No", "Cancel"});
}

void TestListAndDetail::questionsSpeakTheSessionLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, question);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    openList();
    // The caption and the button texts can only be read from a real QMessageBox, so the recorded
    // answers are not used in this test.
    m_fixture->useRealMessageBoxes();
    DataModule_Library->siLangDispatcher_Main.setActiveLanguage(language);
    QString shownCaption;
    QString shownText;
    QStringList shownButtons;
    // Answers No to either question, so that nothing is deleted or stored and the two original
    // rows remain at the end.
    const auto answerNo = [&](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        shownCaption = box->windowTitle();
        shownText = box->text();
        for (QAbstractButton *button : box->buttons())
            shownButtons.append(button->text());
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    };
    if (question == "delete") {
        whenModal(answerNo);
        QTest::keyClick(m_list->grid->view(), Qt::Key_Delete, Qt::ControlModifier);
    } else {
        whenModal([&](QWidget *window) {
            auto *detail = static_cast<TestDetailWindow *>(window);
            typeInto(detail->edtNome, "trigo");
            // Nested on purpose: the question opens on top of the detail window, so its callback
            // is registered from inside the first one, just before Escape raises it.
            whenModal(answerNo);
            QTest::keyClick(detail->edtNome, Qt::Key_Escape);
        });
        QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    }
    // The order of buttons in a message box depends on the platform's style, so both lists are
    // sorted and only the texts count.
    shownButtons.sort();
    buttons.sort();
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownText, text);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(tableRows().size(), 2);
}

void TestListAndDetail::disabledButtonsLookDisabled()
{
    openList();
    // With no records left, B_Altera is disabled while B_Novo stays enabled, which gives one
    // button of each kind to compare.
    m_fixture->exec("delete main.produto_teste");
    m_list->MainTable.open();
    QVERIFY(m_list->B_Novo->isEnabled());
    QVERIFY(!m_list->B_Altera->isEnabled());
    // Navy captions on enabled buttons; a disabled one draws its caption without that blue.
    const auto showsNavyCaption = [](QWidget *button) {
        const QImage image = button->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // One such pixel is enough. A navy of (0, 0, 128) passes; black fails on blue, and
                // a grey of (128, 128, 128) fails on red and green.
                if (colour.blue() > 90 && colour.red() < 40 && colour.green() < 40)
                    return true;
            }
        return false;
    };
    QVERIFY(showsNavyCaption(m_list->B_Novo));
    QVERIFY(!showsNavyCaption(m_list->B_Altera));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestListAndDetail)
#include "tst_listanddetail.moc"
