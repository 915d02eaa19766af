/*
 * Runs a lookup that returns one or several values as texts. The caller fills parametrosPesquisa
 * and calls Open, which opens the wrapped statement, checks that its columns fit, builds the grid
 * and shows the dialog modally. Showing it triggers a first search; a search rebuilds the
 * statement, adds the word condition and the active filter, and reopens the dataset that the grid,
 * the marks and the result share. The request must survive until the chosen values are read, so an
 * accepted dialog leaves the reset to Open, while a cancelled one resets it in done.
 */
#include "framework/C_PesquisaGlobal5Report.h"

#include "platform/db/DatabaseError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/ToolbarStrip.h"
#include "platform/ui/WindowEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

SharedWindow<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {

const QString selColumn = QStringLiteral("SEL");
// Must equal the marker text of the base class, because insertSearchCondition finds its place in
// the statement by it.
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
// No data column is narrower (the first one's least width); each widens to fit its contents.
constexpr int dataColumnWidth = 50;

QToolButton *glyphButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : LookupDialog({wordSearchOperators(), QStringLiteral("&Localizar"), false, true}, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    B_Localiza = addSearchButton();

    pnlAtivo = new QWidget(searchRow());
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *activeLayout = new QHBoxLayout(pnlAtivo);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    activeLayout->addWidget(chkAtivos);
    activeLayout->addWidget(chkInativos);
    // A change of either box searches again at once; showEvent blocks these signals while it
    // presets the boxes.
    for (QCheckBox *box : {chkAtivos, chkInativos})
        EventGuard::connect(box, &QCheckBox::toggled, this, &TF_PesquisaGlobal5Report::search);

    auto *row = new QGridLayout(searchRow());
    row->addWidget(ComboBox1, 0, 0);
    row->addWidget(ComboBox2, 0, 1);
    row->addWidget(Word_Search, 0, 2);
    row->addWidget(pnlAtivo, 1, 0, 1, 3);
    row->addWidget(RadioMaiuscula, 0, 3);
    row->addWidget(RadioMinuscula, 1, 3);
    row->addWidget(RadioIdentico, 2, 3);

    pnlMultiplasSelecao = new QWidget(this);
    b_SelecionarTodos = glyphButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"), QStringLiteral("☑"),
                                    QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = glyphButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("☐"),
                                   QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = glyphButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"), QStringLiteral("⇄"),
                                    QStringLiteral("Inverter Seleção"));
    auto *bottom = new QHBoxLayout(pnlMultiplasSelecao);
    bottom->setContentsMargins(2, 0, 2, 0);
    bottom->addWidget(b_SelecionarTodos);
    bottom->addWidget(b_DesmarcarTodos);
    bottom->addWidget(b_InverterSelecao);
    bottom->addStretch();
    layout()->addWidget(pnlMultiplasSelecao);
    EventGuard::connect(b_SelecionarTodos, &QToolButton::clicked, this,
                        &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    EventGuard::connect(b_DesmarcarTodos, &QToolButton::clicked, this,
                        &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    EventGuard::connect(b_InverterSelecao, &QToolButton::clicked, this,
                        &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
    // The base constructor ties a double click to B_OK. That connection has to go, or OK would
    // close the dialog before cxGrid1DblClick has marked the row.
    disconnect(DBGrid1->view(), &QAbstractItemView::doubleClicked, nullptr, nullptr);
    EventGuard::connect(DBGrid1->view(), &QAbstractItemView::doubleClicked, this,
                        &TF_PesquisaGlobal5Report::cxGrid1DblClick);

    LimpaParametros();
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    markEveryRow([](const QVariant &) { return QVariant(1); });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    markEveryRow([](const QVariant &) { return QVariant(0); });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    // A mark of 0 becomes 1 and anything else becomes 0, so marks of 0, 1 and null turn into 1, 0
    // and 0.
    markEveryRow([](const QVariant &mark) { return QVariant(mark.toString() == QLatin1String("0") ? 1 : 0); });
}

void TF_PesquisaGlobal5Report::showSearchControls(bool visible)
{
    B_Localiza->setVisible(visible);
    searchRow()->setVisible(visible);
}

// Puts the statement back to its bare five lines, which drops the condition of an earlier search.
// The caller's SQL becomes the subquery T, so conditions can name its result columns, and the two
// markers are SQL comments that leave the statement valid without a condition.
void TF_PesquisaGlobal5Report::openBaseStatement()
{
    lookupRows.close();
    lookupRows.setSql(QStringList{QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                                  QStringLiteral("/* Clausula WHERE */"), orderByMarker});
    lookupRows.open();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> result;
    try {
        TParametrosPesquisa &request = parametrosPesquisa;
        const bool multiple = request.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multiple);
        if (request.nomeCampoAtivo.isEmpty() && request.Sql.toUpper().contains(QLatin1String("ATIVO")))
            request.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!request.nomeCampoAtivo.isEmpty());
        openBaseStatement();
        // Without marks up to 10 columns pass (9 + 1), with marks up to 11 (9 + 2), and then SEL
        // has to be the first.
        const int bindable = dataColumns + (multiple ? 2 : 1);
        if (lookupRows.fields().size() > bindable
            || (multiple
                && (lookupRows.fields().isEmpty() || lookupRows.fields().first().name().toUpper() != selColumn)))
            throw DatabaseError(QStringLiteral("The lookup statement does not fit the dialog"));
        rebuildGrid();
        showSearchControls(true);
        Pesquisar1->setEnabled(true);
        setWordSearch(true);
        offerFields(1, request.DefaultOperator);
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            const QString name = ComboBox1->itemText(i).toUpper();
            if (name == request.nomeCampoAtivo || (multiple && name == selColumn))
                ComboBox1->removeItem(i);
        }
        // Set after the removals, so DefaultField counts the entries that are left: 2 selects
        // index 1, the second one offered.
        ComboBox1->setCurrentIndex(request.DefaultField - 1);
        if (execReturningFocus(*this) == QDialog::Accepted) {
            // chosenValues reads both the request and the open rows, so it comes before the reset
            // and before the close below.
            result = chosenValues();
            LimpaParametros();
        }
    } catch (...) {
        // A request the dialog cannot serve ends as a cancel would.
        LimpaParametros();
        result.reset();
    }
    lookupRows.close();
    return result;
}

