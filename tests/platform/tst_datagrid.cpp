// The grid over a dataset and the data-aware controls, driven as a user drives them.

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCellDelegate.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageRecorder.h"

#include "TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlDriver>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <sqlite3.h>

#include <optional>

// Drives the dataset model, the grid and the data-aware controls against a small real table, and
// compares what they show with what the dataset holds. Around each test, and around each data row
// of a test, init builds a table of three rows, an open dataset and an unshown window, and cleanup
// takes them down again. Controls are made as children of that window, so they go before the
// dataset they are bound to. Tests that need focus, painting or real sizes call showWindow first,
// and a control is left by giving the focus to a second field. The measuring and drawing tests use
// a plain item model instead, with Qt's own view or delegate as the reference.
class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modelPassesQtChecks();
    void cellsShowFormattedValues();
    void cellsFollowTheFieldsOfANewStatement();
    void checkBoxColumnPostsAtOnce();
    void rowColours();
    void footerCountsRows();
    void gridAndDatasetFollowEachOther();
    void largeDatasetReachesTheGridInBatches();
    void gridFetchesUpToTheCurrentRecord_data();
    void gridFetchesUpToTheCurrentRecord();
    void reopeningStartsWithOneBatchAgain();
    void nextColumnWraps();
    void readOnlyGridRefusesChecks();
    void columnsFitTitlesAndValues_data();
    void columnsFitTitlesAndValues();
    void lastColumnFillsTheGrid();
    void columnsFitTheWindowByCuttingValues();
    void valuesMeasureAsQtMeasuresThem_data();
    void valuesMeasureAsQtMeasuresThem();
    void aNewFontIsMeasuredAnew();
    void rowsOffScreenAreMeasuredOnceTheRowsOnScreenArePainted();
    void cellsLookAsQtDrawsThem_data();
    void cellsLookAsQtDrawsThem();
    void defaultStyle();

    void editWritesItsTextOnLeaving();
    void upperCaseAndDigitsOnly();
    void refusedExitKeepsTheFocus();
    void invalidDateIsRefused();
    void dateKeepsItsTimeOfDay_data();
    void dateKeepsItsTimeOfDay();
    void textTypedBackAfterTheProgramWroteTheFieldReachesIt_data();
    void textTypedBackAfterTheProgramWroteTheFieldReachesIt();
    void plainFieldTypedBackAfterTheProgramSetItRunsItsExit();
    void plainFieldDestroyedWithTheFocusRunsNoExit();
    void checkBoxAndRadioGroup();
    void textStopsAtTheColumnLength_data();
    void textStopsAtTheColumnLength();
    void statementsShowTheWaitCursor();

private:
    // Gives the window a second field to move the focus to, since what a control does on leaving
    // runs only when another one takes the focus.
    QLineEdit *focusTrap();
    void showWindow();
    // Reopens the dataset on `count` rows (ids 1..count).
    void openManyRows(int count);
    // Declared in order of dependence: the dataset works on the database's connection and the
    // window's controls on the dataset. Members are destroyed in reverse order, so this order must
    // stay.
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
    std::unique_ptr<QWidget> m_window;
};

// Many tests lean on the exact values put in here: row numbers count from 0, so id 1 is row 0, and
// 'CAIXA B' in row 1 is the one with SEL '1' and SITUACAO 'F'.
void TestDataGrid::init()
{
    m_database = std::make_unique<TestDatabase>();
    // The 120 characters of NOME are the limit that textStopsAtTheColumnLength types against and
    // that the widest value in columnsFitTitlesAndValues fills.
    m_database->createTable("create table main.caixa (id NUMBER, nome VARCHAR2(120), peso NUMBER, sel VARCHAR2(1), "
                            "situacao VARCHAR2(1), data DATE)");
    // The weights cover a fraction, a whole number and a negative one, and only the first row has
    // a date.
    m_database->exec("insert into main.caixa values (1, 'CAIXA A', 1234.5, '0', 'A', :d), (2, 'CAIXA B', 2, '1', 'F', "
                     "null), (3, 'CAIXA C', -3, '0', 'A', null)",
                     {{"d", QDate(2026, 12, 1)}});
    m_dataset = std::make_unique<Dataset>(m_database->db());
    m_dataset->setSql("select id, nome, peso, sel, situacao, data from caixa order by id");
    m_dataset->open();
    m_window = std::make_unique<QWidget>();
    // A layout made with a widget as its parent installs itself there, so the tests can reach it
    // through m_window->layout().
    new QVBoxLayout(m_window.get());
}

void TestDataGrid::cleanup()
{
    // The window goes first because the controls in it are bound to the dataset, and the dataset
    // goes before the database whose connection it uses.
    m_window.reset();
    m_dataset.reset();
    m_database.reset();
}

QLineEdit *TestDataGrid::focusTrap()
{
    // The window owns the field, so callers must not delete it.
    auto *other = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(other);
    return other;
}

