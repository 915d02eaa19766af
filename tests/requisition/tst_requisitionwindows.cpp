// The requisition list and detail windows over the demo data, driven as a user would.

#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/db/StoredRowCheck.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateField.h"
#include "platform/ui/EventGuard.h"
#include "requisition/U_RequisicaoProduto.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "services/U_Datamodule_Library.h"

#include "TestDatabase.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDriver>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <optional>

namespace {

// The titles of the columns too narrow for their title or for one of their values (a column
// at the grid's maximum width may cut a very long value).
QStringList clippedColumns(DataGrid *grid)
{
    // A column passes when it is as wide as it needs or as wide as the grid's cap, whichever is
    // smaller. With a cap of 300, for example, a column needing 500 passes at 300 and is reported
    // at 299. The result holds titles, so a failed comparison names the columns at fault.
    QStringList clipped;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (grid->view()->columnWidth(column) < std::min(grid->neededWidth(column), int(DataGrid::maxFittedWidth)))
            clipped.append(grid->model()->headerData(column, Qt::Horizontal).toString());
    return clipped;
}

// The background of a row: the commonest colour of its visible pixels.
QColor rowBackground(DataGrid *grid, int row)
{
    // Only one line of pixels is read, at the middle height of the row, across the whole viewport.
    // The row has to be scrolled into view, and its position is used directly as a pixel position
    // in the grabbed image, which fits a device pixel ratio of 1.
    const QImage image = grid->view()->viewport()->grab().toImage();
    const int y = grid->view()->visualRect(grid->model()->index(row, 0)).center().y();
    QMap<QRgb, int> counts;
    for (int x = 0; x < image.width(); ++x)
        ++counts[image.pixel(x, y)];
    // Text and grid lines cover fewer pixels than the fill behind them, so the most frequent
    // colour is the background. The map is walked in colour order and the first largest count
    // wins, so a tie goes to the lower colour value. The image must be at least one pixel wide, or
    // there is no entry to read.
    return QColor(std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](const auto &a, const auto &b) {
                      return a.second < b.second;
                  })->first);
}

// Stands in for a connection's busy timeout while it lives: `onBusy` runs each time a
// statement finds a file locked by another connection and says whether to try again.
class BusyHandler
{
public:
    // The SQLite driver hands out its connection as a variant holding a sqlite3 pointer, so data()
    // is the address of that pointer and is read before the temporary variant goes away. The cast
    // is unchecked: the named connection has to be an open one of the embedded engine, which is
    // why the tests using this class skip themselves on a server.
    BusyHandler(const QString &connectionName, std::function<bool()> onBusy)
        : m_engine(*static_cast<sqlite3 *const *>(QSqlDatabase::database(connectionName).driver()->handle().data())),
          m_onBusy(std::move(onBusy))
    {
        // SQLite keeps one busy handler for each connection, so this call displaces the timeout
        // that was in force. The engine stores the address of this object and passes it back to
        // retry().
        sqlite3_busy_handler(m_engine, &BusyHandler::retry, this);
    }
    // Setting a timeout installs SQLite's own handler in place of this one, so the engine no
    // longer holds the address of the object being destroyed, and later statements wait up to
    // busyTimeoutMs.
    ~BusyHandler() { sqlite3_busy_timeout(m_engine, EmbeddedDatabase::busyTimeoutMs); }
    // The engine remembers the address of this very object. A copy would not be registered, and
    // its destructor would take the handler away from the original.
    BusyHandler(const BusyHandler &) = delete;
    BusyHandler &operator=(const BusyHandler &) = delete;

private:
    // SQLite takes a plain function, so the object travels as the first argument. The second one,
    // the number of calls already made for the same lock, is not used. Returning 1 makes the
    // engine try the lock again; 0 makes the statement fail as busy.
    static int retry(void *handler, int) { return static_cast<BusyHandler *>(handler)->m_onBusy() ? 1 : 0; }

    // Borrowed from the database connection, which has to stay open until this object is gone,
    // because the destructor still calls the engine with it.
    sqlite3 *m_engine;
    std::function<bool()> m_onBusy;
};

} // namespace

// Qt Test runs each private slot as a test, once for every row of the function of the same name
// ending in _data, and calls cleanup() after each run. A test prepares the window action first
// with whenModal or a ModalWatcher and then sends the key or click that opens the window. Control
// comes back to the test when that window has closed, so what the action saw is carried out in
// captured variables and compared afterwards.
class TestRequisitionWindows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it after every test and every data row, also
    // when one has failed, so no window or database passes from one run to the next.
    void cleanup();

    void openingDefaults();
    void firstShowRunsTheListOnce();
    void filters_data();
    void filters();
    void typedWarehouseIsCheckedByTheActionsKeys_data();
    void typedWarehouseIsCheckedByTheActionsKeys();
    void clearedDatesAreRefilled();
    void bothListFormsReturnTheSameRows_data();
    void bothListFormsReturnTheSameRows();
    void printStoresEveryNumberOfALargeList();
    void warehouseBox_data();
    void warehouseBox();
    void companiesTheUserMayUse();
    void closedRowsAndTheCloseButton();
    void closeAndReopen();
    void reopenNeedsTheRight();
    void newHeaderWithTheKeyboard();
    void headerChecks_data();
    void headerChecks();
    void saveRestampsTheApproval();
    void printStoresTheListedNumbers();
    void closedRequisitionIsReadOnly();
    void closedMeanwhileRefusesItemChanges();
    void twoMarkedItemsCannotBeChanged();
    void batchRight_data();
    void batchRight();
    void documentTakesDigitsOnly();
    void deleteMarkedItems();
    void deleteHeader_data();
    void deleteHeader();
    void approvalStatusWithTheWorkflowOn_data();
    void approvalStatusWithTheWorkflowOn();
    void leftoverTypeShowsTheBarcodeEntry();
    void warehouseLookupFillsTheFilter();
    void restoringTheListKeepsFiltersAndTheRecordBeingTyped();
    void restoringTheDetailKeepsTheFocusedField();
    void openedAndClosedDateKeepsItsTimeOfDay();
    void passingThroughReadOnlyFieldsChangesNothing_data();
    void passingThroughReadOnlyFieldsChangesNothing();
    void headerWithoutWarehouseIsRefused();
    void refusedDeleteKeepsTheRecordCurrent();
    void closedRequisitionIsNeverWritten();
    void savedRecordIsHighlighted();
    void changingTheCompanyReloadsTheList();
    void insInTheItemGridAddsAnItem();
    void readOnlyOpeningLeavesTheItemWindowAlone();
    void productionOrderCanBeTyped();
    void shiftTabLeavesTheMovementTypeBackwards();
    void sideButtonsCheckTheFieldBeingTyped_data();
    void sideButtonsCheckTheFieldBeingTyped();
    void batchButtonChecksAndSavesTheHeader_data();
    void batchButtonChecksAndSavesTheHeader();
    void closedHeaderShowsBarcodeEntryOnlyForLeftovers();
    void gridsShowWholeTitlesAndValues();
    void lookupColumnsAndTheRemarksFit();
    void gridsWearTheDefaultStyle();
    void headerChangedByAnotherTerminalIsNotOverwritten_data();
    void headerChangedByAnotherTerminalIsNotOverwritten();
    void failedNovoLeavesNoRow();
    void novoWaitingForAnotherTerminalShowsTheWaitCursor();
    void saveWaitsForAnotherTerminalsWrite();

private:
    void openList(const QString &user = "OPERADOR");
    QStringList listed() const;
    void select(double requisition);
    double saveNewHeader();
    // The name is pasted into the statement as it stands, so an expression works as well as a
    // column: the tests pass count(*) to ask whether a header exists and to_char(...) to read a
    // time of day. The requisition number is bound.
    QVariant column(const QString &name, double requisition)
    {
        return m_fixture->value("select " + name
                                    + " from kelta_ven.requisicao_produto where id_requisicao_produto = :id",
                                {{"id", requisition}});
    }

    // Declared before the list window, and members are destroyed in reverse order, so the window
    // goes before the fixture it was opened on even without cleanup().
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<TF_RequisicaoProduto> m_list;
};

void TestRequisitionWindows::cleanup()
{
    // The window goes first because its dataset was opened on the database the fixture set up.
    m_list.reset();
    m_fixture.reset();
}

void TestRequisitionWindows::openList(const QString &user)
{
    // The fixture comes first, as it prepares the demo data and signs in the user. The company is
    // chosen before the window is built, so that the list opens on company 1.
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData, user);
    DataModule_Library->SetEmpresa(1);
    m_list = std::make_unique<TF_RequisicaoProduto>();
    m_list->show();
    // Many tests ask for the focus widget or send shortcuts, and both need an active window, so
    // the helper waits until the window system has made it one.
    QApplication::setActiveWindow(m_list.get());
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
}

