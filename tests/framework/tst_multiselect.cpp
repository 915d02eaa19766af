// The multi-select lookup: marks, the active filter and the request record.

#include "framework/C_PesquisaGlobal5Report.h"
#include "platform/ui/DataGrid.h"
#include "services/U_Datamodule_Library.h"

#include "TestDatabase.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the lookup dialog over a small table of colours and checks what Open gives back: the
// chosen values, an empty list, or no value after a cancel or an unfit statement. A test first
// fills parametrosPesquisa, then sets a ModalWatcher, and calls Open last: the window is modal, so
// the clicks must come from the watcher's function while Open is still running. What that function
// reads from the list is kept in locals and compared once Open has returned. The two statements
// differ in the marking column and the active flag, which only the first one selects.
const QString marked = "select 0 sel, codigo \"Código\", descricao \"Descrição\", ativo from cor order by codigo";
const QString single = "select codigo \"Código\", descricao \"Descrição\" from cor where codigo < 4 order by codigo";

// Reads the rows from the dataset in list order, so both the filter and the sorting show in the
// result.
QStringList shownNames(TF_PesquisaGlobal5Report *dialog)
{
    QStringList names;
    const int column = dialog->lookupRows.fieldIndex("Descrição");
    for (int row = 0; row < dialog->lookupRows.recordCount(); ++row)
        names.append(dialog->lookupRows.valueAt(row, column).toString());
    return names;
}

// Clicks the title of a grid column, as a user sorts by it.
void clickTitle(DataGrid *grid, const QString &caption)
{
    QHeaderView *header = grid->view()->horizontalHeader();
    for (int section = 0; section < header->count(); ++section)
        if (grid->model()->headerData(section, Qt::Horizontal).toString() == caption) {
            // The middle of the section keeps the click off the edges, where a header starts a
            // resize instead of a sort. The position is the viewport's, so the click goes to the
            // viewport too.
            const QPoint middle(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
            return;
        }
    // QFAIL returns from this helper only: the test is marked as failed, but its caller runs on.
    QFAIL(qPrintable("no column " + caption));
}

} // namespace

// QtTest calls init and cleanup around each test and each data row, so marks, filter and request
// never carry over from one case to the next.
class TestMultiSelect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void singleSelectionReturnsTheCurrentRow();
    void oneRowIsReturnedEvenUnmarked();
    void noMarkGivesAnEmptyList();
    void doubleClickMarksAndConfirms();
    void markButtons_data();
    void markButtons();
    void searchClearsMarks();
    void activeFilter_data();
    void activeFilter();
    void sortKeepsTheActiveFilter_data();
    void sortKeepsTheActiveFilter();
    void bothBoxesClearedIsRefused();
    void activeWordInTheConditionTurnsTheFilterOn();
    void cancelResetsTheRequest();
    void unfitStatementReturnsNone();

private:
    std::unique_ptr<WindowFixture> m_fixture;
    TF_PesquisaGlobal5Report *m_dialog = nullptr;
};

void TestMultiSelect::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->createTable("create table main.cor (codigo NUMBER, descricao VARCHAR2(20), ativo NUMBER)");
    // ROXO is the one inactive colour. With the filter at its starting state the list holds AZUL,
    // VERDE and CINZA, at rows 0, 1 and 2.
    m_fixture->exec("insert into main.cor values (1, 'AZUL', 1), (2, 'VERDE', 1), (3, 'ROXO', 0), (4, 'CINZA', 1)");
    m_dialog = new TF_PesquisaGlobal5Report();
}

void TestMultiSelect::cleanup()
{
    // The reverse of init: the dialog goes while the fixture it was built on still stands.
    delete m_dialog;
    m_fixture.reset();
}

void TestMultiSelect::singleSelectionReturnsTheCurrentRow()
{
    m_dialog->parametrosPesquisa.Sql = single;
    // Result fields count from 1, so 2 is the description here.
    m_dialog->parametrosPesquisa.ResultField = 2;
    ModalWatcher watcher([this](QWidget *) {
        m_dialog->lookupRows.locate("Código", 2);
        m_dialog->B_OK->click();
    });
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList{"VERDE"}));
    // A confirmed search clears the request as well, so the statement must be set again before
    // another Open.
    QCOMPARE(m_dialog->parametrosPesquisa.Sql, QString());
}

void TestMultiSelect::oneRowIsReturnedEvenUnmarked()
{
    // The values stand in the record's order: statement, result field, default field, default
    // operator, active field name, style, multiple selection. The marking column is not counted,
    // so result field 2 is still the description, as in the single selection.
    m_dialog->parametrosPesquisa = {marked, 2, 2, 3, {}, pgStyle::pgWordSearch, true};
    ModalWatcher watcher([this](QWidget *) {
        // With "=" the word must equal the whole description, and the lower case "cinza" still
        // finds CINZA. Nothing is marked and B_OK is not clicked, so the value can only come from
        // the search confirming its single row.
        m_dialog->ComboBox2->setCurrentText("=");
        m_dialog->Word_Search->setText("cinza");
        m_dialog->B_Localiza->click(); // one row: confirmed at once
    });
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList{"CINZA"}));
}

