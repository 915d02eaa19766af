/*
 * Provides the modal lookup that the other dialogs build on: it wraps a SELECT in an outer
 * statement, lists its rows in a grid and hands back one field of the row chosen. run opens the
 * rows, sets up the controls, waits for the dialog to end and reads the value before closing the
 * dataset. A search rewrites only the lines between two marker comments and reopens the statement,
 * so the subquery and a given order stay as they are. Enter searches while the search word has the
 * focus and otherwise confirms.
 */
#include "framework/LookupDialog.h"

#include "framework/SortClause.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/ToolbarStrip.h"
#include "platform/ui/WindowEvents.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The markers are whole lines of the statement; as SQL comments they can stay in it when it runs.
const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
const QString wordParameter = QStringLiteral("WordSearch");

// Quoting keeps the name's letter case and special characters; a quote inside is doubled, so A"B
// becomes "A""B".
QString quotedName(QString name) { return u'"' + name.replace(u'"', QLatin1String("\"\"")) + u'"'; }

// Searches from the end, because the caller's SQL stands above the dialog's own markers and could
// contain the same text. Gives -1 when no line has it.
qsizetype lastLineWith(const QStringList &lines, const QString &marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

bool isRowId(const QString &name) { return name.toUpper() == QLatin1String("ROWID"); }

// The destructor restores the cursor on each way out of the scope, also when the query throws.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

LookupDialog::LookupDialog(const Variant &variant, QWidget *parent)
    : QDialog(parent),
      lookupRows(moduleDatabase()),
      m_variant(variant),
      m_toolbar(new ToolbarStrip(this)),
      m_searchRow(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    B_OK = m_toolbar->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_Cancela = m_toolbar->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    m_toolbar->addSeparator();
    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);

    ComboBox1 = new QComboBox(m_searchRow);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(m_searchRow);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(variant.operators);
    Word_Search = new QLineEdit(m_searchRow);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    // No column holds a longer text; the engine would refuse a longer pattern outright.
    Word_Search->setMaxLength(4000);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), m_searchRow);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), m_searchRow);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), m_searchRow);
    RadioMaiuscula->setChecked(true);

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->onTitleClick = [this](const QString &field) { sortBy(field); };
    connect(DBGrid1->view(), &QAbstractItemView::doubleClicked, B_OK, &QToolButton::click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_searchRow);
    layout->addWidget(DBGrid1, 1);

    Pesquisar1 = new QAction(variant.searchCaption, this);
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(Qt::Key_F3);
    Pesquisar1->setShortcutContext(Qt::WindowShortcut);
    EventGuard::connect(Pesquisar1, &QAction::triggered, this, &LookupDialog::search);
    // Enter confirms, and in the search word searches: one key, decided by the focus
    // (see eventFilter and keyPressEvent), so these entries show the key without claiming it.
    OK1 = new QAction(QStringLiteral("OK"), this);
    OK1->setObjectName(QStringLiteral("OK1"));
    connect(OK1, &QAction::triggered, B_OK, &QToolButton::click);
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(Qt::Key_Escape);
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    connect(Cancela1, &QAction::triggered, B_Cancela, &QToolButton::click);
    Localizar1 = new QAction(QStringLiteral("Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    connect(Localizar1, &QAction::triggered, this, [this] {
        EventGuard::run([this] { search(); });
        // With the focus on the grid, the next Enter confirms a row instead of searching again.
        DBGrid1->setFocus();
    });
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    addActions({Pesquisar1, separator, OK1, Cancela1});
    setContextMenuPolicy(Qt::ActionsContextMenu);
    Word_Search->setContextMenuPolicy(Qt::ActionsContextMenu);
    Word_Search->addAction(Localizar1);
    Word_Search->installEventFilter(this);
}

QStringList LookupDialog::wordSearchOperators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QToolButton *LookupDialog::addSearchButton()
{
    auto *button = m_toolbar->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                        QStringLiteral("Localiza um registro"));
    // textChanged fires only on a change, so the button has to start out disabled for the empty
    // box. F3 and Enter do not depend on it and can search with an empty word.
    button->setEnabled(false);
    B_Tabela = m_toolbar->addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString());
    B_Tabela->hide();
    EventGuard::connect(button, &QToolButton::clicked, this, &LookupDialog::search);
    connect(Word_Search, &QLineEdit::textChanged, button,
            [button](const QString &word) { button->setEnabled(!word.isEmpty()); });
    return button;
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Word_Search || !isEnterKey(event))
        return QDialog::eventFilter(watched, event);
    Localizar1->trigger();
    // Returning true swallows the key; passed on, it could reach keyPressEvent and confirm the
    // dialog as well.
    return true;
}

void LookupDialog::keyPressEvent(QKeyEvent *event)
{
    // The grid, the lists, the letter-case buttons and the boxes leave Enter to the window.
    if (isEnterKey(event))
        B_OK->click();
    else
        QDialog::keyPressEvent(event);
}