QStringList TestRequisitionWindows::listed() const
{
    // Column 0 carries the requisition number. Rows are counted on the grid's model, which may
    // have been handed fewer rows than the dataset holds. The numbers are sorted as text so that
    // expected values do not depend on the list's own order; with four digits each, text order and
    // numeric order agree.
    QStringList numbers;
    for (int row = 0; row < m_list->cxGrid1->model()->rowCount(); ++row)
        numbers.append(m_list->cxGrid1->model()->displayText(row, 0));
    numbers.sort();
    return numbers;
}

void TestRequisitionWindows::select(double requisition)
{
    // The search runs over the rows the list has loaded. A test that inserts a header or changes
    // one by SQL therefore presses Localiza before it selects that header.
    QVERIFY(m_list->MainTable.locate("ID_REQUISICAO_PRODUTO", requisition));
}

// Novo, warehouse 2 and movement type 501 typed, Ctrl+S: the number the new header was given.
double TestRequisitionWindows::saveNewHeader()
{
    // The number is read while the window is still open and before saving, because it is already
    // in the record when Novo shows the window. It stays 0 if the window never opens.
    double created = 0;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        created = detail->MainTable->field("ID_REQUISICAO_PRODUTO").asFloat();
        typeInto(detail->DBEdit1, "2");
        typeInto(detail->DBEdit3, "501");
        // Ctrl+S goes to the movement type field while it still has the focus, so the save also
        // has to take in the value just typed there.
        QTest::keyClick(detail->DBEdit3, Qt::Key_S, Qt::ControlModifier);
    });
    // The click returns after the detail window has closed, and by then the action above has
    // filled the number.
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    return created;
}

void TestRequisitionWindows::openingDefaults()
{
    openList();
    const QDate today = QDate::currentDate();
    QCOMPARE(m_list->cxDateInicial->date(), today.addDays(-60));
    QCOMPARE(m_list->cxDateFinal->date(), today);
    QVERIFY(m_list->ckbAbertas->isChecked() && m_list->ckbFechadas->isChecked() && m_list->chbxPeriodo->isChecked());
    QCOMPARE(m_list->lblAlmoxarifado->text(), QString("Todos"));
    QCOMPARE(m_list->Combo_Empresa->currentText(), QString("( 01) FRIGORIFICO KELTA ALIMENTOS S/A"));
    // The demo data holds two more headers that these defaults leave out: 1007 belongs to company
    // 2, and 1008 is closed and lies before the 60 days.
    QCOMPARE(listed(), QStringList({"1001", "1002", "1003", "1004", "1005", "1006"}));
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

// The filters are set before the list's statement first runs: it runs once, with them.
void TestRequisitionWindows::firstShowRunsTheListOnce()
{
    // The steps of openList() are repeated here because the counting hook has to be attached after
    // the window is built and before it is first shown.
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    DataModule_Library->SetEmpresa(1);
    m_list = std::make_unique<TF_RequisicaoProduto>();
    int opened = 0;
    // The window's own hook is copied before it is replaced and is called from the new one.
    // Without that call the buttons would miss their update, which the last check looks at through
    // B_Altera.
    const Dataset::Hook enableButtons = m_list->MainTable.afterOpen;
    m_list->MainTable.afterOpen = [&](Dataset &table) {
        ++opened;
        enableButtons(table);
    };
    m_list->show();
    // Waiting for the window to be exposed processes the pending events, so an opening put off
    // until after the show is counted too.
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QCOMPARE(opened, 1);
    QCOMPARE(listed(), QStringList({"1001", "1002", "1003", "1004", "1005", "1006"}));
    QVERIFY(m_list->B_Altera->isEnabled());
}

void TestRequisitionWindows::filters_data()
{
    // A warehouse of 0 means every warehouse. The closed headers are 1001 inside the period and
    // 1008 before it, so switching the period off adds exactly 1008. Warehouse 1 has only 1004
    // among the headers of the period.
    QTest::addColumn<bool>("abertas");
    QTest::addColumn<bool>("fechadas");
    QTest::addColumn<bool>("periodo");
    QTest::addColumn<QString>("almoxarifado");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no situation lists nothing") << false << false << true << "0" << QStringList{};
    QTest::newRow("closed only") << false << true << true << "0" << QStringList{"1001"};
    QTest::newRow("closed, whole history") << false << true << false << "0" << QStringList({"1001", "1008"});
    QTest::newRow("one warehouse") << true << true << true << "1" << QStringList{"1004"};
}

void TestRequisitionWindows::filters()
{
    QFETCH(bool, abertas);
    QFETCH(bool, fechadas);
    QFETCH(bool, periodo);
    QFETCH(QString, almoxarifado);
    QFETCH(QStringList, expected);
    openList();
    m_list->ckbAbertas->setChecked(abertas);
    m_list->ckbFechadas->setChecked(fechadas);
    m_list->chbxPeriodo->setChecked(periodo);
    typeInto(m_list->edtAlmoxarifado, almoxarifado);
    // Alt+L is sent from the warehouse field, but a button's letter takes effect a moment later.
    // The direct click that follows runs the list at once, so the comparison does not race with
    // the shortcut.
    QTest::keyClick(m_list->edtAlmoxarifado, Qt::Key_L, Qt::AltModifier);
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    QCOMPARE(listed(), expected);
}

void TestRequisitionWindows::typedWarehouseIsCheckedByTheActionsKeys_data()
{
    // Both keys have to raise the same refusal for warehouse 999. They differ in what follows:
    // printing still opens its report window, and listing opens none.
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("opensTheReport");
    QTest::newRow("Localiza") << QKeyCombination(Qt::AltModifier, Qt::Key_L) << false;
    QTest::newRow("Imprime") << QKeyCombination(Qt::ControlModifier, Qt::Key_P) << true;
}

// A warehouse still being typed is checked as leaving the field would check it, and the focus
// stays where the clerk left it.
void TestRequisitionWindows::typedWarehouseIsCheckedByTheActionsKeys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(bool, opensTheReport);
    openList();
    typeInto(m_list->edtAlmoxarifado, "999");
    bool reportOpened = false;
    // The watcher is set only for the key that opens a window. The report is closed at once, since
    // only the fact that it opened matters.
    if (opensTheReport)
        whenModal([&reportOpened](QWidget *window) {
            reportOpened = true;
            window->close();
        });
    QTest::keyClick(m_list->edtAlmoxarifado, key.key(), key.keyboardModifiers());
    // A button's letter clicks it a moment later, as a mouse would.
    QTRY_COMPARE(m_fixture->messageBoxes().texts(), QStringList{"O Almoxarifado informado não existe!"});
    QCOMPARE(reportOpened, opensTheReport);
    QVERIFY(m_list->edtAlmoxarifado->hasFocus());
}

void TestRequisitionWindows::bothListFormsReturnTheSameRows_data()
{
    // Three warehouses with the period on and off make six rows. Warehouse 0 stands for all of
    // them, and it is bound as a value like the others.
    QTest::addColumn<double>("warehouse");
    QTest::addColumn<bool>("period");
    for (const double warehouse : {0.0, 1.0, 2.0})
        for (const bool period : {true, false})
            QTest::addRow("warehouse %g, period %s", warehouse, period ? "on" : "off") << warehouse << period;
}

// The statement as written for Oracle and the form the embedded engine seeks its indexes with
// list the same headers, on the same engine.
void TestRequisitionWindows::bothListFormsReturnTheSameRows()
{
    QFETCH(double, warehouse);
    QFETCH(bool, period);
    // No window is needed here: the statement text comes from a static function and is run on a
    // dataset of its own. Only the fixture's database connection is used.
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    // One header without a warehouse (dated today) and one beyond the period, of warehouse 2.
    m_fixture->exec("insert into kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento, codigo_empresa, "
                    "codigo_tipo_movimentacao, especie, situacao, codigo_almoxarifado) values "
                    "(2001, :today, 1, 504, 'PER', 'A', null), (2002, :old, 1, 504, 'PER', 'F', 2)",
                    {{"today", QDate::currentDate()}, {"old", QDate::currentDate().addDays(-400)}});
    // The same seven values are bound whichever form is asked for, so a difference in the result
    // can come only from the statement text. This local function hides the member of the same
    // name, which reads the grid instead.
    auto listed = [&](bool plansWithBoundValues) {
        Dataset list(DataModule_Library->Database1);
        list.setSql(TF_RequisicaoProduto::listStatement(plansWithBoundValues, warehouse, period));
        list.setParam("codigo_empresa", 1.0);
        list.setParam("almoxarifado", warehouse);
        list.setParam("fechadas", 1.0);
        list.setParam("abertas", 1.0);
        list.setParam("periodo", period ? 1 : 0);
        list.setParam("data_inicial", QDate::currentDate().addDays(-60));
        list.setParam("data_final", QDate::currentDate());
        list.open();
        QStringList numbers;
        for (int row = 0; row < list.recordCount(); ++row)
            numbers.append(list.valueAt(row, list.fieldIndex("ID_REQUISICAO_PRODUTO")).toString());
        // The two forms may return their rows in different orders. Sorting takes that out of the
        // comparison while keeping duplicates, so a header listed twice by one form would still
        // show up.
        numbers.sort();
        return numbers;
    };
    const QStringList asWritten = listed(true);
    // Two empty results would compare equal and prove nothing, so the first one must hold rows.
    QVERIFY(!asWritten.isEmpty());
    QVERIFY(!asWritten.contains("2001"));
    // Header 2002 is 400 days old and in warehouse 2. It is expected with the period off for
    // warehouse 0 and for warehouse 2, and never for warehouse 1. With the period on it is outside
    // the 60 days for all three.
    QCOMPARE(asWritten.contains("2002"), !period && warehouse != 1);
    QCOMPARE(listed(false), asWritten);
}

