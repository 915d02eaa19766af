/*
 * Lets the user edit selection criteria in rows of controls and turns them into a WHERE clause of
 * the list's query. The in-memory set Q_Criterio holds the criteria: the controls post each change
 * to it, and its signals refresh the controls. Filtro borrows the list's statement, fields and
 * parameters for one modal run. Confirming rebuilds the statement around marker comments, tries it
 * on QryTeste and only then opens the list with it. A refusal shows a message and ends the action
 * before the dialog is accepted, so the user can correct the input.
 */
#include "framework/C_FiltroGlobal2.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlLines.h"
#include "platform/ui/Abort.h"
#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/ToolbarStrip.h"
#include "services/U_Datamodule_Library.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Written in front of each generated clause, so that the next filter run can find the old clause
// and replace it.
const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
// A list statement with an ORDER BY needs this marker in front of it; without the marker the WHERE
// clause would be added after the sort clause.
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");

const QString colConector = QStringLiteral("CONECTOR");
const QString colCampo = QStringLiteral("CAMPO");
const QString colOperador = QStringLiteral("OPERADOR");
const QString colValor1 = QStringLiteral("VALOR1");
const QString colValor2 = QStringLiteral("VALOR2");

// These three operators have names of their own because the code compares against them: ENTRE and
// NULO decide which value boxes accept input, and IGUAL is the default.
const QString opEntre = QStringLiteral("ENTRE");
const QString opIgual = QStringLiteral("IGUAL");
const QString opNulo = QStringLiteral("NULO");

const QString invalidCriteria = QStringLiteral("Erro no Critério de Seleção!");
const QString invalidDate = QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA");

struct Operator
{
    // How many values follow the SQL operator: One takes the first box, Two takes both, List
    // splits the first box at its commas, and None takes nothing.
    enum Values { One, Two, List, None };
    QString name;
    QString sql;
    Values values;
    // LIKE operators add their wildcards to the value itself.
    QString prefix;
    // For example, CONTENDO with abc binds %abc%, INICIADO binds abc% and FINALIZADO binds %abc.
    QString suffix;
};

// The table's order is the order in the operator box, and its names are what the criteria rows
// store. It is static, so the pointers findOperator returns stay valid.
const QList<Operator> &operators()
{
    static const QList<Operator> table{
        {QStringLiteral("CONTENDO"), QStringLiteral("LIKE"), Operator::One, QStringLiteral("%"), QStringLiteral("%")},
        {QStringLiteral("DENTRO"), QStringLiteral("IN"), Operator::List, {}, {}},
        {QStringLiteral("DIFERENTE"), QStringLiteral("<>"), Operator::One, {}, {}},
        {opEntre, QStringLiteral("BETWEEN"), Operator::Two, {}, {}},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE"), Operator::One, QStringLiteral("%"), {}},
        {opIgual, QStringLiteral("="), Operator::One, {}, {}},
        {QStringLiteral("INICIADO"), QStringLiteral("LIKE"), Operator::One, {}, QStringLiteral("%")},
        {QStringLiteral("MAIOR"), QStringLiteral(">"), Operator::One, {}, {}},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">="), Operator::One, {}, {}},
        {QStringLiteral("MENOR"), QStringLiteral("<"), Operator::One, {}, {}},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<="), Operator::One, {}, {}},
        {opNulo, QStringLiteral("IS NULL"), Operator::None, {}, {}}};
    return table;
}

// The name must match exactly, including case; null means an unknown operator, which
// filterCriteria refuses.
const Operator *findOperator(const QString &name)
{
    for (const Operator &op : operators())
        if (op.name == name)
            return &op;
    return nullptr;
}

