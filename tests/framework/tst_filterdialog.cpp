// The filter dialog driven as a user drives it, over a small list window on a test table:
// the rows the list shows afterwards, the statement it runs and what the user was told.

#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "services/U_Datamodule_Library.h"

#include "TestDatabase.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Has to stay a single line: the tests compare the statement line by line, and mid(3) counts on
// it.
const QString baseStatement = QStringLiteral("select id, nome, peso, validade from produto_filtro");
const QString invalidDate = QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA");
const QString invalidCriteria = QStringLiteral("Erro no Critério de Seleção!");

// A list whose statement and parameters are chosen by the test. The grid columns are fixed, so
// each statement has to yield ID, NOME, PESO and VALIDADE.
class FilterListWindow : public TF_EntryGrid5
{
public:
    FilterListWindow(const QStringList &statement, const QVariantMap &params)
    {
        setWindowTitle("Produtos");
        MainTable.setSql(statement);
        for (auto it = params.begin(); it != params.end(); ++it)
            MainTable.setParam(it.key(), it.value());
        grid = new DataGrid(clientArea());
        auto *layout = new QVBoxLayout(clientArea());
        layout->addWidget(grid);
        grid->setDataset(
            MainTable,
            {{"ID", "Código", 50}, {"NOME", "Nome", 200}, {"PESO", "Peso", 80}, {"VALIDADE", "Validade", 90}});
    }

    DataGrid *grid;
};

// Filled by position, with the tail left out where it is not needed: {"PESO", "MAIOR", "2"} leaves
// value2 empty and the connector at E.
struct Criterion
{
    QString field;
    QString op;
    QString value1;
    QString value2;
    QString connector = QStringLiteral("E");
};

// The same object names occur in each criterion row, so the search starts at the row's widget and
// not at the dialog. Rows count from 0. DBComboBox3 holds the connector, DBComboBox1 the field and
// DBComboBox2 the operator.
QComboBox *combo(TF_FiltroGlobal2 *dialog, int row, const char *name)
{
    return dialog->criterionRow(row)->findChild<QComboBox *>(QLatin1String(name));
}

// The same search for the value boxes: DBEdit1 holds the first value, DBEdit2 the second.
QLineEdit *edit(TF_FiltroGlobal2 *dialog, int row, const char *name)
{
    return dialog->criterionRow(row)->findChild<QLineEdit *>(QLatin1String(name));
}

// Picks an entry of a drop-down list with the keyboard.
void choose(QComboBox *box, const QString &entry)
{
    // Goes to the first entry and then down until the wanted one is shown. The loop makes at most
    // count() steps, so an entry that is not listed ends in a failed comparison and not in an
    // endless loop. Keys are used because Qt emits activated() for a user's choice but not for
    // setCurrentIndex().
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != entry; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // A failed QCOMPARE returns from this helper alone: the test is marked as failed, but its
    // caller goes on.
    QCOMPARE(box->currentText(), entry);
}

void addCriterion(TF_FiltroGlobal2 *dialog, const Criterion &criterion)
{
    QTest::mouseClick(dialog->DBNavigator1_Insert, Qt::LeftButton);
    // The row just inserted is expected to be the last one.
    const int row = dialog->criterionRowCount() - 1;
    QVERIFY(row >= 0);
    // The operator must be chosen before the values are typed, because a change of operator can
    // empty the value boxes, as operatorDecidesWhichValuesAreUsed shows.
    choose(combo(dialog, row, "DBComboBox3"), criterion.connector);
    choose(combo(dialog, row, "DBComboBox1"), criterion.field);
    choose(combo(dialog, row, "DBComboBox2"), criterion.op);
    if (!criterion.value1.isEmpty())
        typeInto(edit(dialog, row, "DBEdit1"), criterion.value1);
    if (!criterion.value2.isEmpty())
        typeInto(edit(dialog, row, "DBEdit2"), criterion.value2);
}

} // namespace

class TestFilterDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each test and around each row of a data table, so
    // every row starts from a new fixture and a freshly filled table.
    void init();
    void cleanup();

    void eachOperator_data();
    void eachOperator();
    void connectors_data();
    void connectors();
    void typedValuesStayOutOfTheStatement_data();
    void typedValuesStayOutOfTheStatement();
    void fieldsAndOperatorsOnlyFromTheirLists_data();
    void fieldsAndOperatorsOnlyFromTheirLists();
    void invalidDateKeepsTheDialogAndTheList_data();
    void invalidDateKeepsTheDialogAndTheList();
    void refusedStatementLeavesTheListAsItWas();
    void failureWhileReadingRowsRestoresTheList();
    void orderingKeptAndCriteriaReplaced();
    void ownParametersKeepTheirNamesAndValues();
    void criteriaOfferedAgainUntilTheWindowCloses();
    void operatorDecidesWhichValuesAreUsed();
    void keyboard();