void TestRequisitionWindows::printStoresEveryNumberOfALargeList()
{
    openList();
    // The recursion starts at 3001 and stops once it has reached 3600, which makes 600 closed
    // headers dated today. Together with 1001, the closed header already in the period, the list
    // holds the 601 that are checked below.
    m_fixture->exec("insert into kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento, codigo_empresa, "
                    "codigo_tipo_movimentacao, especie, situacao, codigo_almoxarifado) "
                    "with recursive n(i) as (select 3001 union all select i + 1 from n where i < 3600) "
                    "select i, :today, 1, 504, 'PER', 'F', 1 from n",
                    {{"today", QDate::currentDate()}});
    // Leaving out the open requisitions keeps the total at 601; the open demo headers would
    // otherwise be added to it.
    m_list->ckbAbertas->setChecked(false);
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    // The grid has not been handed every row yet; the print walks them all.
    QVERIFY(m_list->cxGrid1->model()->rowCount() < 601);
    whenModal([](QWidget *report) { report->close(); });
    QTest::keyClick(m_list->cxGrid1->view(), Qt::Key_P, Qt::ControlModifier);
    // The count has to match the whole dataset and not the smaller number of rows in the grid, so
    // a print that walked the grid's model would fail here.
    QCOMPARE(m_fixture->value("select count(*) from kelta.clausula_in where chave = 3").toInt(), 601);
}

void TestRequisitionWindows::clearedDatesAreRefilled()
{
    openList();
    // Both dates are emptied and Localiza is pressed. The expected dates are those of the first
    // opening, 60 days back and today, and the six headers must be listed again, so the refill has
    // to happen before the statement runs.
    m_list->cxDateInicial->clear();
    m_list->cxDateFinal->clear();
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    QCOMPARE(m_list->cxDateInicial->date(), QDate::currentDate().addDays(-60));
    QCOMPARE(m_list->cxDateFinal->date(), QDate::currentDate());
    QCOMPARE(listed().size(), 6);
}

void TestRequisitionWindows::warehouseBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("messages");
    // The letter of 2a never reaches the field, which leaves 2. A warehouse that does not exist
    // and one that belongs to another company get the same message, and in both cases the typed
    // number stays in the field.
    QTest::newRow("letters are refused") << "2a"
                                         << "2"
                                         << "Produtos Acabados" << QStringList{};
    QTest::newRow("empty means every warehouse") << ""
                                                 << "0"
                                                 << "Todos" << QStringList{};
    QTest::newRow("unknown warehouse") << "99"
                                       << "99"
                                       << "" << QStringList{"O Almoxarifado informado não existe!"};
    QTest::newRow("another company's warehouse") << "10"
                                                 << "10"
                                                 << "" << QStringList{"O Almoxarifado informado não existe!"};
}

void TestRequisitionWindows::warehouseBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QStringList, messages);
    openList();
    // The field is emptied and typed into key by key, so its filter sees each character. The empty
    // row sends no character at all, only the Return that makes the field check itself and turn
    // into 0.
    m_list->edtAlmoxarifado->setFocus();
    m_list->edtAlmoxarifado->clear();
    QTest::keyClicks(m_list->edtAlmoxarifado, typed);
    QTest::keyClick(m_list->edtAlmoxarifado, Qt::Key_Return);
    QCOMPARE(m_list->edtAlmoxarifado->text(), text);
    // Both texts are raised to upper case and the label only has to contain the expected name, so
    // the letter case of the stored name and any text around it do not matter.
    QVERIFY2(m_list->lblAlmoxarifado->text().toUpper().contains(label.toUpper()),
             qPrintable(m_list->lblAlmoxarifado->text()));
    QCOMPARE(m_fixture->messageBoxes().texts(), messages);
}

void TestRequisitionWindows::companiesTheUserMayUse()
{
    // This user sees a single company and may not create requisitions. Altera stays enabled all
    // the same, because it is also the way to open a requisition for reading.
    openList("CONSULTA");
    QCOMPARE(m_list->Combo_Empresa->count(), 1);
    QVERIFY(!m_list->B_Novo->isEnabled());
    QVERIFY(m_list->B_Altera->isEnabled());
}

void TestRequisitionWindows::closedRowsAndTheCloseButton()
{
    openList();
    select(1001);
    QCOMPARE(m_list->B_Fechar->text(), QString("&Reabrir"));
    // The record number of the dataset is used directly as the row of the grid's model, so both
    // count from 0. The row's text colour is asked from the model and not read from the screen.
    const int row = m_list->MainTable.recNo();
    QCOMPARE(
        m_list->cxGrid1->model()->data(m_list->cxGrid1->model()->index(row, 0), Qt::ForegroundRole).value<QColor>(),
        QColor(Qt::darkGreen));
    select(1002);
    QCOMPARE(m_list->B_Fechar->text(), QString("&Fechar"));
}

void TestRequisitionWindows::closeAndReopen()
{
    openList();
    // Closing has to stamp the user and the date and leave the reopening user empty. Reopening has
    // to stamp its own user and empty the closing date again. Each step is read back from the
    // database, not from the grid.
    select(1002);
    QTest::mouseClick(m_list->B_Fechar, Qt::LeftButton);
    QCOMPARE(column("situacao", 1002).toString(), QString("F"));
    QCOMPARE(column("usuario_fechamento", 1002).toString(), QString("OPERADOR"));
    QVERIFY(!column("data_fechamento", 1002).isNull());
    QVERIFY(column("usuario_reabertura", 1002).isNull());
    // The requisition is located again, so reading the caption and the second click do not depend
    // on where closing left the list.
    select(1002);
    QCOMPARE(m_list->B_Fechar->text(), QString("&Reabrir"));
    QTest::mouseClick(m_list->B_Fechar, Qt::LeftButton);
    QCOMPARE(column("situacao", 1002).toString(), QString("A"));
    QCOMPARE(column("usuario_reabertura", 1002).toString(), QString("OPERADOR"));
    QVERIFY(column("data_fechamento", 1002).isNull());
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
}

void TestRequisitionWindows::reopenNeedsTheRight()
{
    // This user can press the button on a closed requisition, and the refusal comes as a message.
    // Reading the stored situation afterwards shows that nothing was written before the right was
    // checked.
    openList("APONTADOR");
    select(1001);
    QTest::mouseClick(m_list->B_Fechar, Qt::LeftButton);
    QCOMPARE(m_fixture->messageBoxes().texts(),
             QStringList{"OPERAÇÃO NÃO PERMITIDA! O Usuário (APONTADOR) não possui permissão "
                         "para Reabrir a Requisição de Produtos. Por favor verifique"});
    QCOMPARE(column("situacao", 1001).toString(), QString("F"));
}

void TestRequisitionWindows::newHeaderWithTheKeyboard()
{
    openList();
    double created = 0;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // Typing starts in the date field. From here the keys go to whatever widget has the focus,
        // so a change in the field order would put a value into the wrong column and show in the
        // stored row compared at the end.
        QCOMPARE(QApplication::focusWidget(), detail->cxDBDateEdit1);
        QTest::keyClick(detail->cxDBDateEdit1, Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "4455");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), detail->DBEdit3);
        QTest::keyClicks(detail->DBEdit3, "501");
        QTest::keyClick(detail->DBEdit3, Qt::Key_Return);
        // The remark is typed in small letters and expected in capitals in the stored row.
        QTest::keyClicks(QApplication::focusWidget(), "consumo da linha");
        // Read before Ctrl+S, because saving closes the window; the number is what finds the
        // stored row afterwards.
        created = detail->MainTable->field("ID_REQUISICAO_PRODUTO").asFloat();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    });
    QTest::keyClick(m_list->cxGrid1->view(), Qt::Key_Insert);
    QVERIFY2(m_fixture->messageBoxes().messages().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    // One row comes back as a text with tabs between its columns. The situation A, the species REQ
    // and the approving user were not typed in this test; the window has to fill them in.
    QCOMPARE(
        m_fixture->rows("select situacao, codigo_empresa, codigo_almoxarifado, documento, codigo_tipo_movimentacao, "
                        "especie, observacao, usuario_aprovacao from kelta_ven.requisicao_produto "
                        "where id_requisicao_produto = :id",
                        {{"id", created}}),
        QStringList{"A\t1\t2\t4455\t501\tREQ\tCONSUMO DA LINHA\tOPERADOR"});
    QCOMPARE(column("data_movimento", created).toDateTime().date(), QDate::currentDate());
    QVERIFY(!column("data_aprovacao", created).isNull());
    QVERIFY(listed().contains(QString::number(created)));
}

