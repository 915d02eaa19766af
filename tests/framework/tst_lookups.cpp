// The lookup dialogs, driven as a user drives them over a small table.

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "services/U_Datamodule_Library.h"

#include "TestDatabase.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// The quoted aliases become the column titles, which the tests then use to pick a field, locate a
// row or sort. There is no order by, so the expected lists rely on rows coming back in the order
// init() inserted them.
const QString products = "select codigo \"Código\", descricao \"Descrição\" from produto_lookup";

// Reads what the grid displays, not the raw values, so numeric codes come back as text such as
// "1". The column counts from 0, unlike the result column passed to Open(), which counts from 1.
// An empty grid gives an empty list.
QStringList gridColumn(DataGrid *grid, int column = 0)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values.append(grid->model()->displayText(row, column));
    return values;
}

// Any text other than "M" or "N" selects the identical case, so a mistyped letter in a data row
// would go unnoticed.
void chooseCase(LookupDialog *dialog, const QString &letterCase)
{
    (letterCase == "M"       ? dialog->RadioMaiuscula
         : letterCase == "N" ? dialog->RadioMinuscula
                             : dialog->RadioIdentico)
        ->setChecked(true);
}

} // namespace

// Most tests follow one pattern: a ModalWatcher is given a callback, Open() is called and blocks
// while the callback works the dialog, and the checks come once Open() has returned. Results leave
// the callback through captured locals, because a failing QCOMPARE or QVERIFY returns only from
// the function it stands in; inside the lambda it would skip the click that closes the dialog. The
// F_ dialogs are not created here and outlive a single test, so whatever a test leaves on them can
// reach the next one.
class TestLookups : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and again for each data row,
    // so every row starts from a newly filled table.
    void init();
    void cleanup();

    // Qt Test pairs a test with its data by name: the function ending in _data fills the table
    // that the function without the suffix fetches from.
    void search_data();
    void search();
    void wordNeverBecomesStatementText();
    void aPastedHugeWordIsCutToTheLongestText();
    void confirmReturnsTheResultColumn_data();
    void confirmReturnsTheResultColumn();
    void singleRowConfirmsAtOnce();
    void twoRowsStayOpenOnTheFirst();
    void enterInTheWordSearchesOnce();
    void enterOutsideTheWordConfirms_data();
    void enterOutsideTheWordConfirms();
    void columnsShowTheirTitlesAndValues();
    void sortAndSearchKeepEachOther();
    void rowIdIsHiddenInTheMainLookup();
    void nextOpeningListsEveryRowWithTheFormerWord();
    void rejectedStatementShowsNoDialog();
    void firstGenerationSearchAndResults();
    void restoringAMinimisedLookupKeepsTheSearch();
    void firstGenerationSortAlternates();
    void firstGenerationBadSortIsPutBack();

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

void TestLookups::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->createTable("create table main.produto_lookup (codigo NUMBER, descricao VARCHAR2(40))");
    // The rows are chosen to tell the searches apart: 1 and 2 differ only in letter case, 3 is the
    // bare word the others contain, 4 holds an apostrophe (doubled here for SQL), and 5 shares no
    // text with the first three.
    m_fixture->exec("insert into main.produto_lookup values (1, 'xABCx'), (2, 'xabcx'), (3, 'abc'), "
                    "(4, 'O''BRIEN'), (5, 'DEF')");
}

void TestLookups::cleanup() { m_fixture.reset(); }