void TestMultiSelect::noMarkGivesAnEmptyList()
{
    m_dialog->parametrosPesquisa = {marked, 1, 2, 3, {}, pgStyle::pgWordSearch, true};
    ModalWatcher watcher([this](QWidget *) { m_dialog->B_OK->click(); });
    // Three rows are listed, so nothing is chosen on the user's behalf. The list is empty but
    // present, which tells a confirmed empty choice from a cancel.
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList{}));
}

void TestMultiSelect::doubleClickMarksAndConfirms()
{
    m_dialog->parametrosPesquisa = {marked, 1, 2, 3, {}, pgStyle::pgWordSearch, true};
    ModalWatcher watcher([this](QWidget *) {
        DatasetModel *model = m_dialog->DBGrid1->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        // Row 2 is CINZA, code 4, because ROXO is filtered out. The double click adds it to the
        // mark already on row 0, code 1, and confirms, hence "1" and "4".
        m_dialog->lookupRows.moveTo(2);
        m_dialog->cxGrid1DblClick();
    });
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList({"1", "4"})));
}

void TestMultiSelect::markButtons_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("select all") << QStringList{"b_SelecionarTodos"} << QStringList({"AZUL", "VERDE", "CINZA"});
    QTest::newRow("select all, then none") << QStringList{"b_SelecionarTodos", "b_DesmarcarTodos"} << QStringList{};
    // The test marks AZUL before the clicks, so one inversion leaves the other two listed rows and
    // a second one brings AZUL back. ROXO is not listed and never turns up.
    QTest::newRow("invert once") << QStringList{"b_InverterSelecao"} << QStringList({"VERDE", "CINZA"});
    QTest::newRow("invert twice") << QStringList{"b_InverterSelecao", "b_InverterSelecao"} << QStringList{"AZUL"};
}

void TestMultiSelect::markButtons()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, chosen);
    m_dialog->parametrosPesquisa = {marked, 2, 2, 3, {}, pgStyle::pgWordSearch, true};
    // No row has this number, so the last check fails if the watcher's function did not get to
    // read the position.
    int currentAfter = -1;
    ModalWatcher watcher([&](QWidget *window) {
        DatasetModel *model = m_dialog->DBGrid1->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        m_dialog->lookupRows.moveTo(1);
        // The data rows name the buttons by object name, and they are clicked in the order given.
        for (const QString &button : clicks)
            window->findChild<QToolButton *>(button)->click();
        currentAfter = m_dialog->lookupRows.recNo();
        m_dialog->B_OK->click();
    });
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(chosen));
    // The mark buttons touch all the listed rows, yet must leave the current one where it was.
    QCOMPARE(currentAfter, 1);
}

void TestMultiSelect::searchClearsMarks()
{
    m_dialog->parametrosPesquisa = {marked, 2, 2, 3, {}, pgStyle::pgWordSearch, true};
    ModalWatcher watcher([this](QWidget *) {
        m_dialog->b_SelecionarTodos->click();
        m_dialog->Word_Search->setText("");
        // The empty word lists all three active rows again, so the search does not confirm by
        // itself. Without it, B_OK would return the three names marked before.
        m_dialog->Pesquisar1->trigger(); // F3 searches even with an empty word
        m_dialog->B_OK->click();
    });
    QCOMPARE(m_dialog->Open(), std::optional<QStringList>(QStringList{}));
}

void TestMultiSelect::activeFilter_data()
{
    QTest::addColumn<bool>("actives");
    QTest::addColumn<bool>("inactives");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("actives only") << true << false << QStringList({"AZUL", "VERDE", "CINZA"});
    QTest::newRow("inactives only") << false << true << QStringList{"ROXO"};
    QTest::newRow("both") << true << true << QStringList({"AZUL", "VERDE", "ROXO", "CINZA"});
}

void TestMultiSelect::activeFilter()
{
    QFETCH(bool, actives);
    QFETCH(bool, inactives);
    QFETCH(QStringList, listed);
    m_dialog->parametrosPesquisa = {marked, 2, 2, 3, {}, pgStyle::pgWordSearch, true};
    QStringList shown;
    QColor firstColour;
    ModalWatcher watcher([&](QWidget *) {
        // The inactives box is set first. Only the actives box is ticked at the start, so clearing
        // that one first would leave both empty for a moment, which the dialog refuses.
        m_dialog->chkInativos->setChecked(inactives);
        m_dialog->chkAtivos->setChecked(actives);
        shown = shownNames(m_dialog);
        firstColour = m_dialog->DBGrid1->model()
                          ->data(m_dialog->DBGrid1->model()->index(0, 1), Qt::ForegroundRole)
                          .value<QColor>();
        m_dialog->reject();
    });
    QVERIFY(!m_dialog->Open().has_value());
    QCOMPARE(shown, listed);
    // Red is expected only when the inactives are listed alone, with ROXO on top. With both boxes
    // ticked the first row is AZUL, an active one, and stays black.
    QCOMPARE(firstColour, inactives && !actives ? QColor(Qt::red) : QColor(Qt::black));
}