void TestRequisitionWindows::headerChecks_data()
{
    QTest::addColumn<QString>("movementType");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<QString>("message");
    // The demo data allows a movement date up to five days ahead: 5 is saved and 6 is refused.
    // Type 505 has no species, and type 503 is a leftover type that needs a production order. An
    // empty message marks the row that must be saved.
    QTest::newRow("no movement type") << "" << 0 << "O Tipo de Movimentação deve ser Informado!";
    QTest::newRow("type without species")
        << "505" << 0 << "A Espécie de Movimentação deve ser informada no Cadastro de Tipo de Movimentação!";
    QTest::newRow("leftover without production order") << "503" << 0 << "É Necessário Informar a Ordem de Produção!";
    QTest::newRow("one day past the limit")
        << "501" << 6
        << "A Data do Movimento não pode ultrapassar a quantidade de dias futuros! (parâmetros materiais)";
    QTest::newRow("on the limit") << "501" << 5 << "";
}

void TestRequisitionWindows::headerChecks()
{
    QFETCH(QString, movementType);
    QFETCH(int, daysAhead);
    QFETCH(QString, message);
    openList();
    const int before = m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt();
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The date is typed as eight digits, day, month and year, without separators, as the date
        // field takes it from the keyboard.
        typeInto(detail->cxDBDateEdit1, QDate::currentDate().addDays(daysAhead).toString("ddMMyyyy"));
        typeInto(detail->DBEdit1, "2");
        typeInto(detail->DBEdit3, movementType);
        // Moving to the remarks leaves the movement type field, so its own check has run before
        // the save is asked for.
        detail->DBEdit4->setFocus();
        QTest::keyClick(detail->DBEdit4, Qt::Key_S, Qt::ControlModifier);
        // A refused save leaves the window open. Closing it then asks about the unsaved record,
        // and the prepared No drops it, so the header count stays as it was.
        if (detail->isVisible()) {
            m_fixture->messageBoxes().answerNext(QMessageBox::No);
            detail->close();
        }
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    const int after = m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt();
    if (message.isEmpty()) {
        QCOMPARE(after, before + 1);
        return;
    }
    // Only the first message is compared, because closing the window after the refusal may add its
    // own question to the list.
    QCOMPARE(m_fixture->messageBoxes().texts().first(), message);
    QCOMPARE(after, before);
}

void TestRequisitionWindows::saveRestampsTheApproval()
{
    openList();
    // A foreign user name and an old date are planted, so that both values found after saving can
    // only come from the save.
    m_fixture->exec("update kelta_ven.requisicao_produto set usuario_aprovacao = 'ANTIGO', data_aprovacao = :d "
                    "where id_requisicao_produto = 1006",
                    {{"d", QDate(2026, 1, 1)}});
    // Requisition 1006 comes with type 504, which has no approval. It is switched to 501, the type
    // that newHeaderWithTheKeyboard() shows being stamped on saving.
    m_fixture->exec(
        "update kelta_ven.requisicao_produto set codigo_tipo_movimentacao = 501 where id_requisicao_produto = 1006");
    // Both updates went round the window, so the list has to be read again before the header is
    // opened.
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    select(1006);
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // Nothing is typed before saving: the approval has to be stamped again even when no field
        // was changed.
        QTest::mouseClick(detail->B_Grava, Qt::LeftButton);
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(column("usuario_aprovacao", 1006).toString(), QString("OPERADOR"));
    QCOMPARE(column("data_aprovacao", 1006).toDateTime().date(), QDate::currentDate());
}

void TestRequisitionWindows::printStoresTheListedNumbers()
{
    openList();
    // A number left by an earlier print is planted under the same key. It must be gone afterwards,
    // so printing has to replace the stored numbers and not add to them.
    m_fixture->exec("insert into kelta.clausula_in (chave, numero) values (3, 999)");
    // Only closed requisitions over the whole history remain, which are 1001 and 1008. Both
    // filters are changed so that the stored numbers can be told from those of the opening list.
    m_list->ckbAbertas->setChecked(false);
    m_list->chbxPeriodo->setChecked(false);
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    QString reportWindow;
    whenModal([&reportWindow](QWidget *window) {
        reportWindow = window->objectName();
        window->close();
    });
    QTest::keyClick(m_list->cxGrid1->view(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_fixture->rows("select numero from kelta.clausula_in where chave = 3 order by numero"),
             QStringList({"1001", "1008"}));
    QCOMPARE(reportWindow, QString("F_RRequisicaoProduto"));
}

void TestRequisitionWindows::closedRequisitionIsReadOnly()
{
    openList();
    select(1001);
    QStringList enabled;
    bool fieldsReadOnly = false;
    bool marksReadOnly = false;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The names of the buttons still enabled are collected, so a failure shows which one it
        // was. Of these six only SpeedButton1 may stay enabled on a closed requisition.
        for (QToolButton *button : {detail->B_Grava, detail->b_Adiciona, detail->b_Modifica, detail->b_Exclui,
                                    detail->B_SelecionarTodos, detail->SpeedButton1})
            if (button->isEnabled())
                enabled.append(button->objectName());
        fieldsReadOnly = detail->cxDBDateEdit1->isReadOnly() && detail->DBEdit1->isReadOnly()
            && detail->DBEdit2->isReadOnly() && detail->DBEdit3->isReadOnly();
        marksReadOnly = detail->cxGrid1->isReadOnly();
        QCOMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 2);
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(enabled, QStringList{"SpeedButton1"});
    QVERIFY(fieldsReadOnly);
    QVERIFY(marksReadOnly);
}

void TestRequisitionWindows::closedMeanwhileRefusesItemChanges()
{
    openList();
    select(1002);
    QStringList messages;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The requisition is closed by SQL after the detail window has read it as open. The
        // window's own copy still says open, so both refusals have to come from asking the
        // database at the moment of the change.
        m_fixture->exec("update kelta_ven.requisicao_produto set situacao = 'F' where id_requisicao_produto = 1002");
        detail->b_Modifica->click();
        detail->qryRequisicaoProdutoItem.first();
        // The record is removed through the dataset and not through the button, which shows that
        // the deletion itself is guarded whatever starts it.
        EventGuard::run([&] { detail->qryRequisicaoProdutoItem.remove(); });
        messages = m_fixture->messageBoxes().texts();
        // The record being edited is dropped first, so closing the window does not ask about
        // saving it.
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[0].startsWith("OPERAÇÃO NÃO PERMITIDA! Não é possivel alterar itens"));
    QVERIFY(messages[1].startsWith("OPERAÇÃO NÃO PERMITIDA! Não é possivel excluir itens"));
    QCOMPARE(
        m_fixture->value("select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1002")
            .toInt(),
        2);
}

void TestRequisitionWindows::twoMarkedItemsCannotBeChanged()
{
    openList();
    select(1003);
    QStringList messages;
    // The starting value of -1 cannot pass for the expected 0, so the test fails if the window
    // never opened.
    int markedAfter = -1;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        detail->B_SelecionarTodos->click();
        detail->b_Modifica->click();
        messages = m_fixture->messageBoxes().texts();
        markedAfter = 0;
        Dataset &items = detail->qryRequisicaoProdutoItem;
        // Each marked row adds one, since the comparison counts as 0 or 1. Requisition 1003 has
        // two items; after the refusal the marks have to be taken off both.
        for (int row = 0; row < items.recordCount(); ++row)
            markedAfter += items.valueAt(row, items.fieldIndex("MARCADO")).toString() == "1";
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(messages, QStringList{"Selecione um único registro para alterar."});
    QCOMPARE(markedAfter, 0);
}

void TestRequisitionWindows::batchRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("offered");
    QTest::newRow("with the right") << "OPERADOR" << true;
    QTest::newRow("without the right") << "CONSULTA" << false;
}

