// The simple dialog windows' keyboard: Enter from field to field, Esc to close.

#include "platform/db/Dataset.h"
#include "platform/ui/C_Form5.h"
#include "platform/ui/DataGrid.h"

#include "TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

// Checks how a simple dialog window handles Enter and Esc, with two line edits, a memo and a grid
// in its client area, created in the order the focus follows. Each test puts the focus on a
// control, sends real key events to it and looks at where the focus, the text or the grid's column
// ends up. Fields are disabled to shape the path Enter has to take. The window, the dataset behind
// the grid and the database are built anew for each test.
class TestSingleForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enterWrapsFromTheLastField();
    void enterSkipsDisabledFields();
    void enterInAMemoMakesANewLine();
    void enterInAGridMovesToTheNextColumn();
    void escClosesFromAnyControl();

private:
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
    std::unique_ptr<TF_Single_Form5> m_window;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    DataGrid *m_grid = nullptr;
};

void TestSingleForm::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_dataset = std::make_unique<Dataset>(m_database->db());
    // One row with three columns is enough for the grid test to walk along.
    m_dataset->setSql("select 1 a, 2 b, 3 c from dual");
    m_dataset->open();
    m_window = std::make_unique<TF_Single_Form5>();
    auto *layout = new QVBoxLayout(m_window->clientArea());
    m_first = new QLineEdit(m_window->clientArea());
    m_second = new QLineEdit(m_window->clientArea());
    m_memo = new QPlainTextEdit(m_window->clientArea());
    m_grid = new DataGrid(m_window->clientArea());
    m_grid->setDataset(*m_dataset, {{"A", "A"}, {"B", "B"}, {"C", "C"}});
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    layout->addWidget(m_memo);
    layout->addWidget(m_grid);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // Qt reports no focus widget while the application has no active window, so the focus checks
    // depend on this wait. If it fails in init, the test itself is not run.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestSingleForm::cleanup()
{
    // The window goes first, as its grid shows the dataset, and the dataset goes before the
    // database it was opened on.
    m_window.reset();
    m_dataset.reset();
    m_database.reset();
}

void TestSingleForm::enterWrapsFromTheLastField()
{
    // With the memo and the grid disabled, the second edit is the last field that can take the
    // focus, so Enter has to go round to the first.
    m_memo->setEnabled(false);
    m_grid->setEnabled(false);
    m_second->setFocus();
    QTest::keyClick(m_second, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_first);
}

void TestSingleForm::enterSkipsDisabledFields()
{
    m_second->setEnabled(false);
    m_first->setFocus();
    // The keypad's Enter is a key of its own in Qt, apart from Return, and must move the focus
    // too.
    QTest::keyClick(m_first, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), m_memo);
}

void TestSingleForm::enterInAMemoMakesANewLine()
{
    m_memo->setFocus();
    QTest::keyClicks(m_memo, "linha 1");
    QTest::keyClick(m_memo, Qt::Key_Return);
    QTest::keyClicks(m_memo, "linha 2");
    QCOMPARE(QApplication::focusWidget(), m_memo);
    // The text shows that Return reached the memo and was not taken as a move to the next field.
    QCOMPARE(m_memo->toPlainText(), QString("linha 1\nlinha 2"));
}

void TestSingleForm::enterInAGridMovesToTheNextColumn()
{
    m_grid->view()->setFocus();
    // Column 2 is the last, so the first Return wraps to column 0 and the second goes on to 1,
    // with the focus still in the grid.
    m_grid->view()->setCurrentIndex(m_grid->model()->index(0, 2));
    QTest::keyClick(m_grid->view(), Qt::Key_Return);
    QCOMPARE(m_grid->currentColumn(), 0);
    QTest::keyClick(m_grid->view(), Qt::Key_Return);
    QCOMPARE(m_grid->currentColumn(), 1);
    QCOMPARE(QApplication::focusWidget(), m_grid->view());
}

void TestSingleForm::escClosesFromAnyControl()
{
    // The memo keeps Return for itself, but Esc pressed in it must still close the window.
    m_memo->setFocus();
    QTest::keyClick(m_memo, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestSingleForm)
#include "tst_singleform.moc"
