#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/C_Global_Form5.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One criterion of the filter dialog as the user left it: connector (E or OU), field name,
// operator name and the values typed.
struct FilterCriterion
{
    QString connector;
    QString field;
    QString op;
    QString value1;
    QString value2;
};

// The filter's part of a list statement: its lines after "/* Clausula WHERE */", and the
// values of the parameters they bind.
struct FilterCriteria
{
    QStringList lines;
    QList<std::pair<QString, QVariant>> parameters;
};

// Why a criterion cannot run, in the user's words, and its row.
struct FilterRefusal
{
    QString message;
    int row = -1;
};

// The lines of `criteria` over the list query's `fields`: typed values only as bind
// parameters (FILTRO_1, FILTRO_2, ..., never a name `statementOutsideFilter` uses), a field
// name only when it is one of `fields`, operators and connectors from fixed tables. Throws
// FilterRefusal for the first criterion with an unknown connector, field or operator, or a
// date value that is no DD/MM/AAAA date.
FilterCriteria filterCriteria(const QList<FilterCriterion> &criteria, const QList<Field> &fields,
                              const QStringList &statementOutsideFilter);

// The filter dialog of the list windows. The user builds criteria of the form field,
// operator, value, joined by E (AND) or OU (OR); confirming rewrites the list query's lines
// after "/* Clausula WHERE */" (its "/* Clausula ORDER BY */" part is kept), checks the new
// statement against the database and reopens the list with it:
//
//   TF_FiltroGlobal2 dialog(listWindow);
//   TF_EntryGrid5::copyCriteria(savedCriteria, dialog.Q_Criterio);
//   dialog.Filtro(MainTable);
//   if (dialog.OK) TF_EntryGrid5::copyCriteria(dialog.Q_Criterio, savedCriteria);
//
// Typed values reach the statement only as bind parameters (FILTRO_1, FILTRO_2, ..., never
// a name the list query uses itself); a field name is written only when it is one of the
// list query's own fields, and operators and connectors come from fixed tables. Invalid
// input (a bad date, a statement the database refuses) is reported while the dialog stays
// open, so the user can correct it; nothing in the list changes until the criteria run.
class TF_FiltroGlobal2 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget *parent = nullptr);

    // The criteria: conector, campo, operador, valor1, valor2 (memory only).
    Dataset Q_Criterio;
    // Tries candidate statements.
    Query QryTeste;
    // The dialog was confirmed and the list reopened with the criteria.
    bool OK = false;

    QToolButton *B_OK;
    QToolButton *B_Cancela;
    // The record navigator: insert and delete only (delete asks nothing).
    QToolButton *DBNavigator1_Insert;
    QToolButton *DBNavigator1_Delete;
    QScrollArea *DBCtrlGrid1;

    // The operators offered, in the order of the drop-down list.
    static QStringList operatorNames();
    // The empty shape of a criteria list: conector, campo, operador, valor1, valor2.
    static const QStringList &criteriaStatement();
    static constexpr int visibleRows = 8;

    // Runs the dialog over the list's query; once confirmed, the query holds the criteria
    // and is open again.
    void Filtro(Dataset &listQuery);
    // Whether the statement in `query` runs (it is changed to return no rows first).
    bool TestaCriterio(Query &query);

    // The panel of one criterion in the control grid (its controls: DBComboBox3 connector,
    // DBComboBox1 field, DBComboBox2 operator, DBEdit1 value 1, DBEdit2 value 2).
    QWidget *criterionRow(int row) const;
    int criterionRowCount() const { return int(m_rows.size()); }

protected:
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert(Dataset &criteria);
    void DBComboBox2Change(int row);
    void DBEdit1Click(int row);
    void DBEdit2Click(int row);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowControls
    {
        QWidget *panel;
        QComboBox *connector;
        QComboBox *field;
        QComboBox *op;
        QLineEdit *value1;
        QLineEdit *value2;
    };
    void buildRows();
    void refreshRow(int row);
    void markCurrentRow();
    int rowOf(QObject *control) const;
    // Writes one column of a criterion, as typing into a bound control does.
    void writeValue(int row, const QString &column, const QVariant &value);
    void insertCriterion();
    void deleteCriterion();

    // Builds the criteria lines; shows the reason and aborts when a criterion is invalid.
    FilterCriteria buildCriteria(const QStringList &statementOutsideFilter);
    void bindSavedParameters(Query &query) const;
    // Tests the criteria and reopens the list with them; shows why and aborts when it cannot.
    void applyCriteria();
    [[noreturn]] void refuse(const QString &text, int row);

    Dataset *m_listQuery = nullptr;
    // The list query's field names (the only names a criterion may use) and their kinds.
    QList<Field> m_listFields;
    QString CampoDefault;
    // The list query's own parameters while the dialog runs: names and values by position.
    QStringList m_parameterNames;
    QVariantList ParametersValues;
    // The list query's lines as they were when the dialog opened.
    QStringList m_workingLines;
    bool m_hasCriteria = false;
    QList<std::pair<QString, QVariant>> m_testParameters;

    QWidget *m_rowsPanel;
    QVBoxLayout *m_rowsLayout;
    QList<RowControls> m_rows;
};