void TestRequisitionWindows::batchRight()
{
    QFETCH(QString, user);
    QFETCH(bool, offered);
    openList(user);
    QCOMPARE(m_list->detail()->batchAllowed(), offered);
    // The detail window exists here without having been shown, so isVisible() would be false in
    // any case. isVisibleTo() tells whether the button would appear if its window did.
    QCOMPARE(m_list->detail()->b_RequisitarLote->isVisibleTo(m_list->detail()), offered);
    QCOMPARE(m_list->detail()->RequisitaremLote1->isEnabled(), offered);
}

void TestRequisitionWindows::documentTakesDigitsOnly()
{
    openList();
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The letters are dropped one by one as they are typed and the digits after them still go
        // in, so 12ab3 becomes 123.
        typeInto(detail->DBEdit2, "12ab3");
        QCOMPARE(detail->DBEdit2->text(), QString("123"));
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
}

void TestRequisitionWindows::deleteMarkedItems()
{
    openList();
    select(1003);
    int left = -1;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        DatasetModel *model = detail->cxGrid1->model();
        // The mark is set through the model as a click on the check box would set it, on the
        // second of the two items. One item is then left, in the window and in the database.
        model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        // The answer has to be waiting before the click, because the click does not return until
        // the question has been answered.
        m_fixture->messageBoxes().answerNext(QMessageBox::Yes);
        detail->b_Exclui->click();
        left = detail->qryRequisicaoProdutoItem.recordCount();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{"Deseja Excluir o(s) Registro(s) Selecionado(s) ?"});
    QCOMPARE(left, 1);
    QCOMPARE(
        m_fixture->value("select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1003")
            .toInt(),
        1);
}

void TestRequisitionWindows::deleteHeader_data()
{
    QTest::addColumn<double>("requisition");
    QTest::addColumn<bool>("deleted");
    // Header 2000 is inserted by the test without items and can go. Header 1002 has two items, so
    // the database turns the deletion down, and that shows up in the error window and not as a
    // message box.
    QTest::newRow("without items") << 2000.0 << true;
    QTest::newRow("with items: the database refuses") << 1002.0 << false;
}

void TestRequisitionWindows::deleteHeader()
{
    QFETCH(double, requisition);
    QFETCH(bool, deleted);
    openList();
    // It is dated today and belongs to company 1, so the list with its opening filters shows it
    // after Localiza.
    m_fixture->exec(
        "insert into kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento, codigo_almoxarifado, "
        "codigo_empresa, codigo_tipo_movimentacao, especie, situacao) values (2000, trunc(sysdate), 2, 1, "
        "501, 'REQ', 'A')");
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    select(requisition);
    m_fixture->messageBoxes().answerNext(QMessageBox::Yes);
    QTest::keyClick(m_list->cxGrid1->view(), Qt::Key_Delete, Qt::ControlModifier);
    // Counting works for both rows: a deleted header gives 0, where reading one of its columns
    // would have no row to read.
    QCOMPARE(column("count(*)", requisition).toInt(), deleted ? 0 : 1);
    QCOMPARE(listed().contains(QString::number(requisition)), !deleted);
    QCOMPARE(m_fixture->errorWindow().errors().size(), deleted ? 0 : 1);
}

void TestRequisitionWindows::approvalStatusWithTheWorkflowOn_data()
{
    QTest::addColumn<double>("requisition");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("memoStart");
    QTest::newRow("awaiting") << 1002.0 << "Aguardando Aprovação"
                              << "";
    QTest::newRow("approved") << 1003.0 << "Aprovada"
                              << "Data Aprovação: ";
    QTest::newRow("rejected") << 1004.0 << "Reprovada"
                              << "";
}

void TestRequisitionWindows::approvalStatusWithTheWorkflowOn()
{
    QFETCH(double, requisition);
    QFETCH(QString, status);
    QFETCH(QString, memoStart);
    openList();
    // The approval workflow is switched on after the list has opened, so the detail window has to
    // take the setting into account when it opens.
    m_fixture->exec("update kelta.config_kelta set utiliza_wf_producao = 1");
    select(requisition);
    QString shownStatus;
    QString memo;
    bool addEnabled = true;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The status text counts only while its box is shown; otherwise an empty text is compared,
        // which none of the rows expects.
        shownStatus = detail->GroupBox_Status->isVisible() ? detail->L_Status->text() : QString();
        memo = detail->Memo_Status->toPlainText();
        addEnabled = detail->b_Adiciona->isEnabled();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(shownStatus, status);
    // An empty start fits any text, so this check bears on the approved requisition alone. The
    // rejected one is checked further on for having some text.
    QVERIFY2(memo.startsWith(memoStart), qPrintable(memo));
    if (requisition == 1003)
        QVERIFY(memo.contains("Aprovado por: "));
    if (requisition == 1004)
        QVERIFY(!memo.isEmpty());
    // Adding items is off in all three states, for the approved requisition too. The variable
    // starts as true, so a window that never opened cannot pass.
    QVERIFY(!addEnabled);
}

void TestRequisitionWindows::leftoverTypeShowsTheBarcodeEntry()
{
    openList();
    QList<bool> barcodeShown;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        typeInto(detail->DBEdit1, "2");
        // The leftover type is entered, replaced and entered again, so the barcode entry has to
        // appear, go away and come back within one record. Return makes each typed type take
        // effect before the fields are looked at.
        for (const char *movementType : {"503", "501", "503"}) {
            typeInto(detail->DBEdit3, movementType);
            QTest::keyClick(detail->DBEdit3, Qt::Key_Return);
            barcodeShown.append(detail->edtCodigoBarras->isVisible() && detail->edtOrdemProducao->isEnabled());
        }
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(barcodeShown, QList<bool>({true, false, true}));
}

void TestRequisitionWindows::warehouseLookupFillsTheFilter()
{
    openList();
    ModalWatcher chooser([](QWidget *) {
        F_PesquisaGlobal2->lookupRows.locate("Código", 1);
        F_PesquisaGlobal2->B_OK->click();
    });
    QTest::keyClick(m_list->edtAlmoxarifado, Qt::Key_F3);
    QCOMPARE(m_list->edtAlmoxarifado->text(), QString("1"));
    QVERIFY(!m_list->lblAlmoxarifado->text().isEmpty());
    QVERIFY(m_list->lblAlmoxarifado->text() != "Todos");
}

void TestRequisitionWindows::restoringTheListKeepsFiltersAndTheRecordBeingTyped()
{
    openList();
    const QDate chosenStart(2020, 1, 1);
    // The start date and the situation are moved away from their defaults, so a restore that ran
    // the first opening again would be seen both in the fields and in the rows.
    m_list->cxDateInicial->setDate(chosenStart);
    m_list->ckbAbertas->setChecked(false);
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    const QStringList shown = listed();
    m_list->showMinimized();
    m_list->showNormal();
    QCOMPARE(m_list->cxDateInicial->date(), chosenStart);
    QCOMPARE(listed(), shown);

    // The list restored while a new header is typed keeps that record.
    double typedId = 0;
    // The two numbers start apart, at 0 and -1, and the state starts as Browse while Insert is
    // expected. If the action never ran, the comparisons would fail.
    double idAfterRestore = -1;
    EditableRecord::State stateAfterRestore = EditableRecord::State::Browse;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        typeInto(detail->DBEdit1, "2");
        QTest::keyClick(detail->DBEdit1, Qt::Key_Return);
        typedId = detail->MainTable->field("ID_REQUISICAO_PRODUTO").asFloat();
        // The list is minimised and restored while the detail window stands in front of it. The
        // detail edits through the list's data, so a list that read itself again at this point
        // would lose the new record.
        m_list->showMinimized();
        m_list->showNormal();
        stateAfterRestore = detail->MainTable->state();
        idAfterRestore = detail->MainTable->field("ID_REQUISICAO_PRODUTO").asFloat();
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(stateAfterRestore, EditableRecord::State::Insert);
    QCOMPARE(idAfterRestore, typedId);
}

void TestRequisitionWindows::restoringTheDetailKeepsTheFocusedField()
{
    openList();
    select(1002);
    QWidget *focusAfterRestore = nullptr;
    QWidget *movementType = nullptr;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        movementType = detail->DBEdit3;
        detail->DBEdit3->setFocus();
        detail->showMinimized();
        detail->showNormal();
        // Focus is reported for the active window only, so the restored window is made active
        // before the focus widget is asked for. The two widgets are afterwards only compared by
        // address.
        QApplication::setActiveWindow(detail);
        focusAfterRestore = QApplication::focusWidget();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(focusAfterRestore, movementType);
}