void TestLookups::search_data()
{
    QTest::addColumn<QString>("letterCase"); // M upper, N lower, I identical
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("found");
    // Ignoring case, "abc" lies within xABCx, xabcx and abc, so codes 1, 2 and 3 are expected.
    QTest::newRow("upper case containing finds both cases") << "M"
                                                            << "Contendo"
                                                            << "abc" << QStringList{"1", "2", "3"};
    // Same word as the row above, but only code 3 equals it exactly.
    QTest::newRow("identical equal finds only the value") << "I"
                                                          << "="
                                                          << "abc" << QStringList{"3"};
    // With the blanks kept, no description would begin with the word. Once trimmed it matches code
    // 3 only, since codes 1 and 2 begin with x.
    QTest::newRow("trimmed word") << "M"
                                  << "Iniciado"
                                  << "  abc  " << QStringList{"3"};
    // After trimming nothing is left to search for, and an empty word must not filter the list.
    QTest::newRow("blanks only list every row") << "M"
                                                << "Iniciado"
                                                << "   " << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("apostrophe searched literally") << "M"
                                                   << "Contendo"
                                                   << "o'b" << QStringList{"4"};
    // The word is given in upper case with the lower case option, so "CX" has to match the endings
    // of both xABCx and xabcx.
    QTest::newRow("ending with") << "N"
                                 << "Finalizado"
                                 << "CX" << QStringList{"1", "2"};
    // Taken literally, a%c would match nothing in the table; as a pattern it matches abc.
    QTest::newRow("percent keeps its pattern meaning") << "I"
                                                       << "Iniciado"
                                                       << "a%c" << QStringList{"3"};
    // The underscore stands for one character, so abc and xabcx match. xABCx does not, because
    // case counts here.
    QTest::newRow("underscore keeps its pattern meaning") << "I"
                                                          << "Contendo"
                                                          << "a_c" << QStringList{"2", "3"};
    // Text comparison, not numeric: the two longer values beginning with x sort after "x", while
    // abc, O'BRIEN and DEF sort before it.
    QTest::newRow("greater than") << "I"
                                  << ">"
                                  << "x" << QStringList{"1", "2"};
    QTest::newRow("nothing found") << "M"
                                   << "="
                                   << "zzz" << QStringList{};
}

void TestLookups::search()
{
    QFETCH(QString, letterCase);
    QFETCH(QString, operation);
    QFETCH(QString, word);
    QFETCH(QStringList, found);
    QStringList listed;
    // The watcher has to exist before Open() is called, since Open() does not return until the
    // dialog is closed.
    ModalWatcher watcher([&](QWidget *) {
        TF_PesquisaGlobal2 *dialog = &F_PesquisaGlobal2.window();
        chooseCase(dialog, letterCase);
        dialog->ComboBox1->setCurrentText("Descrição");
        dialog->ComboBox2->setCurrentText(operation);
        dialog->Word_Search->setText(word);
        QTest::mouseClick(dialog->B_Pesquisa, Qt::LeftButton);
        listed = gridColumn(dialog->DBGrid1);
        // Cancelling lets Open() return and makes its result null, so the list must be copied from
        // the grid before this click.
        QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton);
    });
    QVERIFY(F_PesquisaGlobal2->Open(products, 1, 2, 1, pgStyle::pgWordSearch).isNull());
    QCOMPARE(listed, found);
}

void TestLookups::wordNeverBecomesStatementText()
{
    // Spliced into the statement, the apostrophe would end the literal and OR 1=1 would list every
    // row. Bound as a parameter, it is just a text that no description contains.
    const QString word = "ZZ' OR 1=1 --";
    QString statement;
    QStringList listed;
    ModalWatcher watcher([&](QWidget *) {
        F_PesquisaGlobal2->Word_Search->setText(word);
        F_PesquisaGlobal2->B_Pesquisa->click();
        statement = F_PesquisaGlobal2->lookupRows.sql().join('\n');
        listed = gridColumn(F_PesquisaGlobal2->DBGrid1);
        F_PesquisaGlobal2->reject();
    });
    F_PesquisaGlobal2->Open(products, 1, 2, 1, pgStyle::pgWordSearch);
    QVERIFY(!statement.contains("ZZ"));
    // The callback chooses neither a field nor a letter case, so this text also depends on the
    // dialog opening on Descrição with the upper case option.
    QVERIFY(statement.contains("WHERE Upper(\"Descrição\") LIKE :WordSearch"));
    QVERIFY(listed.isEmpty());
}