// The last line holding `marker`; a marker on the first line does not count.
qsizetype lastLineWith(const QStringList &lines, const QString &marker)
{
    // The result is either above 0 or -1, which is why the callers test for > 0.
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

// Doubles inner quotes so that the name stays one identifier: A"B becomes "A""B". A quoted name is
// matched with its exact case, so it has to be spelled as the dataset reports it.
QString quotedName(QString name)
{
    name.replace(u'"', QLatin1String("\"\""));
    return u'"' + name + u'"';
}

QString text(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

[[noreturn]] void refuseCriterion(const QString &message, int row) { throw FilterRefusal{message, row}; }

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget *parent)
    : TF_Global_Form5(parent),
      Q_Criterio(moduleDatabase()),
      QryTeste(moduleDatabase()),
      m_rowsPanel(new QWidget),
      m_rowsLayout(new QVBoxLayout(m_rowsPanel))
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    setWindowTitle(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(602, 309);

    B_OK = toolbar()->addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_Cancela = toolbar()->addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    EventGuard::connect(B_OK, &QToolButton::clicked, this, &TF_FiltroGlobal2::B_OK1Click);
    EventGuard::connect(B_Cancela, &QToolButton::clicked, this, &TF_FiltroGlobal2::B_Cancela1Click);

    auto *client = new QVBoxLayout(clientArea());
    client->setContentsMargins(6, 4, 6, 6);
    client->setSpacing(2);

    auto *title = new QLabel(QStringLiteral("Critério de Seleção"), clientArea());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *navigator = new QWidget(clientArea());
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    auto *navigatorLayout = new QHBoxLayout(navigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    navigatorLayout->setSpacing(1);
    const auto navigatorButton = [navigator, navigatorLayout](const char *name, const QString &caption,
                                                              const QString &hint) {
        auto *button = new QToolButton(navigator);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setToolTip(hint);
        // Without focus of their own, the two buttons leave the cursor in the criterion being
        // edited when they are clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(24, 22);
        navigatorLayout->addWidget(button);
        return button;
    };
    DBNavigator1_Insert =
        navigatorButton("DBNavigator1_Insert", QStringLiteral("+"), QStringLiteral("Inserir registro"));
    DBNavigator1_Delete =
        navigatorButton("DBNavigator1_Delete", QStringLiteral("−"), QStringLiteral("Excluir registro"));
    EventGuard::connect(DBNavigator1_Insert, &QToolButton::clicked, this, &TF_FiltroGlobal2::insertCriterion);
    EventGuard::connect(DBNavigator1_Delete, &QToolButton::clicked, this, &TF_FiltroGlobal2::deleteCriterion);
    auto *titleLine = new QHBoxLayout;
    titleLine->addWidget(title);
    titleLine->addStretch(1);
    titleLine->addWidget(navigator);
    client->addLayout(titleLine);

    auto *headings = new QHBoxLayout;
    headings->setContentsMargins(58, 0, 0, 0);
    // The widths are those of the boxes in buildRows plus the row spacing: 152 + 4 = 156 and 112 +
    // 4 = 116. Width 0 lets the last heading take the remaining space.
    const std::pair<const char *, int> columns[] = {{"Campo", 156}, {"Operador", 116}, {"Valor", 0}};
    for (const auto &[caption, width] : columns) {
        auto *heading = new QLabel(QString::fromUtf8(caption), clientArea());
        if (width > 0)
            heading->setFixedWidth(width);
        headings->addWidget(heading, width > 0 ? 0 : 1);
    }
    client->addLayout(headings);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The stretch stays the last item and keeps the rows at the top; buildRows inserts its panels
    // in front of it.
    m_rowsLayout->addStretch(1);
    DBCtrlGrid1 = new QScrollArea(clientArea());
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setWidgetResizable(true);
    DBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBCtrlGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBCtrlGrid1->setFocusPolicy(Qt::NoFocus);
    // The scroll area takes ownership of the panel, which was created without a parent.
    DBCtrlGrid1->setWidget(m_rowsPanel);
    // 26 is the fixed row height set in buildRows, so whole rows fit; the frame is added for the
    // top and the bottom edge.
    DBCtrlGrid1->setFixedHeight(visibleRows * 26 + 2 * DBCtrlGrid1->frameWidth());
    client->addWidget(DBCtrlGrid1, 1);

    // Keyboard: Enter moves between the fields, Esc cancels, Ins adds a criterion and
    // Ctrl+Del removes the current one (the tool buttons answer to Alt+O and Alt+C).
    new EnterKeyNavigator(this);
    const std::pair<QKeySequence, QToolButton *> commands[] = {
        {QKeySequence(Qt::Key_Escape), B_Cancela},
        {QKeySequence(Qt::Key_Insert), DBNavigator1_Insert},
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), DBNavigator1_Delete}};
    for (const auto &[keys, button] : commands)
        addWindowCommand(this, QString(), keys, button);

    Q_Criterio.setSql(criteriaStatement());
    // Rows live in memory only: the statements are never meant to reach the database.
    Q_Criterio.updateObject() = {{QStringLiteral("/* inserido para permitir inserir */")},
                                 {QStringLiteral("/* inserido para permitir alterar */")},
                                 {QStringLiteral("/* inserido para permitir excluir */")}};
    // The hook and the connections are made before the first open, so that nothing the opening
    // signals is missed.
    Q_Criterio.afterInsert = [this](Dataset &criteria) { Q_CriterioAfterInsert(criteria); };
    connect(&Q_Criterio, &Dataset::rowsReset, this, [this] { buildRows(); });
    connect(&Q_Criterio, &Dataset::rowChanged, this, [this](int row) { refreshRow(row); });
    connect(&Q_Criterio, &Dataset::currentChanged, this, [this] { markCurrentRow(); });
    Q_Criterio.open();
}

