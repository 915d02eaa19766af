/*
 * Runs a modal lookup over a statement the caller has put in lookupRows, and returns one column of
 * the row the user confirms. The statement, ResultField and WordSearch have to be set before Open,
 * because showEvent runs the query as the window appears. From then on the grid, the word search
 * and the column sort all work on that one dataset: a search changes the parameter and reopens it,
 * a sort rewrites its SQL text. Open copies the confirmed row into m_results before closing the
 * dataset, which is why GetResults still answers afterwards.
 */
#include "framework/C_PesquisaGlobal.h"

#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/ToolbarStrip.h"
#include "platform/ui/WindowEvents.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

SharedWindow<TF_PesquisaGlobal> F_PesquisaGlobal;

namespace {

const QString wordParameter = QStringLiteral("WordSearch");

// The statement split into what comes before WHERE, the condition and the ordering.
struct StatementParts
{
    QString head;
    QString condition;
    QString ordering;
};

// Keywords are located in a lower-cased copy but the parts are cut from the original, so names and
// literals keep their case. The first occurrence of each keyword counts.
StatementParts split(const QString &statement)
{
    const QString lower = statement.toLower();
    const qsizetype where = lower.indexOf(QLatin1String("where"));
    const qsizetype orderBy = lower.indexOf(QLatin1String("order by"));
    // The statement ends with its line break, which belongs to no part.
    const qsizetype end = statement.size() - 1;
    StatementParts parts;
    parts.head = statement.left(where >= 0 ? where : orderBy >= 0 ? orderBy : statement.size());
    if (where >= 0) {
        // Skips "where" and the one character after it. In "select A from T where X = 1 order by
        // A" plus its line break, where is 16 and orderBy 28, so the condition is the 6 characters
        // from 22, "X = 1 " with its trailing space.
        const qsizetype from = where + 6;
        parts.condition = statement.mid(from, (orderBy >= 0 ? orderBy : end) - from);
    }
    if (orderBy >= 0) {
        // Skips "order by" and one separator: in the same example from is 37 and end is 38, which
        // leaves "A".
        const qsizetype from = orderBy + 9;
        parts.ordering = statement.mid(from, end - from);
    }
    return parts;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent),
      lookupRows(moduleDatabase()),
      m_searchRow(new QWidget(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(426, 336);
    auto *toolbar = new ToolbarStrip(this);
    B_OK = toolbar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_Cancela = toolbar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);

    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), m_searchRow);
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), m_searchRow);
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), m_searchRow);
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    Word_Search = new QLineEdit(QStringLiteral("%"), m_searchRow);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton(m_searchRow);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    // Without focus of its own, a click on the button leaves the cursor where the user was typing.
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    EventGuard::connect(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal::search);
    auto *row = new QGridLayout(m_searchRow);
    row->addWidget(new QLabel(QStringLiteral("Modo de Pesquisa:"), m_searchRow), 0, 0);
    row->addWidget(RadioButton1, 0, 1);
    row->addWidget(RadioButton2, 0, 2);
    row->addWidget(RadioButton3, 0, 3);
    row->addWidget(Word_Search, 1, 0, 1, 3);
    row->addWidget(B_Pesquisa, 1, 3);

    DBGrid1 = new DataGrid(this);
    DBGrid1->onTitleClick = [this](const QString &field) { OrdenaPelaColuna(field); };
    connect(DBGrid1->view(), &QAbstractItemView::doubleClicked, B_OK, &QToolButton::click);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_searchRow);
    layout->addWidget(DBGrid1, 1);

    Pesquisar1 = new QAction(QStringLiteral("&Pesquisar"), this);
    Pesquisar1->setShortcut(Qt::Key_F3);
    connect(Pesquisar1, &QAction::triggered, B_Pesquisa, &QToolButton::click);
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setShortcut(Qt::Key_Escape);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QToolButton::click);
    addActions({Pesquisar1, Cancela1});
    Word_Search->installEventFilter(this);
}