private:
    void openList(const QStringList &statement = {baseStatement}, const QVariantMap &params = {});
    // Opens the dialog (by default with B_Filtro), runs `steps` in it and cancels it if the
    // steps left it open.
    void inDialog(const std::function<void(TF_FiltroGlobal2 *)> &steps, const std::function<void()> &open = {});
    void filterWith(const QList<Criterion> &criteria);
    // The ids the list shows, in its order.
    QString ids() const;
    QString sortedIds() const;
    QString statement() const { return m_list->MainTable.sql().join(u'\n'); }

    // Declared ahead of the list window and so destroyed after it: the window reads a table that
    // the fixture created. cleanup() resets the two in the same order.
    std::unique_ptr<WindowFixture> m_fixture;
    std::unique_ptr<FilterListWindow> m_list;
};

void TestFilterDialog::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->createTable("create table main.produto_filtro (id NUMBER PRIMARY KEY, nome VARCHAR2(40), peso NUMBER, "
                           "validade DATE)");
    // The rows are picked to tell the operators apart. SAL, SAL_GROSSO and SALXGROSSO separate
    // equality, prefix and the wildcard _; D'AGUA holds a quote and 50% OFF a percent sign; row 5
    // has no date. All weights differ, so ordering by PESO leaves no ties.
    const QList<std::tuple<int, QString, double, QDate>> rows{{1, "FARINHA", 25, QDate(2024, 2, 1)},
                                                              {2, "SAL", 1, QDate(2024, 2, 29)},
                                                              {3, "ACUCAR", 12.5, QDate(2024, 3, 1)},
                                                              {4, "D'AGUA", 3, QDate(2024, 1, 31)},
                                                              {5, "50% OFF", 7, QDate()},
                                                              {6, "SAL_GROSSO", 2, QDate(2024, 2, 15)},
                                                              {7, "SALXGROSSO", 4, QDate(2024, 2, 10)}};
    // An invalid QDate is passed as an empty QVariant, so that the column becomes NULL; NULO later
    // finds row 5 by it.
    for (const auto &[id, nome, peso, validade] : rows)
        m_fixture->exec("insert into main.produto_filtro values (:id, :nome, :peso, :validade)",
                        {{"id", id},
                         {"nome", nome},
                         {"peso", peso},
                         {"validade", validade.isValid() ? QVariant(validade) : QVariant()}});
}

void TestFilterDialog::cleanup()
{
    // Fails the test for an error that reached the fixture's error window even if its own checks
    // all passed. It must come before the resets, as the window belongs to the fixture.
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('\n')));
    m_list.reset();
    m_fixture.reset();
}

void TestFilterDialog::openList(const QStringList &statement, const QVariantMap &params)
{
    m_list = std::make_unique<FilterListWindow>(statement, params);
    m_list->show();
    QApplication::setActiveWindow(m_list.get());
    // Activation comes from the window system and may take a moment. Key presses and focus depend
    // on it, so no test goes on before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
}

void TestFilterDialog::inDialog(const std::function<void(TF_FiltroGlobal2 *)> &steps, const std::function<void()> &open)
{
    bool shown = false;
    // The dialog is modal, so the call that opens it returns only after it has closed. The steps
    // are therefore queued beforehand: the zero timer fires inside the dialog's own event loop and
    // finds the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TF_FiltroGlobal2 *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        QApplication::setActiveWindow(dialog);
        steps(dialog);
        // Also reached when a failed check made the steps return early. Without it the dialog
        // would stay open and the call that opened it would never return.
        if (dialog->isVisible())
            dialog->reject();
    });
    if (open)
        open();
    else
        QTest::mouseClick(m_list->B_Filtro, Qt::LeftButton);
    // A dialog that did not appear would skip all the steps along with their checks, so its
    // absence has to fail here.
    QVERIFY(shown);
}

// Adds the criteria, confirms with B_OK and requires that this closes the dialog. A refused filter
// leaves it open, and the texts of the message boxes then serve as the failure message.
void TestFilterDialog::filterWith(const QList<Criterion> &criteria)
{
    bool closed = false;
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        for (const Criterion &criterion : criteria)
            addCriterion(dialog, criterion);
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        // Kept in a variable and checked after inDialog(), since a failed check within the lambda
        // would leave just the lambda.
        closed = !dialog->isVisible();
    });
    QVERIFY2(closed, qPrintable(m_fixture->messageBoxes().texts().join('\n')));
}

QString TestFilterDialog::ids() const
{
    Dataset &table = m_list->MainTable;
    QStringList found;
    for (int row = 0; row < table.recordCount(); ++row)
        found.append(QString::number(table.valueAt(row, table.fieldIndex("ID")).toInt()));
    return found.join(u',');
}