void TestDataGrid::showWindow()
{
    m_window->show();
    // Focus events reach a widget only in the active window, so the tests that call setFocus
    // depend on this wait.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDataGrid::modelPassesQtChecks()
{
    DatasetModel model(*m_dataset, {{"ID", "Id"}, {"NOME", "Nome"}, {"SEL", "Sel", 40, {}, true}});
    // The tester listens to the model's signals and checks its indexes, counts and parents at
    // every change. Each dataset call below is there to set off such a change, and a broken rule
    // is reported as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_dataset->append();
    m_dataset->setValue("ID", 4);
    m_dataset->post();
    // Removing the first row, not the last, shifts the position of all the rows after it.
    m_dataset->first();
    m_dataset->remove();
    m_dataset->open();
    QCOMPARE(model.rowCount(), 3);
}

void TestDataGrid::cellsShowFormattedValues()
{
    // The part of the format after the semicolon is for negative values: 1234.5 gives 1.234,50 and
    // -3 gives (3,00). Comma and point in the pattern are placeholders, as the text comes out with
    // a point for thousands and a comma for decimals.
    DatasetModel model(*m_dataset, {{"PESO", "Peso", 80, "#,0.00;(#,0.00)"}, {"DATA", "Data"}, {"NOME", "Nome"}});
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("1.234,50"));
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString("(3,00)"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("01/12/2026"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Nome"));
    // The role yields a set of flags, so the test looks for the right-aligned bit and leaves the
    // vertical alignment open.
    QVERIFY(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
}

// A column finds its field by name each time the rows are read: a statement with its columns
// in another order, or without the column's field, shows what it holds.
void TestDataGrid::cellsFollowTheFieldsOfANewStatement()
{
    DatasetModel model(*m_dataset, {{"NOME", "Nome"}, {"SITUACAO", "Situação"}});
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("CAIXA A"));
    m_dataset->close();
    // NOME moves from second to third place and SITUACAO from fifth to first, so a position kept
    // from the first statement would now read another field.
    m_dataset->setSql("select situacao, id, nome from caixa order by id");
    m_dataset->open();
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("CAIXA A"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString("F"));
    m_dataset->close();
    m_dataset->setSql("select id, nome from caixa order by id");
    m_dataset->open();
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString("CAIXA B"));
    // A column whose field is not in the statement stays in the grid and shows empty cells.
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
}

void TestDataGrid::checkBoxColumnPostsAtOnce()
{
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"NOME", "Nome"}, {"SEL", "Sel", 40, {}, true}});
    DatasetModel *model = grid.model();
    QCOMPARE(model->data(model->index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The box ticked is in row 2 while the dataset still stands on row 0, so the model has to move
    // the dataset there, edit and post in this one call. The checks below confirm each part:
    // Browse state, record 2, value 1 and a row marked as modified.
    QVERIFY(model->setData(model->index(2, 1), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m_dataset->state(), EditableRecord::State::Browse);
    QCOMPARE(m_dataset->recNo(), 2);
    QCOMPARE(m_dataset->field("SEL").asString(), QString("1"));
    QCOMPARE(m_dataset->statusAt(2), Dataset::RowStatus::Modified);
}

void TestDataGrid::rowColours()
{
    DatasetModel model(*m_dataset, {{"NOME", "Nome"}});
    // The callback gets a row number, not the current record, so it must read through valueAt.
    // Returning an invalid QColor means the row has no colour of its own.
    model.rowTextColor = [this](int row) {
        return m_dataset->valueAt(row, m_dataset->fieldIndex("SITUACAO")).toString() == "F" ? QColor(Qt::darkGreen)
                                                                                            : QColor();
    };
    QCOMPARE(model.data(model.index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    // For such a row the model returns an invalid variant, which lets the view fall back to its
    // normal text colour.
    QVERIFY(!model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
}

void TestDataGrid::footerCountsRows()
{
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"ID", "Empresa"}, {"NOME", "Nome"}});
    // The text before the comma is put in front of the count and the rest is the number format, so
    // 3 rows give Total:3 and 1000 give Total:1.000.
    grid.setFooterCount("ID", "Total:,0");
    QCOMPARE(grid.footerText(), QString("Total:3"));
    m_dataset->first();
    m_dataset->remove();
    // No call to the grid comes between the removal and this check: the footer has to follow the
    // dataset by itself.
    QCOMPARE(grid.footerText(), QString("Total:2"));
}

void TestDataGrid::gridAndDatasetFollowEachOther()
{
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"ID", "Id"}, {"NOME", "Nome"}});
    // First the dataset moves and the grid's current row must follow. Then the grid's current cell
    // is set and the dataset must follow.
    m_dataset->last();
    QCOMPARE(grid.view()->currentIndex().row(), 2);
    grid.view()->setCurrentIndex(grid.model()->index(1, 0));
    QCOMPARE(m_dataset->field("NOME").asString(), QString("CAIXA B"));
}

void TestDataGrid::openManyRows(int count)
{
    // The numbering starts at 4 because init has already inserted ids 1 to 3, so a count of 1000
    // adds 997 rows. The count must be at least 4, as the recursion yields its first row whatever
    // the limit is. Row r of the result holds id r + 1, and from row 3 on its name is CAIXA
    // followed by that id.
    m_database->exec("insert into main.caixa (id, nome, peso, sel, situacao) "
                     "with recursive n(i) as (select 4 union all select i + 1 from n where i < :count) "
                     "select i, 'CAIXA ' || i, i, '0', 'A' from n",
                     {{"count", count}});
    m_dataset->open();
}