// Enter in the search box searches and moves to the grid. Returning true keeps the key from
// reaching keyPressEvent, which would confirm the dialog; a second Enter, now in the grid, does
// confirm.
bool TF_PesquisaGlobal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Word_Search || !isEnterKey(event))
        return QDialog::eventFilter(watched, event);
    B_Pesquisa->click();
    DBGrid1->setFocus();
    return true;
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent *event)
{
    // The grid and the search-mode buttons leave Enter to the window, which confirms.
    if (isEnterKey(event))
        B_OK->click();
    else
        QDialog::keyPressEvent(event);
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!opensWindow(event))
        return;
    EventGuard::run([this] {
        // F3 clicks B_Pesquisa, and click() works even on a hidden button, so hiding the row would
        // not be enough to stop a search when the statement has no word parameter.
        Pesquisar1->setEnabled(WordSearch);
        Word_Search->clear();
        m_searchRow->setVisible(WordSearch);
        if (WordSearch) {
            Word_Search->setFocus();
            // Has to come before reopen, which runs the statement with this value. The box was
            // just cleared, so in the "Conteúdo" mode the first run uses "%%".
            setWordParameter();
        }
        reopen();
    });
}

// Builds the pattern from the upper-cased, trimmed text: " ana " gives "%ANA%", "ANA%" or "%ANA"
// depending on the mode. Matching the case of the column is left to the caller's statement.
void TF_PesquisaGlobal::setWordParameter()
{
    const QString w = Word_Search->text().toUpper().trimmed();
    const QString value = RadioButton2->isChecked() ? w + u'%' : RadioButton3->isChecked() ? u'%' + w : u'%' + w + u'%';
    lookupRows.setParam(wordParameter, value);
}

void TF_PesquisaGlobal::reopen()
{
    lookupRows.close();
    lookupRows.open();
    // The columns are rebuilt after each open because they come from the fields of whatever
    // statement the caller supplied.
    QList<GridColumn> columns;
    for (const Field &field : lookupRows.fields())
        columns.append({field.name(), field.name(), 0});
    DBGrid1->setDataset(lookupRows, columns);
    DBGrid1->setReadOnly(true);
}

void TF_PesquisaGlobal::search()
{
    setWordParameter();
    reopen();
}

// Returns an invalid QVariant when the user cancels, no record is current or ResultField is out of
// range; it counts from 1. Cancelling leaves m_results from the previous confirmation untouched.
QVariant TF_PesquisaGlobal::Open()
{
    QVariant result;
    if (execReturningFocus(*this) == QDialog::Accepted && lookupRows.hasCurrentRecord()) {
        m_results.clear();
        for (const Field &field : lookupRows.fields())
            m_results.append(field.value());
        result = m_results.value(ResultField - 1);
    }
    lookupRows.close();
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const { return m_results.value(index - 1); }

void TF_PesquisaGlobal::OrdenaPelaColuna(const QString &fieldName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, including the abort after a refused
    // statement.
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The added line break is the one split leaves out of the last part; without it the statement
    // would lose its final character.
    const QString statement = lookupRows.sql().join(u'\n') + u'\n';
    const StatementParts parts = split(statement);
    QString quoted = fieldName;
    // Inner quotes are doubled so that the name stays a single quoted identifier: A"B becomes
    // "A""B".
    quoted = u'"' + quoted.replace(u'"', QLatin1String("\"\"")) + u'"';
    QString sorted = parts.head;
    if (!parts.condition.trimmed().isEmpty())
        sorted += QStringLiteral(" where ") + parts.condition.trimmed();
    if (parts.ordering != quoted) {
        // The direction is read back from the statement itself, by looking for the exact text
        // written below. A first click on a column therefore sorts ascending, the next one
        // descending, and moving to another column starts at ascending again.
        const bool wasAscending =
            statement.contains(QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */"));
        sorted += QStringLiteral(" order by ") + quoted
            + (wasAscending ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));
    }
    lookupRows.setSql(QStringList{sorted});
    try {
        lookupRows.close();
        lookupRows.open();
    } catch (const std::exception &) {
        MessageService::show({QString(), QStringLiteral("Erro no filtro!"), QMessageBox::Critical, QMessageBox::Ok});
        // Puts the previous statement back and reopens it before aborting, so the grid has its
        // rows again.
        lookupRows.setSql(statement);
        lookupRows.close();
        lookupRows.open();
        abortSilently();
    }
}