// No column holds more than 4,000 characters: a longer word (a paste gone wrong) finds nothing
// rather than failing in the engine.
void TestLookups::aPastedHugeWordIsCutToTheLongestText()
{
    int kept = 0;
    // Starts with a marker so that the comparison with an empty list cannot pass when the search
    // never ran.
    QStringList listed{"not searched"};
    ModalWatcher watcher([&](QWidget *) {
        F_PesquisaGlobal2->Word_Search->setFocus();
        // Goes through the clipboard and Ctrl+V because that is how such a word arrives. The field
        // needs the focus first, and the text is far longer than the 4000 characters expected to
        // remain.
        QApplication::clipboard()->setText(QString(32768, u'Ç'));
        QTest::keyClick(F_PesquisaGlobal2->Word_Search, Qt::Key_V, Qt::ControlModifier);
        kept = int(F_PesquisaGlobal2->Word_Search->text().size());
        F_PesquisaGlobal2->B_Pesquisa->click();
        listed = gridColumn(F_PesquisaGlobal2->DBGrid1);
        F_PesquisaGlobal2->reject();
    });
    F_PesquisaGlobal2->Open(products, 1, 2, 1, pgStyle::pgWordSearch);
    QCOMPARE(kept, 4000);
    QCOMPARE(listed, QStringList());
    // An empty grid alone could also follow a failed query, so the error window must have stayed
    // empty too.
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

void TestLookups::confirmReturnsTheResultColumn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    // Every way out other than OK on a row must give a null QVariant, which the caller can tell
    // apart from a chosen value.
    QTest::newRow("OK on a row") << "ok" << QVariant("abc");
    QTest::newRow("cancel") << "cancel" << QVariant();
    QTest::newRow("escape") << "esc" << QVariant();
    QTest::newRow("close box") << "close" << QVariant();
    QTest::newRow("OK on an empty grid") << "empty" << QVariant();
}

void TestLookups::confirmReturnsTheResultColumn()
{
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    ModalWatcher watcher([&](QWidget *window) {
        // Key clicks and focus depend on the window being active, which a test run does not
        // guarantee by itself.
        QApplication::setActiveWindow(window);
        TF_PesquisaGlobal2 *dialog = &F_PesquisaGlobal2.window();
        // Stands on code 3 before every way out, so a null result from cancel, Escape or the close
        // box cannot be explained by there being no current row.
        dialog->lookupRows.locate("Código", 3);
        if (how == "ok")
            dialog->B_OK->click();
        else if (how == "cancel")
            dialog->B_Cancela->click();
        else if (how == "esc")
            QTest::keyClick(dialog->Word_Search, Qt::Key_Escape);
        else if (how == "close")
            window->close();
        else {
            // No description equals "nada", so OK is pressed with no row to take a value from.
            dialog->ComboBox2->setCurrentText("=");
            dialog->Word_Search->setText("nada");
            dialog->B_Pesquisa->click();
            dialog->B_OK->click();
        }
    });
    // Result column 2 is the description, so code 3 yields "abc" and not 3.
    QCOMPARE(F_PesquisaGlobal2->Open(products, 2, 2, 1, pgStyle::pgWordSearch), expected);
    // Checked for each way out: the query must not stay open after the dialog has closed.
    QVERIFY(!F_PesquisaGlobal2->lookupRows.isOpen());
}

// The callback never presses OK or closes the dialog. "DEF" matches one row, and the search itself
// must confirm it and return code 5.
void TestLookups::singleRowConfirmsAtOnce()
{
    ModalWatcher watcher([](QWidget *) {
        F_PesquisaGlobal5->ComboBox2->setCurrentText("=");
        F_PesquisaGlobal5->RadioIdentico->setChecked(true);
        F_PesquisaGlobal5->Word_Search->setText("DEF");
        F_PesquisaGlobal5->B_Localiza->click();
    });
    QCOMPARE(F_PesquisaGlobal5->Open(products, 1, 2, 3, pgStyle::pgWordSearch, QString()).toInt(), 5);
}