// For statements without an ORDER BY, where the database is free to return rows in any order. The
// ids are sorted as text, which matches their numeric order because each has a single digit.
QString TestFilterDialog::sortedIds() const
{
    QStringList found = ids().split(u',', Qt::SkipEmptyParts);
    std::sort(found.begin(), found.end());
    return found.join(u',');
}

void TestFilterDialog::eachOperator_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value1");
    QTest::addColumn<QString>("value2");
    // The criterion's line in the statement, compared with all its blanks.
    QTest::addColumn<QString>("line");
    // The value bound to FILTRO_1. For the LIKE operators it already carries the percent signs,
    // which are part of the value and not of the statement.
    QTest::addColumn<QVariant>("firstValue");
    QTest::addColumn<QString>("expectedIds");

    // A const char * streamed into a data row is stored as a QString, so the helper can take plain
    // literals for the QString columns.
    const auto row = [](const char *name, const char *field, const char *op, const char *value1, const char *value2,
                        const char *line, const QVariant &first, const char *ids) {
        QTest::newRow(name) << field << op << value1 << value2 << line << first << ids;
    };
    // The typed AL is bound as %AL%, which finds SAL, SAL_GROSSO and SALXGROSSO.
    row("CONTENDO", "NOME", "CONTENDO", "AL", "", "  \"NOME\" LIKE :FILTRO_1", "%AL%", "2,6,7");
    // The list is cut at the comma, the blank after it dropped, and each element gets a parameter
    // of its own: SAL in FILTRO_1, FARINHA in FILTRO_2.
    row("DENTRO", "NOME", "DENTRO", "SAL, FARINHA", "", "  \"NOME\" IN (:FILTRO_1, :FILTRO_2)", "SAL", "1,2");
    // Quotes around an element are taken off but the one inside D'AGUA stays, otherwise row 4
    // would not be found.
    row("DENTRO quoted", "NOME", "DENTRO", "'SAL','D'AGUA'", "", "  \"NOME\" IN (:FILTRO_1, :FILTRO_2)", "SAL", "2,4");
    row("DIFERENTE", "PESO", "DIFERENTE", "1", "", "  \"PESO\" <> :FILTRO_1", "1", "1,3,4,5,6,7");
    // Both bounds belong to the range: the weights 2 and 7 are found along with 3 and 4.
    row("ENTRE", "PESO", "ENTRE", "2", "7", "  \"PESO\" BETWEEN :FILTRO_1 AND :FILTRO_2", "2", "4,5,6,7");
    row("FINALIZADO", "NOME", "FINALIZADO", "OSSO", "", "  \"NOME\" LIKE :FILTRO_1", "%OSSO", "6,7");
    row("IGUAL", "NOME", "IGUAL", "SAL", "", "  \"NOME\" = :FILTRO_1", "SAL", "2");
    row("IGUAL trims", "NOME", "IGUAL", "  SAL  ", "", "  \"NOME\" = :FILTRO_1", "SAL", "2");
    row("INICIADO", "NOME", "INICIADO", "SAL", "", "  \"NOME\" LIKE :FILTRO_1", "SAL%", "2,6,7");
    row("MAIOR", "PESO", "MAIOR", "7", "", "  \"PESO\" > :FILTRO_1", "7", "1,3");
    row("MAIOR IGUAL", "PESO", "MAIOR IGUAL", "7", "", "  \"PESO\" >= :FILTRO_1", "7", "1,3,5");
    row("MENOR", "PESO", "MENOR", "2", "", "  \"PESO\" < :FILTRO_1", "2", "2");
    row("MENOR IGUAL", "PESO", "MENOR IGUAL", "2", "", "  \"PESO\" <= :FILTRO_1", "2", "2,6");
    // NULO binds nothing, so asking for FILTRO_1 must give an empty QVariant. Row 5 is the one
    // without a date.
    row("NULO", "VALIDADE", "NULO", "", "", "  \"VALIDADE\" IS NULL ", QVariant(), "5");
    // For a date field the typed text is bound as a QDate, not as a string.
    row("date IGUAL", "VALIDADE", "IGUAL", "29/02/2024", "", "  \"VALIDADE\" = :FILTRO_1", QDate(2024, 2, 29), "2");
    row("date ENTRE takes both ends", "VALIDADE", "ENTRE", "01/02/2024", "29/02/2024",
        "  \"VALIDADE\" BETWEEN :FILTRO_1 AND :FILTRO_2", QDate(2024, 2, 1), "1,2,6,7");
    row("date DENTRO", "VALIDADE", "DENTRO", "01/02/2024, '01/03/2024'", "", "  \"VALIDADE\" IN (:FILTRO_1, :FILTRO_2)",
        QDate(2024, 2, 1), "1,3");
    // Row 5 stays out although it has no date at all: in SQL a comparison with NULL is not true.
    row("date MENOR", "VALIDADE", "MENOR", "01/02/2024", "", "  \"VALIDADE\" < :FILTRO_1", QDate(2024, 2, 1), "4");
}