void TestMultiSelect::sortKeepsTheActiveFilter_data()
{
    QTest::addColumn<bool>("actives");
    QTest::addColumn<bool>("inactives");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("actives only") << true << false << QStringList({"AZUL", "CINZA", "VERDE"});
    QTest::newRow("inactives only") << false << true << QStringList({"BEGE", "ROXO"});
    QTest::newRow("both") << true << true << QStringList({"AZUL", "BEGE", "CINZA", "ROXO", "VERDE"});
}

void TestMultiSelect::sortKeepsTheActiveFilter()
{
    QFETCH(bool, actives);
    QFETCH(bool, inactives);
    QFETCH(QStringList, listed);
    // A second inactive colour makes the sort visible: by code the inactives are ROXO, BEGE, by
    // description BEGE, ROXO.
    m_fixture->exec("insert into main.cor values (5, 'BEGE', 0)");
    m_dialog->parametrosPesquisa = {marked, 2, 2, 3, {}, pgStyle::pgWordSearch, true};
    QStringList shown;
    ModalWatcher watcher([&](QWidget *window) {
        QApplication::setActiveWindow(window);
        m_dialog->chkInativos->setChecked(inactives);
        m_dialog->chkAtivos->setChecked(actives);
        clickTitle(m_dialog->DBGrid1, "Descrição");
        // Read after the click, so a sort that reopened the list without its filter would show
        // extra names here.
        shown = shownNames(m_dialog);
        m_dialog->reject();
    });
    QVERIFY(!m_dialog->Open().has_value());
    QCOMPARE(shown, listed);
}

void TestMultiSelect::bothBoxesClearedIsRefused()
{
    m_dialog->parametrosPesquisa = {marked, 2, 2, 3, {}, pgStyle::pgWordSearch, true};
    int rows = 0;
    ModalWatcher watcher([&](QWidget *) {
        m_dialog->chkAtivos->setChecked(false);
        rows = m_dialog->lookupRows.recordCount();
        m_dialog->reject();
    });
    m_dialog->Open();
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
    // The refused change leaves the three active rows listed.
    QCOMPARE(rows, 3);
}

void TestMultiSelect::activeWordInTheConditionTurnsTheFilterOn()
{
    // No active field is named in the request and multiple selection is not asked for: the word in
    // the condition is enough.
    m_dialog->parametrosPesquisa.Sql =
        "select codigo \"Código\", descricao \"Descrição\", o.ativo from cor o where o.ativo = 1 "
        "or o.ativo = 0";
    QStringList offered;
    QString statement;
    ModalWatcher watcher([&](QWidget *) {
        for (int i = 0; i < m_dialog->ComboBox1->count(); ++i)
            offered.append(m_dialog->ComboBox1->itemText(i));
        statement = m_dialog->lookupRows.sql().join('\n');
        m_dialog->reject();
    });
    m_dialog->Open();
    // The third column, the active flag, is not offered as a field to search.
    QCOMPARE(offered, QStringList({"Código", "Descrição"}));
    // The filter goes in just before the ORDER BY marker, after the statement's own condition.
    QVERIFY(statement.endsWith("\n AND ATIVO = 1 \n/* Clausula ORDER BY */"));
}

void TestMultiSelect::cancelResetsTheRequest()
{
    // Each value differs from the one expected after the cancel, so a field left as it was fails
    // the test.
    m_dialog->parametrosPesquisa = {marked, 3, 1, 1, "ATIVO", pgStyle::pgWordSearch, true};
    ModalWatcher watcher([this](QWidget *) { m_dialog->B_Cancela->click(); });
    QVERIFY(!m_dialog->Open().has_value());
    const TParametrosPesquisa &reset = m_dialog->parametrosPesquisa;
    QCOMPARE(reset.ResultField, 1);
    QCOMPARE(reset.DefaultField, 2);
    QCOMPARE(reset.DefaultOperator, 3);
    QVERIFY(reset.Sql.isEmpty() && reset.nomeCampoAtivo.isEmpty() && !reset.utilizaMultiplasSelecao);
}

void TestMultiSelect::unfitStatementReturnsNone()
{
    // No watcher is set here: both calls must return without waiting for a user, and without a
    // message.
    m_dialog->parametrosPesquisa.Sql = "select codigo from cor";
    m_dialog->parametrosPesquisa.utilizaMultiplasSelecao = true; // no SEL column
    QVERIFY(!m_dialog->Open().has_value());
    m_dialog->parametrosPesquisa.Sql = "select * from nao_existe";
    QVERIFY(!m_dialog->Open().has_value());
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
}

QTEST_MAIN(TestMultiSelect)
#include "tst_multiselect.moc"