// Counterpart of the single row case: "cx" in upper case ends both xABCx and xabcx, and with two
// rows the choice is left to the user.
void TestLookups::twoRowsStayOpenOnTheFirst()
{
    bool stillOpen = false;
    int currentRow = -1;
    ModalWatcher watcher([&](QWidget *window) {
        F_PesquisaGlobal5->RadioMaiuscula->setChecked(true);
        F_PesquisaGlobal5->ComboBox2->setCurrentText("Finalizado");
        F_PesquisaGlobal5->Word_Search->setText("cx");
        F_PesquisaGlobal5->B_Localiza->click();
        stillOpen = window->isVisible();
        currentRow = F_PesquisaGlobal5->lookupRows.recNo();
        F_PesquisaGlobal5->reject();
    });
    F_PesquisaGlobal5->Open(products, 1, 2, 3, pgStyle::pgWordSearch, QString());
    QVERIFY(stillOpen);
    // recNo() counts from 0 here, so 0 is the first row found.
    QCOMPARE(currentRow, 0);
    QVERIFY(m_fixture->messageBoxes().messages().isEmpty());
}

void TestLookups::enterInTheWordSearchesOnce()
{
    int opens = 0;
    QWidget *focusAfter = nullptr;
    ModalWatcher watcher([&](QWidget *window) {
        QApplication::setActiveWindow(window);
        // Set inside the callback, after Open() has already run its own query, so that only
        // searches made from here on are counted.
        F_PesquisaGlobal2->lookupRows.afterOpen = [&](Dataset &) { ++opens; };
        F_PesquisaGlobal2->Word_Search->setText("abc");
        QTest::keyClick(F_PesquisaGlobal2->Word_Search, Qt::Key_Return);
        // After the search the focus must be in the grid, so that a second Enter confirms the row
        // instead of searching again.
        focusAfter = QApplication::focusWidget();
        QTest::keyClick(F_PesquisaGlobal2->DBGrid1->view(), Qt::Key_Return);
    });
    const QVariant chosen = F_PesquisaGlobal2->Open(products, 1, 2, 1, pgStyle::pgWordSearch);
    // The handler refers to the local variable opens, while the dialog lives on after this
    // function; left in place, it would write to a dead variable at the next opening.
    F_PesquisaGlobal2->lookupRows.afterOpen = nullptr;
    QCOMPARE(opens, 1);
    QCOMPARE(focusAfter, F_PesquisaGlobal2->DBGrid1->view());
    QCOMPARE(chosen.toInt(), 1);
}

void TestLookups::enterOutsideTheWordConfirms_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    // Two dialogs times six controls give twelve rows, each named after its pair.
    for (const char *dialog : {"F_PesquisaGlobal5", "F_PesquisaGlobal2"})
        for (const char *control : {"field list", "operator list", "upper case", "lower case", "identical", "grid"})
            QTest::addRow("%s, %s", dialog, control) << QString(dialog) << QString(control);
}

void TestLookups::enterOutsideTheWordConfirms()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    // The casts give both branches the common base type, which the conditional operator needs.
    LookupDialog *lookup = dialog == "F_PesquisaGlobal5" ? static_cast<LookupDialog *>(&F_PesquisaGlobal5.window())
                                                         : static_cast<LookupDialog *>(&F_PesquisaGlobal2.window());
    const QMap<QString, QWidget *> controls{
        {"field list", lookup->ComboBox1},      {"operator list", lookup->ComboBox2},
        {"upper case", lookup->RadioMaiuscula}, {"lower case", lookup->RadioMinuscula},
        {"identical", lookup->RadioIdentico},   {"grid", lookup->DBGrid1->view()}};
    ModalWatcher watcher([&](QWidget *window) {
        QApplication::setActiveWindow(window);
        // Code 4 is not the first row, so the test also shows that Enter returns the current row
        // and not simply the top one.
        lookup->lookupRows.locate("Código", 4);
        QWidget *focused = controls.value(control);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        // Without this the test would hang in Open() when Enter is ignored. Rejecting gives a null
        // result, which converts to 0 and fails the comparison with 4.
        if (window->isVisible())
            lookup->reject(); // Enter did nothing
    });
    // The two Open() functions take different arguments, so the call cannot go through the base
    // class pointer.
    const QVariant chosen = dialog == "F_PesquisaGlobal5"
        ? F_PesquisaGlobal5->Open(products, 1, 2, 3, pgStyle::pgWordSearch, QString())
        : F_PesquisaGlobal2->Open(products, 1, 2, 1, pgStyle::pgWordSearch);
    QCOMPARE(chosen.toInt(), 4);
}