void TestFilterDialog::eachOperator()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, value1);
    QFETCH(QString, value2);
    QFETCH(QString, line);
    QFETCH(QVariant, firstValue);
    QFETCH(QString, expectedIds);
    openList();
    filterWith({{field, op, value1, value2}});
    // A filter adds three lines to the base statement: the comment, WHERE with its trailing blank,
    // and the criterion.
    QCOMPARE(m_list->MainTable.sql(), QStringList({baseStatement, "/* Clausula WHERE */", "WHERE ", line}));
    QCOMPARE(m_list->MainTable.param("FILTRO_1"), firstValue);
    QCOMPARE(sortedIds(), expectedIds);
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
    // The criterion is now saved with the list window, which is where the next opening of the
    // dialog takes it from.
    QCOMPARE(m_list->Q_Criterio_Filtro2.recordCount(), 1);
}

void TestFilterDialog::connectors_data()
{
    QTest::addColumn<QString>("connector");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<QString>("expectedIds");
    // Equal to SAL and starting with SAL holds for row 2 alone. Joined by OU the prefix is enough,
    // which adds rows 6 and 7.
    QTest::newRow("E") << "E"
                       << "AND  \"NOME\" LIKE :FILTRO_2"
                       << "2";
    QTest::newRow("OU") << "OU"
                        << "OR  \"NOME\" LIKE :FILTRO_2"
                        << "2,6,7";
}

void TestFilterDialog::connectors()
{
    QFETCH(QString, connector);
    QFETCH(QString, secondLine);
    QFETCH(QString, expectedIds);
    openList();
    // The first row's connector is not used.
    filterWith({{"NOME", "IGUAL", "SAL", "", "OU"}, {"NOME", "INICIADO", "SAL", "", connector}});
    // mid(3) skips the base statement, the comment and WHERE. The first criterion must carry no OR
    // although its row says OU.
    QCOMPARE(m_list->MainTable.sql().mid(3), QStringList({"  \"NOME\" = :FILTRO_1", secondLine}));
    QCOMPARE(sortedIds(), expectedIds);
}

void TestFilterDialog::typedValuesStayOutOfTheStatement_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value1");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<QString>("expectedIds");
    const auto row = [](const char *name, const char *field, const char *op, const char *value1, const char *value2,
                        const char *ids) { QTest::newRow(name) << field << op << value1 << value2 << ids; };
    row("quote matched literally", "NOME", "IGUAL", "D'AGUA", "", "4");
    row("lone quote", "NOME", "CONTENDO", "'", "", "4");
    // Bound as one value, the whole text is compared with the names and equals none of them. As
    // part of the statement it would have let all seven rows through.
    row("always-true tail", "NOME", "IGUAL", "' OR 1=1 --", "", "");
    row("always-true in LIKE", "NOME", "CONTENDO", "' OR '1'='1", "", "");
    row("second statement", "NOME", "IGUAL", "SAL; DELETE FROM produto_filtro", "", "");
    row("line comment", "NOME", "IGUAL", "SAL --", "", "");
    row("block comment", "NOME", "IGUAL", "SAL /* x", "", "");
    row("union", "NOME", "IGUAL", "SAL' UNION SELECT 1,2,3,4 FROM dual --", "", "");
    row("bind parameter look-alike", "NOME", "IGUAL", ":nome", "", "");
    row("double quote", "NOME", "IGUAL", "SAL\" OR \"1\"=\"1", "", "");
    row("percent matched literally by IGUAL", "NOME", "IGUAL", "50% OFF", "", "5");
    // For = the underscore is an ordinary character, so SALXGROSSO is not found; the INICIADO row
    // further down shows the contrast.
    row("underscore matched literally by IGUAL", "NOME", "IGUAL", "SAL_GROSSO", "", "6");
    // In the LIKE operators % and _ keep their meaning as wildcards.
    row("percent is a wildcard in CONTENDO", "NOME", "CONTENDO", "0%F", "", "5");
    // Bound as SAL_G%, where _ stands for any one character, so SAL_GROSSO and SALXGROSSO both
    // match.
    row("underscore is a wildcard in INICIADO", "NOME", "INICIADO", "SAL_G", "", "6,7");
    // Cut at the comma like any list. The second element is bound as text that no name equals,
    // which leaves SAL.
    row("closing a list", "NOME", "DENTRO", "SAL, ') OR (1=1", "", "2");
    // The upper bound is plain text beginning with Z, so all names from ACUCAR on are in range.
    // 50% OFF sorts before them because digits come ahead of letters.
    row("second bound", "NOME", "ENTRE", "ACUCAR", "Z' OR 'x'='x", "1,2,3,4,6,7");
    row("number field", "PESO", "IGUAL", "1 OR 1=1", "", "");
}