void TestDataGrid::largeDatasetReachesTheGridInBatches()
{
    openManyRows(1000);
    DataGrid grid(m_window.get());
    m_window->layout()->addWidget(&grid);
    grid.setDataset(*m_dataset, {{"ID", "Id"}, {"NOME", "Nome"}});
    grid.setFooterCount("ID", "Total:,0");
    // The window is shown before the scroll bar is used, so that the view has its real size and
    // the bar a range to move in.
    showWindow();
    DatasetModel *model = grid.model();
    // The model reports only the rows handed to the view so far, while the footer and recordCount
    // count all 1000 rows of the dataset.
    QCOMPARE(model->rowCount(), DatasetModel::fetchBatch);
    QCOMPARE(grid.footerText(), QString("Total:1.000"));
    // Dragging the scroll bar to the end brings the next batch.
    QScrollBar *scrollBar = grid.view()->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    QCOMPARE(model->rowCount(), 2 * DatasetModel::fetchBatch);
    // The last row of the second batch has index 2 * fetchBatch - 1, and since ids start at 1, its
    // name ends in 2 * fetchBatch.
    QCOMPARE(model->data(model->index(2 * DatasetModel::fetchBatch - 1, 1)).toString(),
             QString("CAIXA %1").arg(2 * DatasetModel::fetchBatch));
    QCOMPARE(m_dataset->recordCount(), 1000);
    QCOMPARE(grid.footerText(), QString("Total:1.000"));
}

void TestDataGrid::gridFetchesUpToTheCurrentRecord_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("row");
    // Rows count from 0: the last of 1000 is 999, id 700 is row 699, the bookmark is taken on row
    // 899, and an appended record stands after the last one, at 1000.
    QTest::newRow("last") << "last" << 999;
    QTest::newRow("locate") << "locate" << 699;
    QTest::newRow("bookmark") << "bookmark" << 899;
    QTest::newRow("append") << "append" << 1000;
}

void TestDataGrid::gridFetchesUpToTheCurrentRecord()
{
    QFETCH(QString, move);
    QFETCH(int, row);
    openManyRows(1000);
    // The bookmark is taken and the dataset put back on its first row before the grid exists.
    // Otherwise the grid would start at row 899 and already hold more than one batch.
    m_dataset->moveTo(899);
    const Dataset::Bookmark bookmark = m_dataset->bookmark();
    m_dataset->first();
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"ID", "Id"}, {"NOME", "Nome"}});
    QCOMPARE(grid.model()->rowCount(), DatasetModel::fetchBatch);
    if (move == "last")
        m_dataset->last();
    else if (move == "locate")
        QVERIFY(m_dataset->locate("ID", 700));
    else if (move == "bookmark")
        QVERIFY(m_dataset->gotoBookmark(bookmark));
    else
        m_dataset->append();
    QCOMPARE(m_dataset->recNo(), row);
    // The view can only make a row current that its model has, so the model must have fetched past
    // the record before the grid can follow.
    QVERIFY(grid.model()->rowCount() > row);
    QCOMPARE(grid.view()->currentIndex().row(), row);
}

void TestDataGrid::reopeningStartsWithOneBatchAgain()
{
    openManyRows(1000);
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"ID", "Id"}, {"NOME", "Nome"}});
    // Moving to row 600 makes the grid fetch well past its first batch, which gives the two cases
    // below something to keep or to drop.
    m_dataset->moveTo(600);
    // A change of the rows shown keeps the rows the grid had and its place.
    m_dataset->remove();
    // The row after the removed one takes its place, so the position stays 600.
    QCOMPARE(m_dataset->recNo(), 600);
    QVERIFY(grid.model()->rowCount() > 600);
    QCOMPARE(grid.view()->currentIndex().row(), 600);
    // Opening again is a fresh start, unlike the removal: one batch, and the first row is current.
    m_dataset->open();
    QCOMPARE(grid.model()->rowCount(), DatasetModel::fetchBatch);
    QCOMPARE(grid.view()->currentIndex().row(), 0);
}

void TestDataGrid::nextColumnWraps()
{
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"ID", "Id"}, {"NOME", "Nome"}, {"PESO", "Peso"}});
    // Starts in the middle column, so the first step goes from 1 to 2 and the second wraps from 2
    // to 0.
    grid.view()->setCurrentIndex(grid.model()->index(0, 1));
    grid.selectNextColumn();
    QCOMPARE(grid.currentColumn(), 2);
    grid.selectNextColumn();
    QCOMPARE(grid.currentColumn(), 0);
}

void TestDataGrid::readOnlyGridRefusesChecks()
{
    DataGrid grid(m_window.get());
    grid.setDataset(*m_dataset, {{"SEL", "Sel", 40, {}, true}});
    grid.setReadOnly(true);
    // Both ways are checked, because the flag only tells the view not to offer the box, while
    // setData can be called directly and has to refuse as well.
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsUserCheckable));
    QVERIFY(!grid.model()->setData(grid.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m_dataset->field("SEL").asString(), QString("0"));
}

void TestDataGrid::columnsFitTitlesAndValues_data()
{
    QTest::addColumn<QString>("caption");
    // A declared width of 0 leaves the width to the title and the values. Any other is a lower
    // limit, so 260 holds when both of them need less.
    QTest::addColumn<int>("declared");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("widthOf"); // title, values, declared or the maximum
    QTest::newRow("title wider than the values") << "Nome da caixa produzida" << 0 << "CX"
                                                 << "title";
    QTest::newRow("values wider than the title") << "Nome" << 0 << "SOBRA DE PRODUCAO COM APROVACAO"
                                                 << "values";
    QTest::newRow("declared width is the least") << "Nome" << 260 << "CX"
                                                 << "declared";
    // 120 of the widest letter fill the database column to its length and need more than
    // DataGrid::maxFittedWidth.
    QTest::newRow("long values stop at the maximum") << "Nome" << 0 << QString(120, 'W') << "maximum";
}