void TestLookups::columnsShowTheirTitlesAndValues()
{
    // Adds long descriptions so that one column has values wider than its title, while the code
    // column has a title wider than its one-digit values. Both kinds must fit.
    m_fixture->exec("insert into main.produto_lookup values (6, 'SOBRA DE PRODUCAO'), "
                    "(7, 'SOBRA DE PRODUCAO COM APROVACAO')");
    bool wholeTexts = false;
    ModalWatcher watcher([&](QWidget *) {
        DataGrid *grid = F_PesquisaGlobal5->DBGrid1;
        // Wrapping is checked as well, because a wrapped text could be cut off even in a column
        // that passes the width check.
        wholeTexts = !grid->view()->wordWrap();
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            wholeTexts = wholeTexts && grid->view()->columnWidth(column) >= grid->neededWidth(column);
        F_PesquisaGlobal5->reject();
    });
    F_PesquisaGlobal5->Open("select descricao \"Movimentacao\", codigo \"Código\" from produto_lookup", 2, 1, 1,
                            pgStyle::pgWordSearch, QString());
    QVERIFY(wholeTexts);
}

void TestLookups::sortAndSearchKeepEachOther()
{
    QStringList afterSortThenSearch;
    QStringList afterSearchThenSort;
    ModalWatcher watcher([&](QWidget *) {
        TF_PesquisaGlobal2 *dialog = &F_PesquisaGlobal2.window();
        // Calls the grid's title handler directly with the column title, in place of a mouse click
        // on the header.
        dialog->DBGrid1->onTitleClick("Descrição");
        dialog->ComboBox2->setCurrentText("Contendo");
        dialog->Word_Search->setText("b");
        dialog->B_Pesquisa->click();
        afterSortThenSearch = gridColumn(dialog->DBGrid1, 1);
        // The second sort comes after the search and must reorder the four rows found, not bring
        // back the whole table.
        dialog->DBGrid1->onTitleClick("Código");
        afterSearchThenSort = gridColumn(dialog->DBGrid1, 1);
        dialog->reject();
    });
    F_PesquisaGlobal2->Open(products, 1, 2, 1, pgStyle::pgWordSearch);
    // Four descriptions contain b in either case; DEF does not. By description, capital O sorts
    // before small letters, giving O'BRIEN, abc, xABCx, xabcx. By code the same four come as 1, 2,
    // 3, 4, and DEF is still missing, so the search survived the sort.
    QCOMPARE(afterSortThenSearch, QStringList({"O'BRIEN", "abc", "xABCx", "xabcx"}));
    QCOMPARE(afterSearchThenSort, QStringList({"xABCx", "xabcx", "abc", "O'BRIEN"}));
}