void TestFilterDialog::typedValuesStayOutOfTheStatement()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, value1);
    QFETCH(QString, value2);
    QFETCH(QString, expectedIds);
    if (TestDatabase::onServer() && field == "PESO")
        QSKIP("the server refuses text compared with a number, as Oracle does (ORA-01722), where the embedded engine "
              "finds no row");
    openList();
    filterWith({{field, op, value1, value2}});
    QCOMPARE(sortedIds(), expectedIds);
    // No typed value may turn up in the statement. It is searched for without its outer blanks, so
    // a trimmed copy would be noticed too.
    for (const QString &typed : {value1, value2})
        if (!typed.isEmpty())
            QVERIFY2(!statement().contains(typed.trimmed()), qPrintable(statement()));
    // Counts the table itself, not the filtered list: all seven rows must have outlived the typed
    // text.
    QCOMPARE(m_fixture->value("select count(*) from main.produto_filtro").toInt(), 7);
}

void TestFilterDialog::fieldsAndOperatorsOnlyFromTheirLists_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("connector");
    QTest::newRow("field with SQL") << "NOME\" = 'SAL' OR \"NOME"
                                    << "IGUAL"
                                    << "E";
    QTest::newRow("field of another table") << "SENHA"
                                            << "IGUAL"
                                            << "E";
    // The field goes into the statement in double quotes, where Oracle tells upper from lower
    // case, so the name has to match its list entry exactly.
    QTest::newRow("field in other case") << "nome"
                                         << "IGUAL"
                                         << "E";
    QTest::newRow("operator with SQL") << "NOME"
                                       << "= 'SAL' --"
                                       << "E";
    QTest::newRow("connector with SQL") << "NOME"
                                        << "IGUAL"
                                        << "OR 1=1 OR";
}

// Saved criteria are data too: whatever they hold, only listed names reach the statement.
void TestFilterDialog::fieldsAndOperatorsOnlyFromTheirLists()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, connector);
    openList();
    // The criteria are written straight into the list's saved dataset, because choosing by
    // keyboard reaches nothing but the entries the boxes offer.
    Dataset &saved = m_list->Q_Criterio_Filtro2;
    // A valid criterion comes first and the tested one second. One bad entry must be enough to
    // refuse the whole filter, and the connector can be tested only in second place, since that of
    // the first row is not used.
    for (const auto &[savedConnector, savedField, savedOp] :
         {std::tuple{QString("E"), QString("PESO"), QString("MAIOR")}, std::tuple{connector, field, op}}) {
        saved.append();
        saved.setValue("CONECTOR", savedConnector);
        saved.setValue("CAMPO", savedField);
        saved.setValue("OPERADOR", savedOp);
        saved.setValue("VALOR1", "0");
        saved.post();
    }
    bool stayedOpen = false;
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        QCOMPARE(dialog->criterionRowCount(), 2);
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        stayedOpen = dialog->isVisible();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{invalidCriteria});
    // The refusal leaves no trace: not even the valid criterion has reached the statement.
    QCOMPARE(m_list->MainTable.sql(), QStringList{baseStatement});
    QCOMPARE(sortedIds(), QString("1,2,3,4,5,6,7"));
}

void TestFilterDialog::invalidDateKeepsTheDialogAndTheList_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value1");
    QTest::addColumn<QString>("value2");
    // Has the right shape, but February has no such day, so matching the pattern alone is not
    // enough.
    QTest::newRow("day outside the month") << "IGUAL"
                                           << "31/02/2024"
                                           << "";
    QTest::newRow("year first") << "IGUAL"
                                << "2024-02-01"
                                << "";
    // Day and month need two digits each, as in the format the message names.
    QTest::newRow("without leading zeros") << "IGUAL"
                                           << "1/2/2024"
                                           << "";
    QTest::newRow("empty") << "MAIOR"
                           << ""
                           << "";
    QTest::newRow("SQL after a date") << "IGUAL"
                                      << "01/02/2024' OR '1'='1"
                                      << "";
    // The date itself is valid here; it is the operator that a date field does not accept.
    QTest::newRow("LIKE operators never pass") << "CONTENDO"
                                               << "01/02/2024"
                                               << "";
    // The first bound is valid, so the refusal shows that the second is checked as well. The next
    // row does the same for the elements of a list.
    QTest::newRow("second bound of ENTRE") << "ENTRE"
                                           << "01/02/2024"
                                           << "31/02/2024";
    QTest::newRow("element of DENTRO") << "DENTRO"
                                       << "01/02/2024, 30/02/2024"
                                       << "";
}