void TestDataGrid::columnsFitTitlesAndValues()
{
    QFETCH(QString, caption);
    QFETCH(int, declared);
    QFETCH(QString, name);
    QFETCH(QString, widthOf);
    m_database->exec("update caixa set nome = :nome where id = 1", {{"nome", name}});
    auto *grid = new DataGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    // The column under test comes first because the last column is stretched to fill the grid, and
    // its width would say nothing about fitting.
    grid->setDataset(*m_dataset, {{"NOME", caption, declared}, {"ID", "Id"}});
    showWindow();
    // The dataset was opened before the update above, so it must be opened again to bring the new
    // name in. That also makes the columns fit with the window already on screen.
    m_dataset->open();
    QTableView *view = grid->view();
    // Each expected width comes from the part of the view that sets it, not from a number, so the
    // test holds for whatever font the machine has.
    const int expected = widthOf == "title" ? view->horizontalHeader()->sectionSizeHint(0)
        : widthOf == "values"               ? static_cast<QAbstractItemView *>(view)->sizeHintForColumn(0)
        : widthOf == "declared"             ? declared
                                            : DataGrid::maxFittedWidth;
    QCOMPARE(view->columnWidth(0), expected);
    QVERIFY(!view->wordWrap());
}

namespace {

// How wide Qt's own table view finds the first column, laying out every cell.
int qtMeasure(QAbstractItemModel &model, const QFont &font)
{
    QTableView reference;
    reference.setModel(&model);
    // The reference view has a font of its own, so the font of the view being compared has to be
    // passed on or the widths would differ for no good reason.
    reference.setFont(font);
    // QTableView makes this method protected while its base class has it public. The call is
    // virtual, so it still runs the table's own measuring.
    return static_cast<QAbstractItemView &>(reference).sizeHintForColumn(0);
}

} // namespace

void TestDataGrid::valuesMeasureAsQtMeasuresThem_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("checkable");
    // Twelve narrow letters against four wide ones: choosing the widest text by its number of
    // characters would choose wrongly in a proportional font.
    QTest::newRow("the longest text is not the widest") << QStringList{"iiiiiiiiiiii", "WWWW", "lll"} << false;
    QTest::newRow("numbers of as many digits") << QStringList{"1.111,11", "8.888,88", "4.040,04", "99,5"} << false;
    QTest::newRow("accents and symbols") << QStringList{"AÇÚCAR REFINADO", "MAÇÃ", "Ø 12 mm – ½"} << false;
    QTest::newRow("no values") << QStringList{"", "", ""} << false;
    // With no text at all the width comes from the box, which a measure of the text alone would
    // miss.
    QTest::newRow("check boxes") << QStringList{"", "", ""} << true;
}

// The grid's view measures a text's advance, or lays the texts on screen out for the paint,
// and asks the delegate only about the widest: the width must still be the one Qt's own
// measuring of every cell gives.
void TestDataGrid::valuesMeasureAsQtMeasuresThem()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, checkable);
    QStandardItemModel model;
    for (const QString &text : texts) {
        auto *item = new QStandardItem(text);
        item->setCheckable(checkable);
        model.appendRow(item);
    }
    GridView view;
    view.setModel(&model);
    // At this size all three rows are on screen, so measuring the whole column and measuring only
    // the visible rows must give the same width.
    view.resize(400, 400);
    QVERIFY(!view.hasRowsOffScreen());
    QCOMPARE(view.sizeHintForColumn(0), qtMeasure(model, view.font()));
    QCOMPARE(view.sizeHintForColumnOnScreen(0), qtMeasure(model, view.font()));
}

// In a fixed-width font the long narrow text is the widest, in a proportional one the short
// wide text: what was measured in one font must not pick the text to measure in the other.
void TestDataGrid::aNewFontIsMeasuredAnew()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("iiiiiiiiiiii")));
    model.appendRow(new QStandardItem(QStringLiteral("WWWW")));
    GridView view;
    view.setModel(&model);
    // Tells whether a font suits the test. Both fonts are checked before use, because if they
    // ranked the two texts alike, a measure kept from the first font would go unnoticed.
    const auto narrowIsWider = [](const QFont &font) {
        return QFontMetrics(font).horizontalAdvance(QStringLiteral("iiiiiiiiiiii"))
            > QFontMetrics(font).horizontalAdvance(QStringLiteral("WWWW"));
    };
    QVERIFY(!narrowIsWider(view.font()));
    // This first measuring is needed: it leaves the view with results for the old font, which the
    // change of font must then drop.
    QCOMPARE(view.sizeHintForColumn(0), qtMeasure(model, view.font()));
    QFont fixed(QStringLiteral("monospace"));
    // The hint makes Qt look for a fixed-width font even where no family has this name. In such a
    // font twelve letters are three times as wide as four.
    fixed.setStyleHint(QFont::Monospace);
    QVERIFY(narrowIsWider(fixed));
    view.setFont(fixed);
    QCOMPARE(view.sizeHintForColumn(0), qtMeasure(model, fixed));
}