void TestLookups::rowIdIsHiddenInTheMainLookup()
{
    // An ordinary computed column carries the title ROWID, so hiding it can depend only on that
    // name.
    const QString withRowId =
        "select codigo \"Código\", descricao \"Descrição\", codigo * 10 \"ROWID\" from produto_lookup";
    QStringList offered5, offered2;
    int columns5 = 0;
    ModalWatcher watcher5([&](QWidget *) {
        for (int i = 0; i < F_PesquisaGlobal5->ComboBox1->count(); ++i)
            offered5.append(F_PesquisaGlobal5->ComboBox1->itemText(i));
        columns5 = F_PesquisaGlobal5->DBGrid1->model()->columnCount();
        F_PesquisaGlobal5->reject();
    });
    F_PesquisaGlobal5->Open(withRowId, 1, 2, 3, pgStyle::pgWordSearch, QString());
    QCOMPARE(offered5, QStringList({"Código", "Descrição"}));
    // The column must be gone from the grid as well as from the field list.
    QCOMPARE(columns5, 2);
    ModalWatcher watcher2([&](QWidget *) {
        for (int i = 0; i < F_PesquisaGlobal2->ComboBox1->count(); ++i)
            offered2.append(F_PesquisaGlobal2->ComboBox1->itemText(i));
        F_PesquisaGlobal2->reject();
    });
    F_PesquisaGlobal2->Open(withRowId, 1, 2, 1, pgStyle::pgWordSearch);
    // The other dialog does not hide it and still offers all three fields.
    QCOMPARE(offered2, QStringList({"Código", "Descrição", "ROWID"}));
}

// The first opening leaves a word, "=" and the identical case behind. The second must keep the
// word but not apply it, or only code 3 would be listed instead of all five rows.
void TestLookups::nextOpeningListsEveryRowWithTheFormerWord()
{
    ModalWatcher first([](QWidget *) {
        F_PesquisaGlobal5->Word_Search->setText("abc");
        F_PesquisaGlobal5->ComboBox2->setCurrentText("=");
        F_PesquisaGlobal5->RadioIdentico->setChecked(true);
        F_PesquisaGlobal5->B_Localiza->click(); // one row: confirmed
    });
    QCOMPARE(F_PesquisaGlobal5->Open(products, 1, 2, 3, pgStyle::pgWordSearch, QString()).toInt(), 3);
    int rows = 0;
    QString selected;
    ModalWatcher second([&](QWidget *) {
        rows = F_PesquisaGlobal5->DBGrid1->model()->rowCount();
        selected = F_PesquisaGlobal5->Word_Search->selectedText();
        F_PesquisaGlobal5->reject();
    });
    F_PesquisaGlobal5->Open(products, 1, 2, 3, pgStyle::pgWordSearch, QString());
    QCOMPARE(rows, 5);
    // The former word is wholly selected, so typing replaces it.
    QCOMPARE(selected, QString("abc"));
    QVERIFY(F_PesquisaGlobal5->B_Localiza->isEnabled());
}

void TestLookups::rejectedStatementShowsNoDialog()
{
    bool shown = false;
    // Should a window appear after all, it is noted and closed, so the test fails instead of
    // blocking.
    ModalWatcher watcher([&](QWidget *window) {
        shown = true;
        window->close();
    });
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, F_PesquisaGlobal5->Open("select * from nao_existe", 1, 1, 1, pgStyle::pgWordSearch, QString()));
    // Lets the event loop run for a moment, so that a window shown late would still be noticed
    // before the check.
    QTest::qWait(30);
    QVERIFY(!shown);
}

void TestLookups::firstGenerationSearchAndResults()
{
    // This dialog takes its statement, word flag and result column as members set before Open(),
    // which has no arguments. The statement compares in upper case, so the typed word has to be
    // converted to match.
    F_PesquisaGlobal->lookupRows.setSql(
        "select codigo, descricao from produto_lookup where upper(descricao) like :WordSearch");
    F_PesquisaGlobal->WordSearch = true;
    F_PesquisaGlobal->ResultField = 2;
    QStringList listed;
    ModalWatcher watcher([&](QWidget *) {
        F_PesquisaGlobal->RadioButton2->setChecked(true);
        // The outer blanks must be trimmed and the small o raised: " o' " is expected to find
        // O'BRIEN, and the apostrophe must not break the statement.
        F_PesquisaGlobal->Word_Search->setText(" o' ");
        F_PesquisaGlobal->B_Pesquisa->click();
        listed = gridColumn(F_PesquisaGlobal->DBGrid1, 1);
        F_PesquisaGlobal->B_OK->click();
    });
    QCOMPARE(F_PesquisaGlobal->Open().toString(), QString("O'BRIEN"));
    QCOMPARE(listed, QStringList{"O'BRIEN"});
    // Other columns of the chosen row can still be read after the dialog has closed; column 1 is
    // the code.
    QCOMPARE(F_PesquisaGlobal->GetResults(1).toInt(), 4);
}