const QStringList &TF_FiltroGlobal2::criteriaStatement()
{
    // The rpad calls only fix the column widths, and the condition 1 = 0 returns no rows, so
    // opening yields an empty set with five text columns. The width of 40 matches the length limit
    // of the value boxes.
    static const QStringList statement = sqlLines(R"(
        select  rpad(' ',2) conector, rpad(' ',30) campo, rpad(' ',15) operador,
                rpad(' ',40) valor1, rpad(' ',40) valor2
            from dual
        where 1 = 0
    )");
    return statement;
}

QStringList TF_FiltroGlobal2::operatorNames()
{
    QStringList names;
    for (const Operator &op : operators())
        names.append(op.name);
    return names;
}

QWidget *TF_FiltroGlobal2::criterionRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].panel : nullptr;
}

void TF_FiltroGlobal2::Filtro(Dataset &listQuery)
{
    // Valid only during this call: the pointer is cleared at the end, and applyCriteria ends at
    // once without it.
    m_listQuery = &listQuery;
    m_listFields = listQuery.fields();
    CampoDefault = m_listFields.isEmpty() ? QString() : m_listFields.first().name();
    // Rows may already exist here, built when the criteria were copied in and the list's fields
    // were not yet known, so their field boxes are filled again. Clearing also loses the
    // selection, which buildRows restores below.
    for (RowControls &controls : m_rows) {
        const QSignalBlocker blocker(controls.field);
        controls.field->clear();
        for (const Field &field : m_listFields)
            controls.field->addItem(field.name());
    }

    // The names come from the statement text and the values are stored in the same order, so the
    // two lists are paired by index. If the list is already filtered, the parameters of that
    // filter are among them.
    m_parameterNames = sqlParameterNames(tokenizeSql(listQuery.sql().join(u'\n')));
    ParametersValues.clear();
    for (const QString &name : m_parameterNames)
        ParametersValues.append(listQuery.param(name));

    // A copy of the statement as it stood on opening; every attempt to confirm starts from it
    // again, whatever an earlier attempt did.
    m_workingLines = listQuery.sql();
    if (!Q_Criterio.isOpen())
        Q_Criterio.open();
    buildRows();
    if (!Q_Criterio.isEmpty())
        Q_Criterio.first();
    // Cleared before the run and set only at the end of applyCriteria, so any other way of closing
    // counts as a cancel.
    OK = false;
    if (!m_rows.isEmpty())
        m_rows.first().connector->setFocus();

    execReturningFocus(*this);

    m_parameterNames.clear();
    ParametersValues.clear();
    m_testParameters.clear();
    m_listQuery = nullptr;
}

void TF_FiltroGlobal2::B_OK1Click()
{
    // A refused criterion leaves applyCriteria through abortSilently, so accept is reached only
    // when the list has been opened.
    applyCriteria();
    accept();
}