// The user waits for the rows on screen: the columns fit those first, and the rows around them
// once the grid has painted.
void TestDataGrid::rowsOffScreenAreMeasuredOnceTheRowsOnScreenArePainted()
{
    openManyRows(200);
    // The one wide name is in the very last row, index 199, far below the visible part. The names
    // on screen are short, like CAIXA 12.
    m_database->exec("update caixa set nome = 'CAIXA DE PAPELAO ONDULADO' where id = 200");
    auto *grid = new DataGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    grid->setDataset(*m_dataset, {{"NOME", "Nome"}, {"ID", "Id"}});
    showWindow();
    // Reads the changed name in and starts the fitting again with the window already visible.
    m_dataset->open();
    QTableView *view = grid->view();
    QVERIFY(view->rowAt(view->viewport()->height()) < 199);
    // Checked before control returns to the event loop, so only the rows on screen can have
    // counted so far, while neededWidth already takes in the long name.
    QVERIFY(view->columnWidth(0) < grid->neededWidth(0));
    // Keeps processing events until the column has grown, as the remaining rows are measured only
    // after a paint.
    QTRY_COMPARE(view->columnWidth(0), grid->neededWidth(0));
}

void TestDataGrid::lastColumnFillsTheGrid()
{
    auto *grid = new DataGrid(m_window.get());
    // The grid stays out of the layout here, so its size is the one the test sets.
    grid->setGeometry(0, 0, 500, 300);
    grid->setDataset(*m_dataset, {{"ID", "Id", 0}, {"NOME", "Nome", 0}});
    showWindow();
    QTableView *view = grid->view();
    // The width the content needs. At 500 pixels the last column gets more than that, and the two
    // columns together take up exactly the viewport.
    const int fitted = grid->neededWidth(1);
    QVERIFY(view->columnWidth(1) > fitted);
    QCOMPARE(view->columnWidth(0) + view->columnWidth(1), view->viewport()->width());
    // With 60 pixels there is nothing left over to fill, so the last column falls back to the
    // width it needs and is not squeezed below it.
    grid->resize(60, 300);
    QCOMPARE(view->columnWidth(1), fitted);
}

void TestDataGrid::columnsFitTheWindowByCuttingValues()
{
    m_database->exec("update caixa set nome = 'CAIXA DE PAPELAO ONDULADO PARA CORTES' where id = 1");
    m_dataset->open();
    auto *grid = new DataGrid(m_window.get());
    grid->setGeometry(0, 0, 400, 300);
    // The first title is far wider than the ids 1 to 3 under it, so its column can give nothing
    // up. The long name makes the second column the one with values to cut.
    grid->setDataset(*m_dataset, {{"ID", "Identificação", 0}, {"NOME", "Nome", 0}, {"PESO", "Peso", 0}});
    grid->setColumnsFitWindow(true);
    showWindow();
    // Shrinking after the window is shown makes the grid fit its columns again on a resize, and
    // not only when it is first filled.
    grid->resize(200, 300);
    QTableView *view = grid->view();
    QHeaderView *header = view->horizontalHeader();
    // The columns together are exactly as wide as the viewport, with no part left to scroll to and
    // no gap.
    QCOMPARE(header->length(), view->viewport()->width());
    QCOMPARE(view->columnWidth(0), grid->neededWidth(0)); // the title, wider than the values, stays whole
    QVERIFY(view->columnWidth(1) < grid->neededWidth(1));
    // The title sets the lower limit: values may be cut, but a column never gets narrower than its
    // caption needs.
    QVERIFY(view->columnWidth(1) >= header->sectionSizeHint(1));
    QVERIFY(view->columnWidth(2) >= header->sectionSizeHint(2));
}

void TestDataGrid::cellsLookAsQtDrawsThem_data()
{
    QTest::addColumn<QString>("text");
    // The alignment travels as a plain int and is turned back into Qt::Alignment when the item is
    // made.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("checkable");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    QTest::newRow("text") << "CAIXA A" << left << false << QColor() << false;
    QTest::newRow("number on the right") << "1.234,50" << right << false << QColor() << false;
    QTest::newRow("centred") << "S" << int(Qt::AlignCenter) << false << QColor() << false;
    // Meant for a column of 120 pixels, which is too narrow for this text, so the place of the cut
    // and its dots are compared too.
    QTest::newRow("too long: elided") << "AÇÚCAR REFINADO DE PRIMEIRA QUALIDADE EM SACOS" << left << false << QColor()
                                      << false;
    QTest::newRow("selected") << "CAIXA B" << left << true << QColor() << false;
    QTest::newRow("row colour") << "CAIXA C" << left << false << QColor(Qt::red) << false;
    QTest::newRow("markup stays text") << "<b>A & B</b>" << left << false << QColor() << false;
    QTest::newRow("check box") << "" << left << false << QColor() << true;
}

// The grid draws its cells itself for speed: they must look exactly as Qt's delegate draws them.
void TestDataGrid::cellsLookAsQtDrawsThem()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, selected);
    QFETCH(QColor, colour);
    QFETCH(bool, checkable);
    QStandardItemModel model(1, 1);
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::Alignment(alignment));
    item->setCheckable(checkable);
    // Without a valid colour the item gets no foreground at all, so the delegate has to fall back
    // to the normal text colour.
    if (colour.isValid())
        item->setForeground(colour);
    model.setItem(0, 0, item);
    // Paints the same model in a new view, with the same size, font and style sheet for both
    // calls, so the delegate is the only difference between the two images.
    const auto draw = [&](QAbstractItemDelegate *delegate) {
        QTableView view;
        // A view does not take ownership of the delegate set on it. As its child, the delegate is
        // deleted together with the view at the end of the call.
        delegate->setParent(&view);
        view.setItemDelegate(delegate);
        view.setWordWrap(false); // as the grid has it
        view.setFont(GridStyle::Default().font());
        view.setStyleSheet(GridStyle::Default().styleSheet());
        view.setModel(&model);
        view.resize(260, 80);
        view.setColumnWidth(0, 120);
        if (selected)
            view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
        // grab renders the widget into an image without the window being shown.
        return view.grab().toImage();
    };
    const QImage ours = draw(new GridCellDelegate);
    // Images compare pixel by pixel, so a shift of one pixel or another shade fails the test.
    QCOMPARE(ours, draw(new QStyledItemDelegate));
}