void TestLookups::restoringAMinimisedLookupKeepsTheSearch()
{
    F_PesquisaGlobal->lookupRows.setSql(
        "select codigo, descricao from produto_lookup where upper(descricao) like :WordSearch");
    F_PesquisaGlobal->WordSearch = true;
    F_PesquisaGlobal->ResultField = 2;
    QString wordAfterRestore;
    ModalWatcher watcher([&](QWidget *window) {
        F_PesquisaGlobal->Word_Search->setText("def");
        // Minimising and restoring shows the window again within the same opening, and that must
        // not reset the word as a new opening might.
        window->showMinimized();
        window->showNormal();
        wordAfterRestore = F_PesquisaGlobal->Word_Search->text();
        F_PesquisaGlobal->B_Cancela->click();
    });
    F_PesquisaGlobal->Open();
    QCOMPARE(wordAfterRestore, QString("def"));
}

void TestLookups::firstGenerationSortAlternates()
{
    // The statement is given as two lines with its own where clause, which the added order by must
    // follow. Codes 1 to 3 are enough to tell the directions apart.
    F_PesquisaGlobal->lookupRows.setSql(
        QStringList{"select codigo, descricao from produto_lookup", "where codigo < 4"});
    F_PesquisaGlobal->WordSearch = false;
    QStringList statements;
    QStringList orders;
    ModalWatcher watcher([&](QWidget *) {
        // Three sorts on the same column: ascending, descending, then ascending again, so the
        // direction must keep alternating and not stop after one reversal.
        for (int click = 0; click < 3; ++click) {
            F_PesquisaGlobal->OrdenaPelaColuna("CODIGO");
            statements.append(F_PesquisaGlobal->lookupRows.sql().join(' '));
            orders.append(gridColumn(F_PesquisaGlobal->DBGrid1).join(','));
        }
        F_PesquisaGlobal->reject();
    });
    F_PesquisaGlobal->Open();
    // Only the first statement is compared as text; the later ones are judged by row order. The
    // trailing SQL comment names the direction and has no effect on the query.
    QCOMPARE(statements.first(),
             QString("select codigo, descricao from produto_lookup\n where codigo < 4 order by "
                     "\"CODIGO\" ASC /* ORDER ASC */"));
    QCOMPARE(orders, QStringList({"1,2,3", "3,2,1", "1,2,3"}));
}

void TestLookups::firstGenerationBadSortIsPutBack()
{
    F_PesquisaGlobal->lookupRows.setSql("select codigo, descricao from produto_lookup");
    F_PesquisaGlobal->WordSearch = false;
    int rowsAfter = 0;
    ModalWatcher watcher([&](QWidget *) {
        // The sort names a column the query lacks. Running it through EventGuard keeps the failure
        // from leaving the callback, so the dialog can still be inspected and closed.
        EventGuard::run([] { F_PesquisaGlobal->OrdenaPelaColuna("NAO_EXISTE"); });
        rowsAfter = F_PesquisaGlobal->DBGrid1->model()->rowCount();
        F_PesquisaGlobal->reject();
    });
    F_PesquisaGlobal->Open();
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{"Erro no filtro!"});
    // All five rows must be listed again, which needs a working statement back in place after the
    // failed one.
    QCOMPARE(rowsAfter, 5);
}

// Supplies main() with a QApplication, which the widgets need. The moc include must follow because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