QVariant LookupDialog::run(const QString &sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                           const QString &orderField)
{
    lookupRows.close();
    lookupRows.setSql(
        QStringList{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), whereMarker, orderByMarker});
    // The ORDER BY line goes after its marker, outside the part that insertSearchCondition
    // replaces, so the order survives a search.
    if (!orderField.isEmpty())
        lookupRows.sql().append(QStringLiteral("ORDER BY %1").arg(quotedName(orderField.trimmed())));
    lookupRows.open();
    rebuildGrid();

    m_wordSearch = style == pgStyle::pgWordSearch;
    showSearchControls(m_wordSearch);
    Pesquisar1->setEnabled(m_wordSearch);
    if (m_wordSearch)
        offerFields(defaultField, defaultOperator);

    // Stays null on a cancel, without a current record, or when resultField is outside the
    // columns. resultField counts from 1, so 1 reads fields()[0].
    QVariant result;
    if (execReturningFocus(*this) == QDialog::Accepted && lookupRows.hasCurrentRecord() && resultField >= 1
        && resultField <= lookupRows.fields().size())
        result = lookupRows.fields()[resultField - 1].value();
    lookupRows.close();
    return result;
}

void LookupDialog::offerFields(int defaultField, int defaultOperator)
{
    ComboBox1->clear();
    for (const Field &field : lookupRows.fields())
        ComboBox1->addItem(field.name());
    // Chosen before ROWID is taken out, so defaultField counts all columns of the statement: with
    // ROWID, CODE and NAME a value of 2 selects CODE, which stays selected at index 0 after the
    // removal.
    ComboBox1->setCurrentIndex(defaultField - 1);
    if (m_variant.hidesRowId)
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (isRowId(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
    ComboBox2->setCurrentIndex(defaultOperator - 1);
}

void LookupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!opensWindow(event))
        return;
    if (m_wordSearch && Word_Search->isEnabled()) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void LookupDialog::rebuildGrid()
{
    // A hidden ROWID is left out of the grid only; it stays in the dataset, and resultField still
    // counts it.
    QList<GridColumn> columns;
    for (const Field &field : lookupRows.fields())
        if (!(m_variant.hidesRowId && isRowId(field.name())))
            columns.append({field.name(), field.name(), 0});
    DBGrid1->setDataset(lookupRows, columns);
    DBGrid1->setReadOnly(true);
}

// Has to follow the same radio button as columnExpression, so that both sides of the comparison
// get the same letter case: with RadioMaiuscula, Silva becomes SILVA and is compared with
// Upper("NAME").
QString LookupDialog::caseOf(const QString &word) const
{
    if (RadioMaiuscula->isChecked())
        return word.toUpper();
    if (RadioMinuscula->isChecked())
        return word.toLower();
    return word;
}

QString LookupDialog::columnExpression() const
{
    const QString column = quotedName(ComboBox1->currentText());
    if (RadioMaiuscula->isChecked())
        return QStringLiteral("Upper(%1)").arg(column);
    if (RadioMinuscula->isChecked())
        return QStringLiteral("Lower(%1)").arg(column);
    return column;
}

// Returns the text of the condition and, as a side effect, sets its parameter. Contendo with the
// word " ana " gives LIKE :WordSearch and the value %ana%.
QString LookupDialog::Predicado(const QString &operador, const QString &word)
{
    const QString w = word.trimmed();
    QString condition = QStringLiteral("LIKE :") + wordParameter;
    if (operador == QLatin1String("Iniciado"))
        lookupRows.setParam(wordParameter, w + u'%');
    else if (operador == QLatin1String("Finalizado"))
        lookupRows.setParam(wordParameter, u'%' + w);
    else if (operador == QLatin1String("Contendo"))
        lookupRows.setParam(wordParameter, u'%' + w + u'%');
    else {
        // The list entry itself serves as the SQL operator, so besides the three words above an
        // operator list may hold only valid SQL operators.
        condition = operador + QStringLiteral(" :") + wordParameter;
        lookupRows.setParam(wordParameter, w);
    }
    return condition;
}

void LookupDialog::insertSearchCondition()
{
    QStringList &lines = lookupRows.sql();
    const qsizetype where = lastLineWith(lines, whereMarker);
    const qsizetype orderBy = lastLineWith(lines, orderByMarker);
    // Takes out the old marker and condition, so that repeated searches do not pile up. The ORDER
    // BY marker stays and has to be present, since the new lines go in front of it.
    if (where >= 0 && orderBy > where)
        lines.erase(lines.begin() + where, lines.begin() + orderBy);
    const qsizetype at = lastLineWith(lines, orderByMarker);
    const QString condition =
        QStringLiteral("WHERE %1 %2")
            .arg(columnExpression(), Predicado(ComboBox2->currentText(), caseOf(Word_Search->text())));
    // Both go in at the same index, so the one inserted last ends up first: with the ORDER BY
    // marker at 3, the WHERE marker lands at 3, the condition at 4 and the ORDER BY marker at 5.
    lines.insert(at, condition);
    lines.insert(at, whereMarker);
}

void LookupDialog::search()
{
    {
        // The inner scope gives the normal cursor back before the dialog may be confirmed.
        BusyCursor busy;
        insertSearchCondition();
        lookupRows.open();
    }
    if (m_variant.confirmsSingleRow)
        confirmSingleRow();
}

// No row leaves the dialog open, one row confirms it through B_OK, and several put the current
// record on the first for the user to choose.
void LookupDialog::confirmSingleRow()
{
    if (lookupRows.isEmpty())
        return;
    if (lookupRows.recordCount() == 1) {
        B_OK->click();
        return;
    }
    lookupRows.first();
    abortSilently();
}

void LookupDialog::sortBy(const QString &field) { SortClause::resort(lookupRows, field); }