void TF_FiltroGlobal2::B_Cancela1Click() { reject(); }

void TF_FiltroGlobal2::Q_CriterioAfterInsert(Dataset &criteria)
{
    // Gives a new row usable defaults: E, the first field of the list, and IGUAL. Runs for copied
    // rows too, before their own values are set.
    criteria.setValue(colConector, QStringLiteral("E"));
    criteria.setValue(colOperador, opIgual);
    criteria.setValue(colCampo, CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change(int row)
{
    const QString op = m_rows[row].op->currentText();
    Q_Criterio.moveTo(row);
    Q_Criterio.edit();
    Q_Criterio.setValue(colOperador, op);
    // Values the new operator does not use are cleared, so they cannot linger unseen. Changing
    // ENTRE with 1 and 9 to IGUAL keeps 1 and drops 9; changing to NULO drops both, as it also
    // passes the next test.
    if (op == opNulo)
        Q_Criterio.setValue(colValor1, QVariant());
    if (op != opEntre)
        Q_Criterio.setValue(colValor2, QVariant());
    Q_Criterio.post();
}

void TF_FiltroGlobal2::DBEdit1Click(int row)
{
    QLineEdit *edit = m_rows[row].value1;
    // NULO is the one operator without a value, so only it locks the first box.
    const bool allowed = m_rows[row].op->currentText() != opNulo;
    edit->setReadOnly(!allowed);
    edit->setCursor(allowed ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::DBEdit2Click(int row)
{
    QLineEdit *edit = m_rows[row].value2;
    // Only ENTRE has an upper limit; for the other operators the second box is locked.
    const bool allowed = m_rows[row].op->currentText() == opEntre;
    edit->setReadOnly(!allowed);
    edit->setCursor(allowed ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// --- the control grid ------------------------------------------------------------------

void TF_FiltroGlobal2::buildRows()
{
    // Existing panels are reused and only the difference is added or removed at the end. If the
    // first of three criteria is deleted, the third panel goes and the other two are reloaded from
    // the remaining records. A closed set counts as no rows.
    const int count = Q_Criterio.isOpen() ? Q_Criterio.recordCount() : 0;
    while (m_rows.size() > count) {
        // The removed panel may hold the focus or be the sender of the current event.
        QWidget *panel = m_rows.takeLast().panel;
        panel->hide();
        panel->deleteLater();
    }
    while (m_rows.size() < count) {
        RowControls controls;
        controls.panel = new QWidget(m_rowsPanel);
        controls.panel->setObjectName(QStringLiteral("DBCtrlGrid1_Row"));
        controls.panel->setAutoFillBackground(true);
        controls.panel->setFixedHeight(26);
        auto *line = new QHBoxLayout(controls.panel);
        line->setContentsMargins(2, 2, 2, 2);
        line->setSpacing(4);
        const auto combo = [&](const char *name, int width, const QStringList &items) {
            auto *box = new QComboBox(controls.panel);
            box->setObjectName(QLatin1String(name));
            box->setEditable(false);
            box->setFixedWidth(width);
            box->addItems(items);
            line->addWidget(box);
            // The event filter is what makes a criterion current when one of its controls gets the
            // focus.
            box->installEventFilter(this);
            return box;
        };
        const auto edit = [&](const char *name) {
            auto *box = new QLineEdit(controls.panel);
            box->setObjectName(QLatin1String(name));
            // Equals the width of VALOR1 and VALOR2 in the criteria statement; change them
            // together.
            box->setMaxLength(40);
            line->addWidget(box, 1);
            box->installEventFilter(this);
            return box;
        };
        QStringList fieldNames;
        for (const Field &field : m_listFields)
            fieldNames.append(field.name());
        controls.connector = combo("DBComboBox3", 48, {QStringLiteral("E"), QStringLiteral("OU")});
        controls.field = combo("DBComboBox1", 152, fieldNames);
        controls.op = combo("DBComboBox2", 112, operatorNames());
        controls.value1 = edit("DBEdit1");
        controls.value2 = edit("DBEdit2");
        // The new panel is not in m_rows yet, so the size is its own index and places it after the
        // earlier rows and before the stretch.
        m_rowsLayout->insertWidget(int(m_rows.size()), controls.panel);
        controls.panel->show();
        m_rows.append(controls);

        QComboBox *connector = controls.connector;
        QComboBox *field = controls.field;
        QComboBox *op = controls.op;
        QLineEdit *value1 = controls.value1;
        QLineEdit *value2 = controls.value2;
        // The signal activated comes only from a choice by the user, so refreshing a box does not
        // write back to the set. The handler captures the control and looks up its row when it
        // runs; a removed panel yields -1.
        connect(connector, &QComboBox::activated, this, [this, connector] {
            EventGuard::run([this, connector] { writeValue(rowOf(connector), colConector, connector->currentText()); });
        });
        connect(field, &QComboBox::activated, this, [this, field] {
            EventGuard::run([this, field] { writeValue(rowOf(field), colCampo, field->currentText()); });
        });
        connect(op, &QComboBox::activated, this,
                [this, op] { EventGuard::run([this, op] { DBComboBox2Change(rowOf(op)); }); });
        // Likewise textEdited reports typing but not setText, so loading a value does not post it
        // again. An emptied box is stored as null.
        for (QLineEdit *value : {value1, value2}) {
            const QString column = value == value1 ? colValor1 : colValor2;
            connect(value, &QLineEdit::textEdited, this, [this, value, column](const QString &typed) {
                EventGuard::run([this, value, column, typed] {
                    writeValue(rowOf(value), column, typed.isEmpty() ? QVariant() : QVariant(typed));
                });
            });
        }
    }
    // Tab order follows the rows, left to right.
    QWidget *previous = nullptr;
    for (const RowControls &controls : m_rows)
        for (QWidget *control : std::initializer_list<QWidget *>{controls.connector, controls.field, controls.op,
                                                                 controls.value1, controls.value2}) {
            if (previous)
                setTabOrder(previous, control);
            previous = control;
        }
    // Panels that were kept may now stand for a different record, so every row is loaded again,
    // not just the new ones.
    for (int row = 0; row < m_rows.size(); ++row)
        refreshRow(row);
    markCurrentRow();
    DBNavigator1_Delete->setEnabled(count > 0);
}

void TF_FiltroGlobal2::refreshRow(int row)
{
    // Panels and records can differ in number until buildRows has run, so a row that lacks either
    // one is skipped.
    if (row < 0 || row >= m_rows.size() || row >= Q_Criterio.recordCount())
        return;
    const RowControls &controls = m_rows[row];
    const auto select = [&](QComboBox *box, const QString &column) {
        const QSignalBlocker blocker(box);
        // A stored name that is not in the box gives index -1 and shows an empty box, for example
        // a field this list does not have; filterCriteria refuses such a row on confirming.
        box->setCurrentIndex(box->findText(text(Q_Criterio.valueAt(row, Q_Criterio.fieldIndex(column)))));
    };
    select(controls.connector, colConector);
    select(controls.field, colCampo);
    select(controls.op, colOperador);
    for (QLineEdit *edit : {controls.value1, controls.value2}) {
        const QString column = edit == controls.value1 ? colValor1 : colValor2;
        const QString value = text(Q_Criterio.valueAt(row, Q_Criterio.fieldIndex(column)));
        // Setting the same text again would move the cursor of the user typing in it.
        if (edit->text() != value)
            edit->setText(value);
    }
    // The operator box is already up to date here, and both checks read it to lock or unlock the
    // value boxes.
    DBEdit1Click(row);
    DBEdit2Click(row);
}

void TF_FiltroGlobal2::markCurrentRow()
{
    const int current = Q_Criterio.isOpen() ? Q_Criterio.recNo() : -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        // Each row starts from the plain palette, which also removes the highlight from the row
        // that was current before.
        QPalette colours = m_rowsPanel->palette();
        if (row == current)
            colours.setColor(QPalette::Window, QColor(0xE3, 0xEC, 0xFA));
        m_rows[row].panel->setPalette(colours);
    }
    if (current >= 0 && current < m_rows.size())
        DBCtrlGrid1->ensureWidgetVisible(m_rows[current].panel, 0, 0);
}

// Finds the row by the control's parent, as the five controls are direct children of their panel.
// For any other object the result is -1, which eventFilter and writeValue take as not theirs.
int TF_FiltroGlobal2::rowOf(QObject *control) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (control->parent() == m_rows[row].panel)
            return row;
    return -1;
}

void TF_FiltroGlobal2::writeValue(int row, const QString &column, const QVariant &value)
{
    if (row < 0)
        return;
    // Editing acts on the current record, so the set moves to the control's row first. Posting at
    // once leaves no record half edited between two controls.
    Q_Criterio.moveTo(row);
    Q_Criterio.edit();
    Q_Criterio.setValue(column, value);
    Q_Criterio.post();
}

void TF_FiltroGlobal2::insertCriterion()
{
    // append runs the hook that fills in the defaults, so the post stores a complete criterion
    // even if the user changes nothing.
    Q_Criterio.append();
    Q_Criterio.post();
    const int row = Q_Criterio.recNo();
    if (row >= 0 && row < m_rows.size())
        m_rows[row].connector->setFocus(Qt::OtherFocusReason);
}

void TF_FiltroGlobal2::deleteCriterion()
{
    if (Q_Criterio.isEmpty())
        return;
    Q_Criterio.remove();
    // Read after the removal, so the focus goes to the record that is current now; the range check
    // covers a set that has become empty.
    const int row = Q_Criterio.recNo();
    if (row >= 0 && row < m_rows.size())
        m_rows[row].field->setFocus(Qt::OtherFocusReason);
}

bool TF_FiltroGlobal2::eventFilter(QObject *watched, QEvent *event)
{
    const int row = rowOf(watched);
    if (row < 0)
        return TF_Global_Form5::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        EventGuard::run([this, row, watched] {
            // Makes the focused row the current record, because deleteCriterion removes the
            // current one.
            Q_Criterio.moveTo(row);
            if (watched == m_rows[row].value1)
                DBEdit1Click(row);
            else if (watched == m_rows[row].value2)
                DBEdit2Click(row);
        });
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        EventGuard::run([this, row, watched] {
            if (watched == m_rows[row].value1)
                DBEdit1Click(row);
            else if (watched == m_rows[row].value2)
                DBEdit2Click(row);
        });
        break;
    case QEvent::ShortcutOverride: {
        // A value box would take Ctrl+Del to delete a word; here it removes the criterion.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the value box from accepting the event; as it stays unaccepted, the
        // key goes on to the window's shortcut.
        if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Delete))
            return true;
        break;
    }
    default:
        break;
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

// --- building and running the criteria -------------------------------------------------

void TF_FiltroGlobal2::refuse(const QString &message, int row)
{
    MessageService::show({QStringLiteral("Erro"), message, QMessageBox::Critical, QMessageBox::Ok});
    // Row -1 stands for a fault of the whole statement; the focus then goes to no particular row.
    if (row >= 0 && row < m_rows.size()) {
        Q_Criterio.moveTo(row);
        m_rows[row].value1->setFocus(Qt::OtherFocusReason);
    }
    // Does not return to the caller; buildCriteria and applyCriteria rely on that to stop at a
    // refusal.
    abortSilently();
}

// Turns the rows into clause lines and parameters without touching the dialog or the database, and
// throws FilterRefusal at the first bad row. NOME INICIADO Ana, then OU IDADE ENTRE 1 and 9, gives
// "NOME" LIKE :FILTRO_1 and OR "IDADE" BETWEEN :FILTRO_2 AND :FILTRO_3, with Ana% bound to the
// first. No rows give no lines.
FilterCriteria filterCriteria(const QList<FilterCriterion> &criteria, const QList<Field> &fields,
                              const QStringList &statementOutsideFilter)
{
    FilterCriteria result;
    // The filter's parameter names must differ from every name the list query keeps.
    const QStringList taken = sqlParameterNames(tokenizeSql(statementOutsideFilter.join(u'\n')));
    int counter = 0;
    const auto parameter = [&](const QVariant &value) {
        QString name;
        // Skips names in use: if the list has a FILTRO_1 of its own, the first value becomes
        // FILTRO_2. The names of the filter being replaced are not in the text searched, so they
        // may be used again.
        do
            name = QStringLiteral("FILTRO_%1").arg(++counter);
        while (taken.contains(name, Qt::CaseInsensitive));
        result.parameters.append({name, value});
        return u':' + name;
    };

    for (int row = 0; row < criteria.size(); ++row) {
        const FilterCriterion &criterion = criteria[row];
        QString connector;
        // The first row follows WHERE directly, so its connector is neither used nor checked.
        if (row > 0) {
            const QString chosen = criterion.connector.trimmed();
            if (chosen == QLatin1String("E"))
                connector = QStringLiteral("AND");
            else if (chosen == QLatin1String("OU"))
                connector = QStringLiteral("OR");
            else
                refuseCriterion(invalidCriteria, row);
        }

        // Only a field of the list query is ever written into the statement.
        const Field *field = nullptr;
        for (const Field &candidate : fields)
            if (candidate.name() == criterion.field)
                field = &candidate;
        const Operator *op = findOperator(criterion.op.trimmed());
        if (!field || !op)
            refuseCriterion(invalidCriteria, row);

        const FieldType type = field->type();
        const auto bound = [&](const QString &typed) {
            // The wildcards are added before the date check, so a LIKE operator on a date column
            // is refused: %01/02/2024% does not match the pattern.
            const QString value = op->prefix + typed + op->suffix;
            if (type != FieldType::DateTime)
                return parameter(value);
            // The pattern demands two, two and four digits, and the parsed date must also exist:
            // 1/2/2024 fails the first test and 31/02/2024 the second.
            static const QRegularExpression datePattern(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
            const QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
            if (!datePattern.match(value).hasMatch() || !date.isValid())
                refuseCriterion(invalidDate, row);
            return parameter(date);
        };
        const QString value1 = criterion.value1.trimmed();
        const QString value2 = criterion.value2.trimmed();
        QString expression;
        switch (op->values) {
        case Operator::One:
            expression = bound(value1);
            break;
        case Operator::Two: {
            // Bound in a statement of its own so that the lower limit gets the lower parameter
            // number; the operands of + have no fixed order of evaluation.
            const QString low = bound(value1);
            expression = low + QStringLiteral(" AND ") + bound(value2);
            break;
        }
        case Operator::List: {
            QStringList elements;
            // Each element becomes a parameter of its own: 'A', B gives (:FILTRO_1, :FILTRO_2)
            // with A and B bound. An empty value still yields one element, so the brackets are not
            // left empty.
            for (QString element : value1.split(u',')) {
                element = element.trimmed();
                // Users who know SQL quote the elements of a list; the quotes are not data.
                if (element.size() >= 2 && element.startsWith(u'\'') && element.endsWith(u'\''))
                    element = element.mid(1, element.size() - 2);
                elements.append(bound(element));
            }
            expression = u'(' + elements.join(QStringLiteral(", ")) + u')';
            break;
        }
        case Operator::None:
            break;
        }

        // The marker gets its own line in front of the clause, so applyCriteria can later cut the
        // whole filter off from there.
        if (row == 0)
            result.lines << whereMarker << QStringLiteral("WHERE ");
        // The conditions are joined without brackets, so SQL's precedence applies: A OU B E C
        // selects A, or B together with C.
        result.lines.append(connector + QStringLiteral("  ") + quotedName(field->name()) + u' ' + op->sql + u' '
                            + expression);
    }
    return result;
}

FilterCriteria TF_FiltroGlobal2::buildCriteria(const QStringList &statementOutsideFilter)
{
    const int columnConector = Q_Criterio.fieldIndex(colConector);
    const int columnCampo = Q_Criterio.fieldIndex(colCampo);
    const int columnOperador = Q_Criterio.fieldIndex(colOperador);
    const int columnValor1 = Q_Criterio.fieldIndex(colValor1);
    const int columnValor2 = Q_Criterio.fieldIndex(colValor2);
    QList<FilterCriterion> criteria;
    // Reads by row index, which leaves the current record and the highlighted row where they are.
    for (int row = 0; row < Q_Criterio.recordCount(); ++row)
        criteria.append({text(Q_Criterio.valueAt(row, columnConector)), text(Q_Criterio.valueAt(row, columnCampo)),
                         text(Q_Criterio.valueAt(row, columnOperador)), text(Q_Criterio.valueAt(row, columnValor1)),
                         text(Q_Criterio.valueAt(row, columnValor2))});
    try {
        return filterCriteria(criteria, m_listFields, statementOutsideFilter);
    } catch (const FilterRefusal &refusal) {
        // Turns the exception into a message and puts the focus on the row it names.
        refuse(refusal.message, refusal.row);
    }
}

void TF_FiltroGlobal2::bindSavedParameters(Query &query) const
{
    for (qsizetype i = 0; i < m_parameterNames.size(); ++i)
        query.setParam(m_parameterNames[i], ParametersValues.value(i));
}

bool TF_FiltroGlobal2::TestaCriterio(Query &query)
{
    // Appends to the statement passed in, so that query must be a scratch one. Without criteria
    // the line begins a WHERE itself, so the list's statement must be able to take a WHERE at its
    // end.
    query.sql().append(m_hasCriteria ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0"));
    query.clearParams();
    bindSavedParameters(query);
    // Set after the saved parameters: when an earlier filter is being replaced, its FILTRO_1 is
    // among the saved ones, and the new value has to win.
    for (const auto &[name, value] : m_testParameters)
        query.setParam(name, value);
    bool opened = false;
    try {
        query.open();
        opened = true;
    } catch (const DatabaseError &) {
        // Refused by the database: the answer is simply no.
    }
    // Closed whether or not it opened, as only the yes or no answer is needed.
    query.close();
    return opened;
}

void TF_FiltroGlobal2::applyCriteria()
{
    if (!m_listQuery)
        abortSilently();
    if (Q_Criterio.isEditing())
        Q_Criterio.post();

    QStringList working = m_workingLines;
    QStringList tail;
    const qsizetype orderBy = lastLineWith(working, orderByMarker);
    if (orderBy > 0) {
        tail = working.mid(orderBy);
        working.erase(working.begin() + orderBy, working.end());
    }
    const qsizetype where = lastLineWith(working, whereMarker);
    if (where > 0)
        working.erase(working.begin() + where, working.end());

    // The tail is passed along too, as its parameters stay in the final statement and their names
    // must not be reused.
    const FilterCriteria criteria = buildCriteria(working + tail);
    // Without criteria nothing is added, so confirming an empty dialog removes the earlier filter.
    working += criteria.lines;
    m_hasCriteria = !criteria.lines.isEmpty();
    m_testParameters = criteria.parameters;

    // Tested without the sort part, because TestaCriterio adds its condition at the very end.
    QryTeste.setSql(working);
    // A refusal here comes before the list query has been touched.
    if (!TestaCriterio(QryTeste))
        refuse(invalidCriteria, -1);

    Dataset &list = *m_listQuery;
    const QStringList previousLines = list.sql();
    list.setSql(working + tail);
    for (qsizetype i = 0; i < m_parameterNames.size(); ++i)
        list.setParam(m_parameterNames[i], ParametersValues.value(i));
    // As in the test, the new values come last, so that they replace saved values of the same
    // name.
    for (const auto &[name, value] : criteria.parameters)
        list.setParam(name, value);
    try {
        list.open();
    } catch (const DatabaseError &) {
        // The test does not read rows, so a value the database cannot convert may only
        // fail now: the list goes back to its previous statement.
        list.setSql(previousLines);
        try {
            list.open();
        } catch (const DatabaseError &) {
            // The message below is the one that matters to the user.
        }
        // The database's error is not traced to a criterion, so no row is named.
        refuse(invalidCriteria, -1);
    }
    OK = true;
}