// Goes through a refusal and its correction in one and the same dialog: the first B_OK has to
// leave everything as it was, the second has to filter.
void TestFilterDialog::invalidDateKeepsTheDialogAndTheList()
{
    QFETCH(QString, op);
    QFETCH(QString, value1);
    QFETCH(QString, value2);
    openList();
    QStringList seenAfterRefusal;
    bool closedAfterCorrection = false;
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        addCriterion(dialog, {"VALIDADE", op, value1, value2});
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->OK);
        // Copied while the dialog is still open, because the corrected criterion changes the
        // statement before the lambda ends.
        seenAfterRefusal = m_list->MainTable.sql();
        // What was typed is still there to be corrected.
        QCOMPARE(edit(dialog, 0, "DBEdit1")->text(), value1);
        QCOMPARE(edit(dialog, 0, "DBEdit2")->text(), value2);
        choose(combo(dialog, 0, "DBComboBox2"), "IGUAL");
        typeInto(edit(dialog, 0, "DBEdit1"), "29/02/2024");
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        closedAfterCorrection = !dialog->isVisible();
    });
    // Exactly one message: the corrected attempt must not add another.
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{invalidDate});
    QCOMPARE(seenAfterRefusal, QStringList{baseStatement});
    QVERIFY(closedAfterCorrection);
    QCOMPARE(sortedIds(), QString("2"));
}

void TestFilterDialog::refusedStatementLeavesTheListAsItWas()
{
    // A list query with a WHERE clause of its own cannot take the filter's.
    const QStringList ownWhere{baseStatement, "where peso > 2"};
    openList(ownWhere);
    bool stayedOpen = false;
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        addCriterion(dialog, {"NOME", "IGUAL", "SAL"});
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        QVERIFY(!dialog->OK);
        QCOMPARE(edit(dialog, 0, "DBEdit1")->text(), QString("SAL"));
        // Leaves by cancelling, so the refused criterion must not be among the saved ones when
        // they are counted below.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(stayedOpen);
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{invalidCriteria});
    QCOMPARE(m_list->MainTable.sql(), ownWhere);
    // The rows with a weight above 2, which are those of the list's own clause: it has been opened
    // again with its original statement.
    QCOMPARE(sortedIds(), QString("1,3,4,5,7"));
    QCOMPARE(m_list->Q_Criterio_Filtro2.recordCount(), 0);
}

void TestFilterDialog::failureWhileReadingRowsRestoresTheList()
{
    openList();
    // Oracle converts a typed number while it reads the rows, which the test statement
    // never does: the list's own open is the first to fail.
    const Dataset::Hook enableButtons = m_list->MainTable.afterOpen;
    // Throws only while the statement holds a WHERE, that is, for the filtered opening. The base
    // statement that is opened again to restore the list has none and runs the window's own hook.
    m_list->MainTable.afterOpen = [enableButtons](Dataset &table) {
        if (table.sql().contains("WHERE "))
            throw DatabaseError("ORA-01722: invalid number");
        enableButtons(table);
    };
    bool stayedOpen = false;
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        addCriterion(dialog, {"PESO", "IGUAL", "X1"});
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
        stayedOpen = dialog->isVisible();
        QVERIFY(!dialog->OK);
    });
    QVERIFY(stayedOpen);
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{invalidCriteria});
    QCOMPARE(m_list->MainTable.sql(), QStringList{baseStatement});
    QCOMPARE(sortedIds(), QString("1,2,3,4,5,6,7"));
    // Shows that the window's own hook has run again after the failure, so the list is usable and
    // not merely filled.
    QVERIFY(m_list->B_Altera->isEnabled());
}

void TestFilterDialog::orderingKeptAndCriteriaReplaced()
{
    // The statement already carries the comment lines for both clauses, the first with nothing
    // under it. The filter has to go between them, so that ORDER BY stays last.
    const QStringList ordered{baseStatement, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                              "ORDER BY \"PESO\" DESC"};
    openList(ordered);
    filterWith({{"PESO", "MAIOR", "2"}});
    QCOMPARE(m_list->MainTable.sql(),
             QStringList({baseStatement, "/* Clausula WHERE */", "WHERE ", "  \"PESO\" > :FILTRO_1",
                          "/* Clausula ORDER BY */", "ORDER BY \"PESO\" DESC"}));
    // Compared by ids() and not sortedIds(), since the order is the point: the weights 25, 12.5,
    // 7, 4 and 3.
    QCOMPARE(ids(), QString("1,3,5,7,4"));

    // Again, with the saved criterion changed: it replaces the first one.
    inDialog([](TF_FiltroGlobal2 *dialog) {
        QCOMPARE(dialog->criterionRowCount(), 1);
        typeInto(edit(dialog, 0, "DBEdit1"), "10");
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    });
    QCOMPARE(m_list->MainTable.sql().mid(3),
             QStringList({"  \"PESO\" > :FILTRO_1", "/* Clausula ORDER BY */", "ORDER BY \"PESO\" DESC"}));
    QCOMPARE(ids(), QString("1,3"));

    // Without criteria the list shows every row of its base statement, still in order.
    inDialog([](TF_FiltroGlobal2 *dialog) {
        QTest::mouseClick(dialog->DBNavigator1_Delete, Qt::LeftButton);
        QCOMPARE(dialog->criterionRowCount(), 0);
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    });
    // With no criteria left the comment line for WHERE goes as well, while the ordering stays.
    QCOMPARE(m_list->MainTable.sql(),
             QStringList({baseStatement, "/* Clausula ORDER BY */", "ORDER BY \"PESO\" DESC"}));
    QCOMPARE(ids(), QString("1,3,5,7,4,6,2"));
    QCOMPARE(m_list->Q_Criterio_Filtro2.recordCount(), 0);
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
}