void TestRequisitionWindows::passingThroughReadOnlyFieldsChangesNothing_data()
{
    // Each set-up makes a value that 1006 already holds one that would be refused if it were typed
    // today. Passing through the fields without typing must not check these values again, show a
    // message or clear them.
    QTest::addColumn<QString>("setUp");
    // Requisition 1006: warehouse 2, movement type 504 (no approval).
    QTest::newRow("warehouse made inactive")
        << "update kelta_mat.almoxarifado set ativo = 0 where codigo_almoxarifado = 2";
    QTest::newRow("type outside the approval workflow") << "update kelta.config_kelta set utiliza_wf_producao = 1";
}

void TestRequisitionWindows::passingThroughReadOnlyFieldsChangesNothing()
{
    QFETCH(QString, setUp);
    openList();
    m_fixture->exec(setUp);
    select(1006);
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        detail->cxDBDateEdit1->setFocus();
        // Enter through the header up to the item grid (Enter there would change an item).
        for (int field = 0; field < 8 && QApplication::focusWidget() != detail->cxGrid1->view(); ++field)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // This branch is taken only if the save was refused. It closes the window so the test can
        // go on to the checks, where the message that caused it is reported.
        if (detail->isVisible()) {
            m_fixture->messageBoxes().answerNext(QMessageBox::No);
            detail->close();
        }
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QVERIFY2(m_fixture->messageBoxes().texts().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    QCOMPARE(column("codigo_almoxarifado", 1006).toInt(), 2);
    QCOMPARE(column("codigo_tipo_movimentacao", 1006).toInt(), 504);
}

// The movement date of a requisition entered elsewhere may carry a time of day. Opened and
// closed again, nothing was changed: no question, and the time stays.
void TestRequisitionWindows::openedAndClosedDateKeepsItsTimeOfDay()
{
    openList();
    // The moment is yesterday at 10:30, inside the period of the list. A date field that wrote
    // back what it shows would cut the time to midnight.
    m_fixture->exec(
        "update kelta_ven.requisicao_produto set data_movimento = :moment where id_requisicao_produto = 1002",
        {{"moment", QDateTime(QDate::currentDate().addDays(-1), QTime(10, 30))}});
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    select(1002);
    // Escape is sent to the window itself, without touching a field before it.
    whenModal([&](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QVERIFY2(m_fixture->messageBoxes().texts().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    QCOMPARE(column("to_char(data_movimento, 'HH24:MI')", 1002).toString(), QString("10:30"));
}

void TestRequisitionWindows::headerWithoutWarehouseIsRefused()
{
    openList();
    const int before = m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt();
    bool stillOpen = false;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        typeInto(detail->DBEdit3, "501");
        QTest::keyClick(detail->DBEdit3, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        stillOpen = detail->isVisible();
        // After the refusal the focus has to be in the missing warehouse field, although the save
        // was asked for from another one. This is read before the window is closed.
        QCOMPARE(QApplication::focusWidget(), detail->DBEdit1);
        m_fixture->messageBoxes().answerNext(QMessageBox::No);
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(m_fixture->messageBoxes().texts().first(), QString("O Almoxarifado deve ser Informado!"));
    QVERIFY(stillOpen);
    QCOMPARE(m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt(), before);
}

void TestRequisitionWindows::refusedDeleteKeepsTheRecordCurrent()
{
    openList();
    select(1002);
    m_fixture->messageBoxes().answerNext(QMessageBox::Yes);
    QTest::keyClick(m_list->cxGrid1->view(), Qt::Key_Delete, Qt::ControlModifier);
    // The database refuses because of the items. The list must not move to the next record
    // meanwhile, in the dataset or in the grid, since the next command would then act on another
    // requisition.
    QCOMPARE(m_fixture->errorWindow().errors().size(), 1);
    QCOMPARE(m_list->MainTable.field("ID_REQUISICAO_PRODUTO").asFloat(), 1002.0);
    QCOMPARE(m_list->cxGrid1->view()->currentIndex().row(), m_list->MainTable.recNo());

    // A second Ctrl+Del is refused again; the neighbour is untouched.
    m_fixture->messageBoxes().answerNext(QMessageBox::Yes);
    QTest::keyClick(m_list->cxGrid1->view(), Qt::Key_Delete, Qt::ControlModifier);
    // Counting the requisition with its two neighbours gives 3 only if neither attempt deleted any
    // of them.
    QCOMPARE(m_fixture
                 ->value("select count(*) from kelta_ven.requisicao_produto where id_requisicao_produto "
                         "in (1001, 1002, 1003)")
                 .toInt(),
             3);
}

void TestRequisitionWindows::closedRequisitionIsNeverWritten()
{
    openList();
    select(1001);
    // The whole row is kept as text, so a change in any column shows. The number of headers is
    // kept as well, because a new one must not appear either.
    const QStringList before =
        m_fixture->rows("select * from kelta_ven.requisicao_produto where id_requisicao_produto = 1001");
    const QVariant headers = m_fixture->value("select count(*) from kelta_ven.requisicao_produto");
    bool novoEnabled = true;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The button and the two menu entries are joined with or, so a single one left enabled
        // makes the check fail.
        novoEnabled =
            detail->B_Novo->isEnabled() || detail->Novo1->isEnabled() || detail->SelecionarTodos1->isEnabled();
        // The shortcuts are tried besides the buttons, from the date field and from the item grid,
        // because a key may reach a command whose button is disabled.
        QTest::keyClick(detail->cxDBDateEdit1, Qt::Key_Insert);
        detail->cxGrid1->view()->setFocus();
        QTest::keyClick(detail->cxGrid1->view(), Qt::Key_M, Qt::AltModifier);
        QTest::keyClick(detail->cxGrid1->view(), Qt::Key_Insert);
        if (detail->isVisible())
            detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QVERIFY(!novoEnabled);
    QCOMPARE(m_fixture->rows("select * from kelta_ven.requisicao_produto where id_requisicao_produto = 1001"), before);
    QCOMPARE(m_fixture->value("select count(*) from kelta_ven.requisicao_produto"), headers);
}

void TestRequisitionWindows::savedRecordIsHighlighted()
{
    openList();
    const double created = saveNewHeader();
    QCOMPARE(column("count(*)", created).toInt(), 1);
    QCOMPARE(m_list->MainTable.field("ID_REQUISICAO_PRODUTO").asFloat(), created);
    // The grid has to show exactly one selected row, and it has to be the one the dataset stands
    // on after the list has been read again.
    const QModelIndexList selected = m_list->cxGrid1->view()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), m_list->MainTable.recNo());
}

void TestRequisitionWindows::changingTheCompanyReloadsTheList()
{
    openList();
    m_list->Combo_Empresa->setFocus();
    // The key depends on the position of company 1 in the box: down when it is first, up
    // otherwise, so that the press always leads to another entry. The keyboard alone has to reload
    // the list, without Localiza.
    QTest::keyClick(m_list->Combo_Empresa, m_list->Combo_Empresa->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(m_list->chosenCompany(), 2.0);
    QCOMPARE(listed(), QStringList{"1007"});
}

void TestRequisitionWindows::insInTheItemGridAddsAnItem()
{
    openList();
    select(1002);
    QString opened;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        detail->cxGrid1->view()->setFocus();
        // A second watcher is needed because the item window opens on top of the detail window. It
        // is in place before Insert is sent, and dropping the new item before closing leaves the
        // two stored items alone.
        ModalWatcher itemWindow([&](QWidget *item) {
            opened = item->objectName();
            static_cast<TF_DetailGrid5 *>(item)->MainTable->cancel();
            item->close();
        });
        QTest::keyClick(detail->cxGrid1->view(), Qt::Key_Insert);
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(opened, QString("F_RequisicaoProdutoItem"));
    QCOMPARE(
        m_fixture->value("select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1002")
            .toInt(),
        2);
}

void TestRequisitionWindows::readOnlyOpeningLeavesTheItemWindowAlone()
{
    openList("CONSULTA");
    select(1002);
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The check is repeated for a while because the window may be set to read-only only after
        // it has appeared.
        QTRY_VERIFY(!detail->B_Grava->isEnabled());
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    // The item window belongs to the detail window, and setting the detail to read-only must not
    // reach into it. Its buttons are looked at directly, without opening it.
    TF_DetailGrid5 *item = m_list->detail()->F_RequisicaoProdutoItem;
    QVERIFY(item->B_Sair->isEnabled());
    QVERIFY(item->Sair1->isEnabled());
    QVERIFY(item->B_Grava->isEnabled());
}

void TestRequisitionWindows::productionOrderCanBeTyped()
{
    openList();
    QString typed;
    QWidget *focusAfterType = nullptr;
    QWidget *orderField = nullptr;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        orderField = detail->edtOrdemProducao;
        typeInto(detail->DBEdit1, "2");
        typeInto(detail->DBEdit3, "503");
        // Return enters the leftover type, which enables the production order and has to move the
        // focus there. The focus is read first, because the keys after it are sent to the field
        // whether it has the focus or not.
        QTest::keyClick(detail->DBEdit3, Qt::Key_Return);
        focusAfterType = QApplication::focusWidget();
        QTest::keyClicks(detail->edtOrdemProducao, "1001");
        typed = detail->edtOrdemProducao->text();
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(focusAfterType, orderField);
    QCOMPARE(typed, QString("1001"));
}

void TestRequisitionWindows::shiftTabLeavesTheMovementTypeBackwards()
{
    openList();
    QWidget *focusAfterBacktab = nullptr;
    QWidget *document = nullptr;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        document = detail->DBEdit2;
        typeInto(detail->DBEdit1, "2");
        typeInto(detail->DBEdit3, "503");
        // Qt delivers Shift+Tab as its own key, Backtab, with Shift held. Type 503 sends the focus
        // on to the production order when it is left with Return; going backwards it has to lead
        // to the document field.
        QTest::keyClick(detail->DBEdit3, Qt::Key_Backtab, Qt::ShiftModifier);
        focusAfterBacktab = QApplication::focusWidget();
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(focusAfterBacktab, document);
}

void TestRequisitionWindows::batchButtonChecksAndSavesTheHeader_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("movementType");
    QTest::addColumn<QString>("message");
    // The first two rows stop at a missing value, so no header may be stored. The third has both
    // values, and there the header must be stored before the batch window opens.
    QTest::newRow("no warehouse") << ""
                                  << "501"
                                  << "Almoxarifado deve ser informado.";
    QTest::newRow("no movement type") << "2"
                                      << ""
                                      << "Tipo Movimentação deve ser informado.";
    QTest::newRow("header saved first") << "2"
                                        << "501"
                                        << "";
}

void TestRequisitionWindows::batchButtonChecksAndSavesTheHeader()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, movementType);
    QFETCH(QString, message);
    openList();
    double created = 0;
    EditableRecord::State stateAfter = EditableRecord::State::Browse;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        created = detail->MainTable->field("ID_REQUISICAO_PRODUTO").asFloat();
        typeInto(detail->DBEdit1, warehouse);
        typeInto(detail->DBEdit3, movementType);
        detail->cxGrid1->view()->setFocus();
        // The batch window opens once the header is saved; closing it stores nothing.
        const ModalWatcher closesBatchWindow([](QWidget *batch) { batch->close(); });
        QTest::keyClick(detail->cxGrid1->view(), Qt::Key_R, Qt::AltModifier);
        // The state is read before the cancel that follows. After a good save the record has to be
        // in Edit, already stored but still open for changes, and no longer in Insert.
        stateAfter = detail->MainTable->state();
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    // The first message is taken only when there is one; with none an empty text stands for it,
    // which is what the successful row expects.
    QCOMPARE(m_fixture->messageBoxes().texts().isEmpty() ? QString() : m_fixture->messageBoxes().texts().first(),
             message);
    QCOMPARE(column("count(*)", created).toInt(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty())
        QCOMPARE(stateAfter, EditableRecord::State::Edit);
}

void TestRequisitionWindows::sideButtonsCheckTheFieldBeingTyped_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Adiciona") << "b_Adiciona";
    QTest::newRow("Lote") << "b_RequisitarLote";
}

// A new header's warehouse is still being typed when the clerk clicks a side button, which
// takes no focus: the warehouse is checked as leaving its field would, and the refusal stops
// the button before the header is stored.
void TestRequisitionWindows::sideButtonsCheckTheFieldBeingTyped()
{
    QFETCH(QString, button);
    openList();
    const int before = m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt();
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        typeInto(detail->DBEdit3, "501");
        // Tab leaves the movement type, so that only the warehouse typed next is still unchecked
        // when the button is clicked.
        QTest::keyClick(detail->DBEdit3, Qt::Key_Tab);
        typeInto(detail->DBEdit1, "99");
        // Any window that opens anyway is closed at once.
        const ModalWatcher closesWhateverOpens([](QWidget *opened) { opened->close(); });
        // The row carries the object name of the button, so the same steps serve both of them.
        QTest::mouseClick(detail->findChild<QToolButton *>(button), Qt::LeftButton);
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    const QStringList shown = m_fixture->messageBoxes().texts();
    // With no message at all value(0) gives an empty text, so the test fails with a readable list
    // instead of reading past its end.
    QVERIFY2(shown.value(0) == "O Almoxarifado informado não existe ou inativo no Sistema!",
             qPrintable(shown.join('|')));
    QCOMPARE(m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt(), before);
}

void TestRequisitionWindows::closedHeaderShowsBarcodeEntryOnlyForLeftovers()
{
    openList();
    // One full round of selecting, opening and closing is wrapped up, so two requisitions can be
    // compared in the same run. The three parts are joined with or, so for 1001 the label, the
    // field and the reader button all have to be hidden.
    const auto barcodeEntryShown = [this](double requisition) {
        select(requisition);
        bool shown = false;
        whenModal([&](QWidget *window) {
            auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
            shown = detail->lblCodigoBarras->isVisible() || detail->edtCodigoBarras->isVisible()
                || detail->B_Leitor->isVisible();
            detail->close();
        });
        QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
        return shown;
    };
    QVERIFY(barcodeEntryShown(1005));
    QVERIFY(!barcodeEntryShown(1001));
}

void TestRequisitionWindows::gridsShowWholeTitlesAndValues()
{
    openList();
    // The list fits the window: only its two long texts may give up width, never a title.
    QTableView *list = m_list->cxGrid1->view();
    // The columns together are exactly as wide as the visible area, so there is neither a
    // horizontal scroll nor a gap at the right.
    QCOMPARE(list->horizontalHeader()->length(), list->viewport()->width());
    for (const QString &cut : clippedColumns(m_list->cxGrid1))
        QVERIFY2(cut == "Observação" || cut == "Descrição", qPrintable(cut));
    // The width is held against the header's own measure for each title, which covers the two long
    // columns that the loop before lets through.
    for (int column = 0; column < list->model()->columnCount(); ++column)
        QVERIFY(list->columnWidth(column) >= list->horizontalHeader()->sectionSizeHint(column));
    QVERIFY(!list->wordWrap());
    select(1002);
    // The list starts with an entry that is never a result, so an empty list at the end proves
    // that the item grid was really measured.
    QStringList itemsClipped{"not shown"};
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        QCOMPARE(detail->qryRequisicaoProdutoItem.recordCount(), 2);
        itemsClipped = clippedColumns(detail->cxGrid1);
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(itemsClipped, QStringList{});
}

void TestRequisitionWindows::lookupColumnsAndTheRemarksFit()
{
    openList();
    QStringList lookupClipped{"not shown"};
    QStringList movementTypes;
    bool remarksAsWideAsTheHeader = false;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // The left edge is compared with the movement type field and the right edge with the text
        // beside it. These positions are relative to each widget's parent.
        remarksAsWideAsTheHeader = detail->DBEdit4->geometry().left() == detail->DBEdit3->geometry().left()
            && detail->DBEdit4->geometry().right() == detail->DBText3->geometry().right();
        ModalWatcher lookup([&](QWidget *) {
            lookupClipped = clippedColumns(F_PesquisaGlobal5->DBGrid1);
            // The names are collected to show that the lookup had rows when it was measured. The
            // long one looked for later has to be among them, or the widths would say little.
            for (int row = 0; row < F_PesquisaGlobal5->DBGrid1->model()->rowCount(); ++row)
                movementTypes.append(F_PesquisaGlobal5->DBGrid1->model()->displayText(row, 0));
            F_PesquisaGlobal5->reject();
        });
        QTest::keyClick(detail->DBEdit3, Qt::Key_F3);
        detail->MainTable->cancel();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QVERIFY(movementTypes.contains("SOBRA DE PRODUCAO COM APROVACAO"));
    QCOMPARE(lookupClipped, QStringList{});
    QVERIFY(remarksAsWideAsTheHeader);
}

void TestRequisitionWindows::gridsWearTheDefaultStyle()
{
    openList();
    QVERIFY(m_list->MainTable.recordCount() >= 2);
    // Moving to the first record makes row 0 the current one, so the two rows show the two
    // colours: row 1 the background of every second row and row 0 that of the current record.
    m_list->MainTable.first();
    QCOMPARE(rowBackground(m_list->cxGrid1, 1), QColor(0xF1, 0xF0, 0xED));
    QCOMPARE(rowBackground(m_list->cxGrid1, 0), QColor(0x0A, 0x24, 0x6A));
    select(1002);
    QColor itemEvenRow;
    QString itemFont;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        // Requisition 1002 has two items, so row 1 exists and is the second line of the item grid.
        itemEvenRow = rowBackground(detail->cxGrid1, 1);
        itemFont = detail->cxGrid1->view()->font().family();
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(itemEvenRow, QColor(0xF1, 0xF0, 0xED));
    QCOMPARE(itemFont, QString("Verdana"));
}

void TestRequisitionWindows::headerChangedByAnotherTerminalIsNotOverwritten_data()
{
    QTest::addColumn<QString>("otherTerminal");
    // If the other terminal changed the row, its remark and the old document number stay. If it
    // deleted the row, it must not come back. The message to the user is the same in both cases.
    QTest::addColumn<QStringList>("storedAfter");
    QTest::newRow("changed there") << "update kelta_ven.requisicao_produto set observacao = 'MUDADA NO OUTRO' "
                                      "where id_requisicao_produto = 1006"
                                   << QStringList{"10298\tMUDADA NO OUTRO"};
    QTest::newRow("deleted there") << "delete from kelta_ven.requisicao_produto where id_requisicao_produto = 1006"
                                   << QStringList{};
}

void TestRequisitionWindows::headerChangedByAnotherTerminalIsNotOverwritten()
{
    QFETCH(QString, otherTerminal);
    QFETCH(QStringList, storedAfter);
    openList();
    // Without items the document may be changed.
    m_fixture->exec("delete from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1006");
    m_fixture->exec(
        "update kelta_ven.requisicao_produto set codigo_tipo_movimentacao = 501 where id_requisicao_produto = 1006");
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    select(1006);
    // This is a second connection to the same database, so its writes reach the table without the
    // window's knowledge.
    const auto other = m_fixture->anotherTerminal();
    bool stillOpen = false;
    QString documentOnScreen;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        typeInto(detail->DBEdit2, "777");
        // The order matters: the window has read the header and holds a typed change before the
        // other terminal writes. Saving must then notice that the stored row is no longer the one
        // it read.
        other->exec(otherTerminal);
        QTest::mouseClick(detail->B_Grava, Qt::LeftButton);
        // The window has to stay open with the typed 777 still in it, so the clerk loses nothing.
        // The prepared No then drops the change on closing.
        stillOpen = detail->isVisible();
        documentOnScreen = detail->DBEdit2->text();
        m_fixture->messageBoxes().answerNext(QMessageBox::No);
        detail->close();
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QCOMPARE(m_fixture->errorWindow().errors(), QStringList{StoredRowCheck::changedByAnotherUser()});
    QVERIFY(stillOpen);
    QCOMPARE(documentOnScreen, QString("777"));
    QCOMPARE(m_fixture->rows("select documento, observacao from kelta_ven.requisicao_produto "
                             "where id_requisicao_produto = 1006"),
             storedAfter);
}

void TestRequisitionWindows::failedNovoLeavesNoRow()
{
    if (TestDatabase::onServer())
        QSKIP("the embedded engine's file lock and busy handler; server sessions wait on row locks instead");
    openList();
    const QStringList before = listed();
    const QVariant headers = m_fixture->value("select count(*) from kelta_ven.requisicao_produto");
    // Another terminal writes to the sequence's file and keeps its lock past the wait.
    const auto other = m_fixture->anotherTerminal();
    // The update sets the value to itself, which changes no data but takes the engine's write lock
    // on the file. Until the rollback, asking for a new number from the sequence meets that lock.
    other->db().startTransaction();
    other->exec(
        "update kelta_ven.sequence_state set last_value = last_value where sequence_name = 'sq_requisicao_produto'");
    // Answering false gives up at the first locked attempt, so the test does not sit out the real
    // timeout. The handler can be neither copied nor moved, so it is built in place; the optional
    // lets the test end it halfway.
    std::optional<BusyHandler> waitRunsOut(std::in_place, m_fixture->connectionName(), [] { return false; });
    bool detailOpened = false;
    {
        // The watcher lives in its own block. It would close any detail window that opened by
        // mistake, and it has to be gone before saveNewHeader() opens one on purpose.
        ModalWatcher unexpected([&](QWidget *window) {
            detailOpened = true;
            m_fixture->messageBoxes().answerNext(QMessageBox::No);
            window->close();
        });
        QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    }
    QVERIFY(!detailOpened);
    QCOMPARE(m_fixture->errorWindow().errors(), QStringList{"database is locked"});
    QVERIFY2(m_fixture->messageBoxes().messages().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    QCOMPARE(listed(), before);
    // The list's record must be back in Browse; a half-begun insert left behind would stand in the
    // way of the next Novo.
    QCOMPARE(m_list->MainTable.state(), EditableRecord::State::Browse);

    // Once the other terminal is done, Novo works again.
    other->db().rollback();
    // Ending the handler puts the normal timeout back before Novo is tried again.
    waitRunsOut.reset();
    const double created = saveNewHeader();
    // The count is still 1, the refusal from before, so the second attempt added no error.
    QCOMPARE(m_fixture->errorWindow().errors().size(), 1);
    QVERIFY2(m_fixture->messageBoxes().messages().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    QCOMPARE(m_fixture->value("select count(*) from kelta_ven.requisicao_produto").toInt(), headers.toInt() + 1);
    QCOMPARE(column("count(*)", created).toInt(), 1);
    // The new number can simply be appended to the sorted list, because it is expected to come
    // after the numbers already there.
    QCOMPARE(listed(), QStringList(before) << QString::number(created));
}

void TestRequisitionWindows::novoWaitingForAnotherTerminalShowsTheWaitCursor()
{
    if (TestDatabase::onServer())
        QSKIP("the embedded engine's file lock and busy handler; server sessions wait on row locks instead");
    openList();
    const auto other = m_fixture->anotherTerminal();
    other->db().startTransaction();
    other->exec(
        "update kelta_ven.sequence_state set last_value = last_value where sequence_name = 'sq_requisicao_produto'");
    // While Novo waits for the lock, the other terminal ends its write.
    QList<std::optional<Qt::CursorShape>> cursorsWhileWaiting;
    // The handler runs in the middle of the waiting statement. It notes the cursor, ends the other
    // terminal's transaction and asks for another try, which then gets the lock. One call is
    // therefore enough, and the list must hold exactly one wait cursor.
    BusyHandler waiting(m_fixture->connectionName(), [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        cursorsWhileWaiting.append(cursor ? std::optional(cursor->shape()) : std::nullopt);
        other->db().rollback();
        return true;
    });
    double created = 0;
    whenModal([&](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        created = detail->MainTable->field("ID_REQUISICAO_PRODUTO").asFloat();
        m_fixture->messageBoxes().answerNext(QMessageBox::No);
        detail->close();
    });
    QTest::mouseClick(m_list->B_Novo, Qt::LeftButton);
    QCOMPARE(cursorsWhileWaiting, QList<std::optional<Qt::CursorShape>>{Qt::WaitCursor});
    QVERIFY(created > 0);
    // The wait cursor has to be taken off again; a null pointer means that no override is left.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

void TestRequisitionWindows::saveWaitsForAnotherTerminalsWrite()
{
    if (TestDatabase::onServer())
        QSKIP("the embedded engine's file lock and busy handler; server sessions wait on row locks instead");
    openList();
    // Without items the document may be changed.
    m_fixture->exec("delete from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1006");
    QTest::mouseClick(m_list->B_Localiza, Qt::LeftButton);
    select(1006);
    const auto other = m_fixture->anotherTerminal();
    other->db().startTransaction();
    // The other terminal touches requisition 1008 and the window saves 1006. They still collide,
    // because the embedded engine locks the whole file and not single rows.
    other->exec("update kelta_ven.requisicao_produto set observacao = observacao where id_requisicao_produto = 1008");
    // While the save waits for the lock, the other terminal ends its write.
    int waits = 0;
    // The commit releases the lock from inside the wait, and returning true makes the save try
    // again and succeed without the user noticing.
    BusyHandler waiting(m_fixture->connectionName(), [&] {
        ++waits;
        other->db().commit();
        return true;
    });
    whenModal([](QWidget *window) {
        auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
        typeInto(detail->DBEdit2, "777");
        QTest::keyClick(detail->DBEdit2, Qt::Key_S, Qt::ControlModifier);
        // Only a failed save leaves the window open. Dropping the record and closing lets the test
        // reach its checks instead of hanging on the window.
        if (detail->isVisible()) {
            detail->MainTable->cancel();
            detail->close();
        }
    });
    QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    QVERIFY2(m_fixture->messageBoxes().texts().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    // At least one wait proves that the save really met the lock; without it the test would pass
    // on an ordinary save.
    QVERIFY(waits > 0);
    QCOMPARE(column("documento", 1006).toString(), QString("777"));
}

// The macro supplies a main function that creates the application and runs the test class. The
// class is declared in a source file, so the code generated for its slots has to be included at
// the end of that same file.
QTEST_MAIN(TestRequisitionWindows)
#include "tst_requisitionwindows.moc"