void TestDataGrid::defaultStyle()
{
    auto *grid = new DataGrid(m_window.get());
    m_window->layout()->addWidget(grid);
    grid->setDataset(*m_dataset, {{"ID", "Id", 40}, {"NOME", "Nome", 0}});
    grid->setFooterCount("ID", ",0");
    grid->applyStyle(GridStyle::Default());
    m_window->resize(400, 300);
    showWindow();
    // Puts the selection on row 2, so the three rows show the three backgrounds: plain, alternate
    // and selected.
    m_dataset->moveTo(2);
    QTableView *view = grid->view();
    // A point of each row right of its text, and of the titles right of the centred caption.
    const QImage rows = view->viewport()->grab().toImage();
    // Takes the colour three pixels in from the right edge of NOME. That column is last and
    // stretched, and its names are short, so the point falls on background and not on a letter.
    const auto rowColour = [&](int row) {
        const QRect cell = view->visualRect(grid->model()->index(row, 1));
        return rows.pixelColor(cell.right() - 3, cell.center().y());
    };
    QCOMPARE(rowColour(0), QColor(Qt::white));
    QCOMPARE(rowColour(1), QColor(0xF1, 0xF0, 0xED));
    QCOMPARE(rowColour(2), QColor(0x0A, 0x24, 0x6A));
    QHeaderView *header = view->horizontalHeader();
    QCOMPARE(header->grab().toImage().pixelColor(header->sectionViewportPosition(1) + 3, header->height() / 2),
             QColor(0xDE, 0xDE, 0xBC));
    // The footer is found by its type, as the label inside the grid.
    auto *footer = grid->findChild<QLabel *>();
    QCOMPARE(footer->grab().toImage().pixelColor(footer->width() - 3, footer->height() / 2), QColor(0xD4, 0xD0, 0xC8));
    QCOMPARE(view->font().family(), QString("Verdana"));
    QCOMPARE(view->font().pointSize(), 8);
}

void TestDataGrid::editWritesItsTextOnLeaving()
{
    auto *edit = new DBEdit(m_window.get());
    m_window->layout()->addWidget(edit);
    QLineEdit *other = focusTrap();
    edit->setField(*m_dataset, "PESO");
    showWindow();
    // A fraction shows with the decimal comma, as it is typed.
    QCOMPARE(edit->text(), QString("1234,5"));
    int exits = 0;
    edit->onExit = [&] { ++exits; };
    edit->setFocus();
    // With all the text selected, the first key typed replaces the old value and does not add to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, "18,45");
    // Typing alone already puts the dataset into edit state, before the focus leaves the control.
    QCOMPARE(m_dataset->state(), EditableRecord::State::Edit);
    other->setFocus();
    // The text 18,45 is read with the decimal comma and stored as the number 18.45.
    QCOMPARE(m_dataset->field("PESO").asFloat(), 18.45);
    QCOMPARE(edit->text(), QString("18,45"));
    QCOMPARE(exits, 1);
    // Moving to another record must refresh the control: the second row's weight is 2 and shows
    // without decimals.
    m_dataset->next();
    QCOMPARE(edit->text(), QString("2"));
}

void TestDataGrid::upperCaseAndDigitsOnly()
{
    auto *name = new DBEdit(m_window.get());
    auto *code = new DBEdit(m_window.get());
    m_window->layout()->addWidget(name);
    m_window->layout()->addWidget(code);
    QLineEdit *other = focusTrap();
    name->setField(*m_dataset, "NOME");
    name->setUpperCase(true);
    code->setField(*m_dataset, "ID");
    code->setDigitsOnly(true);
    showWindow();
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, "caixa nova");
    // Giving the focus to the second control is also what makes the first one write its text.
    code->setFocus();
    code->clear();
    // The letter is dropped while typing, so 4a2 becomes 42.
    QTest::keyClicks(code, "4a2");
    other->setFocus();
    QCOMPARE(m_dataset->field("NOME").asString(), QString("CAIXA NOVA"));
    QCOMPARE(m_dataset->field("ID").asInteger(), 42);
}

void TestDataGrid::refusedExitKeepsTheFocus()
{
    MessageRecorder messages;
    auto *edit = new DBEdit(m_window.get());
    m_window->layout()->addWidget(edit);
    QLineEdit *other = focusTrap();
    edit->setField(*m_dataset, "NOME");
    // The handler reads the field, not the control, and so relies on the typed text having been
    // written before it runs.
    edit->onExit = [&] {
        if (m_dataset->field("NOME").asString() == "ERRADO") {
            MessageService::warning(".:: Advertência ::.", "Nome inválido!");
            // Ending the handler this way is what refuses the exit: the message by itself would
            // not bring the focus back.
            abortSilently();
        }
    };
    showWindow();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "ERRADO");
    other->setFocus();
    // The focus may come back only after pending events have run, so the test waits for it and
    // does not check at once.
    QTRY_VERIFY(edit->hasFocus());
    // Exactly one message: sending the focus back must not run the exit handler a second time.
    QCOMPARE(messages.texts(), QStringList{"Nome inválido!"});
    QCOMPARE(edit->text(), QString("ERRADO"));
}