void TestFilterDialog::ownParametersKeepTheirNamesAndValues()
{
    // The list's own parameter has the name the filter would take first.
    openList({"select * from (" + baseStatement + " where peso > :filtro_1) t"}, {{"filtro_1", 2}});
    QCOMPARE(sortedIds(), QString("1,3,4,5,7"));
    // The list's own condition sits inside a subquery, so the outer select has no WHERE and can
    // take the filter's.
    filterWith({{"NOME", "INICIADO", "SAL"}});
    // Parameter names count as equal whatever their case: filtro_1 occupies FILTRO_1, so the
    // filter moves on to FILTRO_2 and the list's value stays 2.
    QCOMPARE(m_list->MainTable.sql().last(), QString("  \"NOME\" LIKE :FILTRO_2"));
    QCOMPARE(m_list->MainTable.param("filtro_1"), QVariant(2));
    // Both conditions apply: of the rows heavier than 2, SALXGROSSO is the one that starts with
    // SAL.
    QCOMPARE(sortedIds(), QString("7"));
}

void TestFilterDialog::criteriaOfferedAgainUntilTheWindowCloses()
{
    openList();
    filterWith({{"NOME", "CONTENDO", "AL"}, {"PESO", "MENOR", "3", "", "OU"}});
    // Joins connector, field, operator and first value of a row, so that a criterion can be
    // compared as one text such as OU PESO MENOR 3.
    const auto rowTexts = [](TF_FiltroGlobal2 *dialog, int row) {
        QStringList texts;
        for (const char *name : {"DBComboBox3", "DBComboBox1", "DBComboBox2"})
            texts.append(combo(dialog, row, name)->currentText());
        texts.append(edit(dialog, row, "DBEdit1")->text());
        return texts.join(u' ');
    };
    QStringList offered;
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        for (int row = 0; row < dialog->criterionRowCount(); ++row)
            offered.append(rowTexts(dialog, row));
        // Cancelling forgets changes made meanwhile.
        typeInto(edit(dialog, 0, "DBEdit1"), "X");
        QTest::mouseClick(dialog->DBNavigator1_Delete, Qt::LeftButton);
        QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
    });
    QCOMPARE(offered, QStringList({"E NOME CONTENDO AL", "OU PESO MENOR 3"}));
    QCOMPARE(sortedIds(), QString("2,6,7"));
    offered.clear();
    // Opens the dialog once more just to read what it offers; inDialog() then cancels it.
    inDialog([&](TF_FiltroGlobal2 *dialog) {
        for (int row = 0; row < dialog->criterionRowCount(); ++row)
            offered.append(rowTexts(dialog, row));
    });
    QCOMPARE(offered, QStringList({"E NOME CONTENDO AL", "OU PESO MENOR 3"}));

    // Leaving through B_Sair ends the window's session but not the object, so the same window can
    // be shown again and must then offer no criteria.
    QTest::mouseClick(m_list->B_Sair, Qt::LeftButton);
    m_list->show();
    QApplication::setActiveWindow(m_list.get());
    // Starts at -1 so that a dialog that never opened cannot pass for one with no rows.
    int rowsOffered = -1;
    inDialog([&](TF_FiltroGlobal2 *dialog) { rowsOffered = dialog->criterionRowCount(); });
    QCOMPARE(rowsOffered, 0);
}