void TF_PesquisaGlobal5Report::rebuildGrid()
{
    const TParametrosPesquisa &request = parametrosPesquisa;
    // The active column gets no grid column, though its value still colours the rows.
    QList<GridColumn> columns;
    for (const Field &field : lookupRows.fields()) {
        const QString name = field.name().toUpper();
        if (request.utilizaMultiplasSelecao && name == selColumn)
            columns.append({field.name(), QString(), 41, {}, true});
        else if (name != request.nomeCampoAtivo)
            columns.append({field.name(), field.name(), dataColumnWidth});
    }
    // With more than three columns each fits its contents; otherwise they share the width.
    DBGrid1->view()->horizontalHeader()->setSectionResizeMode(columns.size() > 3 ? QHeaderView::Interactive
                                                                                 : QHeaderView::Stretch);
    DBGrid1->setDataset(lookupRows, columns);
    // The index stays right across searches, because they reopen a statement with the same
    // columns. A negative index means there is no active column and rows stay black; with one, a
    // value other than 1, null included, gives red.
    const int active = lookupRows.fieldIndex(request.nomeCampoAtivo);
    DBGrid1->model()->rowTextColor = [this, active](int row) {
        if (active < 0 || lookupRows.valueAt(row, active).toString() == QLatin1String("1"))
            return QColor(Qt::black);
        return QColor(Qt::red);
    };
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    LookupDialog::showEvent(event);
    if (!opensWindow(event))
        return;
    // The first search lists the rows; one row found here does not close the window.
    m_showing = true;
    {
        // Unblocked, setChecked would emit toggled and start a search for each box that changes,
        // ahead of the one below.
        const QSignalBlocker blockInactive(chkInativos);
        const QSignalBlocker blockActive(chkAtivos);
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    EventGuard::run([this] { search(); });
    m_showing = false;
    Word_Search->setFocus();
    Word_Search->selectAll();
}

void TF_PesquisaGlobal5Report::search()
{
    // isVisibleTo(this) tells whether the panel is shown within the dialog, even if the dialog
    // itself is not on the screen yet. With neither box checked the search stops here and the rows
    // already listed stay.
    if (pnlAtivo->isVisibleTo(this) && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        MessageService::show({QString(), QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                              QMessageBox::Information, QMessageBox::Ok});
        return;
    }
    openBaseStatement();
    insertSearchCondition();
    if (pnlAtivo->isVisibleTo(this)) {
        // The line extends the search condition, so it goes before the ORDER BY marker,
        // where a sort by a column title leaves it in place.
        QStringList &lines = lookupRows.sql();
        lines.insert(lines.lastIndexOf(orderByMarker), activeCondition());
    }
    // openBaseStatement ran the statement without the condition, so it runs again now that the
    // lines are complete.
    lookupRows.close();
    lookupRows.open();
    if (!m_showing)
        confirmSingleRow();
}

// Gives a line that starts with AND and so relies on the WHERE line above it: with ATIVO as the
// name and only chkAtivos checked it is " AND ATIVO = 1 ". With both boxes checked it is empty and
// does not restrict the rows.
QString TF_PesquisaGlobal5Report::activeCondition() const
{
    const QString &active = parametrosPesquisa.nomeCampoAtivo;
    if (chkAtivos->isChecked() && !chkInativos->isChecked())
        return QStringLiteral(" AND %1 = 1 ").arg(active);
    if (chkInativos->isChecked() && !chkAtivos->isChecked())
        return QStringLiteral(" AND %1 = 0 ").arg(active);
    return QString();
}

bool TF_PesquisaGlobal5Report::isMarked(int row) const
{
    const QVariant sel = lookupRows.valueAt(row, lookupRows.fieldIndex(selColumn));
    return sel.toString() == QLatin1String("1");
}

// An empty list is still an accepted result, for instance when no row was marked; Open reports a
// cancel by returning no list at all.
QStringList TF_PesquisaGlobal5Report::chosenValues()
{
    const TParametrosPesquisa &request = parametrosPesquisa;
    QStringList values;
    const auto textOf = [this](int row, int column) {
        Field field(QString(), FieldType::String);
        field.setValue(lookupRows.valueAt(row, column));
        return field.asString();
    };
    // ResultField counts from 1 and leaves SEL out: 1 reads column 0 here, but column 1 below,
    // where SEL takes column 0.
    if (!request.utilizaMultiplasSelecao) {
        if (lookupRows.hasCurrentRecord())
            values.append(textOf(lookupRows.recNo(), request.ResultField - 1));
        return values;
    }
    // A single row is the answer even when it is not marked.
    if (lookupRows.recordCount() == 1)
        return {textOf(0, request.ResultField)};
    for (int row = 0; row < lookupRows.recordCount(); ++row)
        if (isMarked(row))
            values.append(textOf(row, request.ResultField));
    return values;
}

void TF_PesquisaGlobal5Report::markEveryRow(const std::function<QVariant(const QVariant &)> &mark)
{
    if (lookupRows.isEmpty())
        return;
    // The loop moves the current record through the rows; the bookmark brings the user back to the
    // row they were on.
    const Dataset::Bookmark current = lookupRows.bookmark();
    for (lookupRows.first(); !lookupRows.eof(); lookupRows.next()) {
        lookupRows.edit();
        lookupRows.setValue(selColumn, mark(lookupRows.field(selColumn).value()));
        lookupRows.post();
    }
    lookupRows.gotoBookmark(current);
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick()
{
    if (lookupRows.isEmpty())
        return;
    // Marking the current row first makes chosenValues include it; rows marked earlier are
    // returned along with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        lookupRows.edit();
        lookupRows.setValue(selColumn, 1);
        lookupRows.post();
    }
    B_OK->click();
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // An accepted request is kept, since Open calls chosenValues only after the dialog has ended.
    if (result != QDialog::Accepted)
        LimpaParametros();
    LookupDialog::done(result);
}