void TestDataGrid::invalidDateIsRefused()
{
    MessageRecorder messages;
    auto *date = new DBDateEdit(m_window.get());
    m_window->layout()->addWidget(date);
    QLineEdit *other = focusTrap();
    date->setField(*m_dataset, "DATA");
    showWindow();
    QCOMPARE(date->text(), QString("01/12/2026"));
    date->setFocus();
    date->selectAll();
    // Only digits are typed, as the control supplies the slashes. 31 February does not exist, so
    // the field keeps 1 December.
    QTest::keyClicks(date, "31022026");
    other->setFocus();
    QCOMPARE(messages.texts(), QStringList{"'31/02/2026' não é uma data válida"});
    QCOMPARE(m_dataset->field("DATA").asDateTime().date(), QDate(2026, 12, 1));
    // After the refusal the control must still work: a valid date typed into it is stored as
    // usual.
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, "24122026");
    other->setFocus();
    QCOMPARE(m_dataset->field("DATA").asDateTime().date(), QDate(2026, 12, 24));
}

void TestDataGrid::dateKeepsItsTimeOfDay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime stored(QDate(2026, 12, 1), QTime(8, 30));
    // An empty text means nothing is typed and the focus just passes through.
    QTest::newRow("only passed through") << QString() << stored;
    QTest::newRow("the same day typed again") << "01122026" << stored;
    // A new day has no time of its own, so the stored 8:30 does not carry over and the field holds
    // midnight.
    QTest::newRow("another day") << "02122026" << QDateTime(QDate(2026, 12, 2), QTime(0, 0));
}

// A date with a time of day keeps it while the day shown stays the same: a clerk who only
// passes through the field changes nothing.
void TestDataGrid::dateKeepsItsTimeOfDay()
{
    QFETCH(QString, typed);
    QFETCH(QDateTime, expected);
    m_database->exec("update main.caixa set data = :d where id = 1",
                     {{"d", QDateTime(QDate(2026, 12, 1), QTime(8, 30))}});
    // The update went past the dataset, so it has to read the rows again to see the time of day.
    m_dataset->close();
    m_dataset->open();
    auto *date = new DBDateEdit(m_window.get());
    m_window->layout()->addWidget(date);
    QLineEdit *other = focusTrap();
    date->setField(*m_dataset, "DATA");
    showWindow();
    date->setFocus();
    if (!typed.isEmpty()) {
        date->selectAll();
        QTest::keyClicks(date, typed);
    }
    other->setFocus();
    // A save or a close stores the text of the field last in focus, as it stands.
    date->commitText();
    // The value has been through both ways of storing by now, leaving the control and commitText,
    // and neither may have touched the time when the day is the same.
    QCOMPARE(m_dataset->field("DATA").asDateTime(), expected);
}