void TestFilterDialog::operatorDecidesWhichValuesAreUsed()
{
    openList();
    inDialog([](TF_FiltroGlobal2 *dialog) {
        addCriterion(dialog, {"PESO", "ENTRE", "1", "5"});
        QLineEdit *value1 = edit(dialog, 0, "DBEdit1");
        QLineEdit *value2 = edit(dialog, 0, "DBEdit2");
        QVERIFY(!value2->isReadOnly());
        // MAIOR takes one value: the first is kept, the second is emptied at once.
        choose(combo(dialog, 0, "DBComboBox2"), "MAIOR");
        QCOMPARE(value1->text(), QString("1"));
        QCOMPARE(value2->text(), QString());
        // The click enters the box as a user would; its read-only state and cursor are looked at
        // after that.
        QTest::mouseClick(value2, Qt::LeftButton);
        QVERIFY(value2->isReadOnly());
        QCOMPARE(value2->cursor().shape(), Qt::ForbiddenCursor);
        QTest::keyClicks(value2, "9");
        QCOMPARE(value2->text(), QString());
        // NULO takes no value, so the first box is emptied as well.
        choose(combo(dialog, 0, "DBComboBox2"), "NULO");
        QCOMPARE(value1->text(), QString());
        QTest::mouseClick(value1, Qt::LeftButton);
        QVERIFY(value1->isReadOnly());
        QCOMPARE(value1->cursor().shape(), Qt::ForbiddenCursor);
        choose(combo(dialog, 0, "DBComboBox2"), "IGUAL");
        QTest::mouseClick(value1, Qt::LeftButton);
        QVERIFY(!value1->isReadOnly());
        QCOMPARE(value1->cursor().shape(), Qt::IBeamCursor);
        // Looks at the dataset behind the boxes: the emptied values must be null there, and the
        // operator must be the last one chosen.
        Dataset &criteria = dialog->Q_Criterio;
        QVERIFY(criteria.field("VALOR1").isNull() && criteria.field("VALOR2").isNull());
        QCOMPARE(criteria.field("OPERADOR").asString(), QString("IGUAL"));
    });
    QCOMPARE(TF_FiltroGlobal2::operatorNames(),
             QStringList({"CONTENDO", "DENTRO", "DIFERENTE", "ENTRE", "FINALIZADO", "IGUAL", "INICIADO", "MAIOR",
                          "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"}));
}

void TestFilterDialog::keyboard()
{
    openList();
    QList<QWidget *> visited;
    QList<QWidget *> expected;
    QString defaults;
    int rowsAfterDelete = -1;
    // The second argument replaces the click on B_Filtro: here the dialog is opened with Ctrl+F
    // from the grid.
    inDialog(
        [&](TF_FiltroGlobal2 *dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Filtro"));
            QTest::keyClick(dialog, Qt::Key_Insert);
            QCOMPARE(dialog->criterionRowCount(), 1);
            defaults = QStringList({combo(dialog, 0, "DBComboBox3")->currentText(),
                                    combo(dialog, 0, "DBComboBox1")->currentText(),
                                    combo(dialog, 0, "DBComboBox2")->currentText()})
                           .join(u' ');
            // The path of the focus from the new row's connector: one Return each to the field,
            // the operator and the first value.
            expected = {combo(dialog, 0, "DBComboBox1"), combo(dialog, 0, "DBComboBox2"), edit(dialog, 0, "DBEdit1")};
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                visited.append(QApplication::focusWidget());
            }
            // Typed wherever the third Return has led, completing the criterion ID IGUAL 2 that
            // the default choices began.
            QTest::keyClicks(QApplication::focusWidget(), "2");
            // Ctrl+Del removes the criterion even from a value box.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
            // Puts the focus in the second row, so Ctrl+Del must remove that one and leave the
            // criterion already typed.
            edit(dialog, 1, "DBEdit1")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
            rowsAfterDelete = dialog->criterionRowCount();
            // A mnemonic clicks its button after a short animation.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(!dialog->isVisible());
        },
        [this] { QTest::keyClick(m_list->grid->view(), Qt::Key_F, Qt::ControlModifier); });
    QCOMPARE(defaults, QString("E ID IGUAL"));
    QCOMPARE(visited, expected);
    QCOMPARE(rowsAfterDelete, 1);
    QCOMPARE(sortedIds(), QString("2"));

    bool closedByEsc = false;
    // Shortcuts work in the active window only, so the list is activated again after the dialog
    // has closed.
    QApplication::setActiveWindow(m_list.get());
    inDialog(
        [&](TF_FiltroGlobal2 *dialog) {
            // The 3 must be forgotten: after Esc both the list and the saved criterion still hold
            // 2.
            typeInto(edit(dialog, 0, "DBEdit1"), "3");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closedByEsc = !dialog->isVisible();
        },
        [this] { QTest::keyClick(m_list->grid->view(), Qt::Key_F, Qt::ControlModifier); });
    QVERIFY(closedByEsc);
    QCOMPARE(sortedIds(), QString("2"));
    QCOMPARE(m_list->Q_Criterio_Filtro2.field("VALOR1").asString(), QString("2"));
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
}

QTEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"