void TestDataGrid::textTypedBackAfterTheProgramWroteTheFieldReachesIt_data()
{
    QTest::addColumn<bool>("date");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    // The control shows CAIXA A on entering, the program writes CAIXA NOVA, and the user types
    // CAIXA A again.
    QTest::newRow("text") << false << QVariant("CAIXA NOVA") << "CAIXA A" << QVariant("CAIXA A");
    QTest::newRow("date") << true << QVariant(QDateTime(QDate(2026, 12, 5), QTime(0, 0))) << "01122026"
                          << QVariant(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
}

// A lookup writes its choice into the field after the window has given the focus back to the
// control. Typing back the text the control showed on entering is a change of what it shows
// now, and must reach the field.
void TestDataGrid::textTypedBackAfterTheProgramWroteTheFieldReachesIt()
{
    QFETCH(bool, date);
    QFETCH(QVariant, written);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    const QString field = date ? "DATA" : "NOME";
    // setField belongs to each control's own class, so the controls are bound in the two branches
    // and used through their common base from there on.
    QLineEdit *control = nullptr;
    if (date) {
        auto *edit = new DBDateEdit(m_window.get());
        edit->setField(*m_dataset, field);
        control = edit;
    } else {
        auto *edit = new DBEdit(m_window.get());
        edit->setField(*m_dataset, field);
        control = edit;
    }
    m_window->layout()->addWidget(control);
    QLineEdit *other = focusTrap();
    showWindow();
    // The focus must come before the program's write, so that the control enters with the old text
    // and sees it change while it has the focus.
    control->setFocus();
    m_dataset->edit();
    m_dataset->setValue(field, written);
    QVERIFY(control->text() != QString(typed));
    control->selectAll();
    QTest::keyClicks(control, typed);
    other->setFocus();
    // A control that compared its text only with the one it had on entering would find no change
    // here and leave the program's value in the field.
    QCOMPARE(m_dataset->field(field).value(), expected);
}

// The same for a plain field: the list's warehouse, set by its lookup after the focus came
// back, then typed back to what it was, must run its exit handler (which names the warehouse).
void TestDataGrid::plainFieldTypedBackAfterTheProgramSetItRunsItsExit()
{
    auto *field = new QLineEdit("0", m_window.get());
    m_window->layout()->addWidget(field);
    QLineEdit *other = focusTrap();
    QStringList checked;
    new FieldExitWatcher(field, [&] { checked.append(field->text()); });
    showWindow();
    field->setFocus();
    // Stands for the lookup: the text changes by program while the field has the focus, from 0 to
    // 1.
    field->setText("1");
    field->selectAll();
    QTest::keyClicks(field, "0");
    other->setFocus();
    // The text equals the one on entering, yet the handler must run, and only once.
    QCOMPARE(checked, QStringList{"0"});
    // Passing through again without a change must not run it, so the list still has one entry.
    field->setFocus();
    other->setFocus();
    QCOMPARE(checked, QStringList{"0"});
}

// A changed field that goes (its window closing) loses the focus as it is destroyed: that is
// no leaving it for another control, and no exit runs on a field half gone.
void TestDataGrid::plainFieldDestroyedWithTheFocusRunsNoExit()
{
    auto *field = new QLineEdit("0", m_window.get());
    m_window->layout()->addWidget(field);
    int exits = 0;
    new FieldExitWatcher(field, [&] { ++exits; });
    showWindow();
    field->setFocus();
    // Makes the text differ from the one on entering. Without a change the handler would have no
    // reason to run, and the test would prove nothing.
    QTest::keyClicks(field, "1");
    // Deleting a child takes it out of its parent and the layout, so the window does not delete it
    // again in cleanup.
    delete field;
    QCOMPARE(exits, 0);
}

void TestDataGrid::checkBoxAndRadioGroup()
{
    auto *check = new DBCheckBox("Selecionado", m_window.get());
    auto *group = new DBRadioGroup("Situação", m_window.get());
    m_window->layout()->addWidget(check);
    m_window->layout()->addWidget(group);
    // The two texts are what the field holds for a ticked and an unticked box.
    check->setField(*m_dataset, "SEL", "1", "0");
    // Each pair is the caption shown and the value stored. itemIndex is the place in this list, so
    // A is 0 and F is 1.
    group->setField(*m_dataset, "SITUACAO", {{"Aberta", "A"}, {"Fechada", "F"}});
    showWindow();
    QVERIFY(!check->isChecked());
    QCOMPARE(group->itemIndex(), 0);
    QTest::mouseClick(check, Qt::LeftButton);
    group->findChildren<QRadioButton *>().at(1)->click();
    QCOMPARE(m_dataset->field("SEL").asString(), QString("1"));
    QCOMPARE(m_dataset->field("SITUACAO").asString(), QString("F"));
    m_dataset->next();
    QVERIFY(check->isChecked());
    QCOMPARE(group->itemIndex(), 1);
}

void TestDataGrid::textStopsAtTheColumnLength_data()
{
    QTest::addColumn<bool>("memo");
    QTest::newRow("edit") << false;
    QTest::newRow("memo") << true;
}

void TestDataGrid::textStopsAtTheColumnLength()
{
    QFETCH(bool, memo);
    // The cast gives both branches of the conditional one type, as pointers to two unrelated
    // controls have none in common.
    QWidget *control = memo ? static_cast<QWidget *>(new DBMemo(m_window.get())) : new DBEdit(m_window.get());
    m_window->layout()->addWidget(control);
    QLineEdit *other = focusTrap();
    if (memo)
        static_cast<DBMemo *>(control)->setField(*m_dataset, "NOME");
    else
        static_cast<DBEdit *>(control)->setField(*m_dataset, "NOME");
    showWindow();
    control->setFocus();
    // Puts the cursor behind the existing text, so the typed letters are added to it.
    QTest::keyClick(control, Qt::Key_End);
    // The name has 7 characters and the column takes 120, so 113 of the 130 typed letters fit and
    // the other 17 are dropped.
    QTest::keyClicks(control, QString(130, u'x'));
    other->setFocus();
    QCOMPARE(m_dataset->field("NOME").size(), 120);
    QCOMPARE(m_dataset->field("NOME").asString(), "CAIXA A" + QString(113, u'x'));
}

namespace {

// The cursor the user sees while the engine runs a statement.
std::optional<Qt::CursorShape> cursorDuringStatement;

// SQLite calls this from inside the running statement, the one moment at which the cursor can be
// observed. The value it returns does not matter.
void recordCursor(sqlite3_context *context, int, sqlite3_value **)
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    // An empty optional means no override cursor was set at that moment, which keeps that case
    // apart from any cursor shape.
    cursorDuringStatement = cursor ? std::optional(cursor->shape()) : std::nullopt;
    sqlite3_result_null(context);
}

} // namespace

void TestDataGrid::statementsShowTheWaitCursor()
{
    if (TestDatabase::onServer())
        QSKIP("only the embedded engine runs a function of the test's own in its process, while the statement runs");
    // The function must be registered on the very connection the query uses, as SQLite knows such
    // functions per connection.
    const QVariant handle = QSqlDatabase::database(m_database->connectionName()).driver()->handle();
    // The variant holds a sqlite3 pointer, and data() gives the address of that pointer, hence the
    // extra level of indirection.
    sqlite3 *engine = *static_cast<sqlite3 *const *>(handle.data());
    sqlite3_create_function_v2(engine, "record_cursor", 0, SQLITE_UTF8, nullptr, recordCursor, nullptr, nullptr,
                               nullptr);
    Query query(m_database->db());
    query.setSql("select record_cursor() from dual");
    query.open();
    QCOMPARE(cursorDuringStatement, std::optional(Qt::WaitCursor));
    // Once the statement is done the override must be gone, or the user would be left with the
    // wait cursor.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Makes the QApplication that widgets need and runs the private slots as tests. The moc file is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
