#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>
#include <QVariant>

class DataGrid;
class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class ToolbarStrip;

enum class pgStyle { pgSingle, pgWordSearch };

// The shared lookup dialog: the caller hands a complete SELECT statement and the number of
// the column it wants back; the user narrows the rows with the search row (field, operator,
// word, letter case), sorts them by a title click and confirms one. Open returns that row's
// column, or an invalid QVariant (Null) when the user cancels, closes the window or confirms
// an empty grid. The typed word reaches the database only as the parameter `WordSearch`.
//
// The statement is held as lines: "SELECT * FROM (", the caller's statement, ")", the WHERE
// marker, the search condition, the ORDER BY marker and the ordering; the search and the
// sort replace only their own lines.
class LookupDialog : public QDialog
{
    Q_OBJECT
public:
    // The condition that follows the column expression for an operator of the list; sets
    // the value of `WordSearch` for `word`.
    QString Predicado(const QString &operador, const QString &word);

    Dataset lookupRows;
    QToolButton *B_OK;
    QToolButton *B_Cancela;
    QToolButton *B_Tabela;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    DataGrid *DBGrid1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QAction *Localizar1;

protected:
    struct Variant
    {
        QStringList operators;
        QString searchCaption;  // Pesquisar1
        bool hidesRowId;        // ROWID neither offered nor shown
        bool confirmsSingleRow; // a search that finds one row confirms it
    };
    LookupDialog(const Variant &variant, QWidget *parent);

    // The operators in the order of the word-search dialogs.
    static QStringList wordSearchOperators();
    // The tool bar's "&Localizar" button, enabled while the word holds a character, and
    // the invisible "&Tabela".
    QToolButton *addSearchButton();

    QVariant run(const QString &sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                 const QString &orderField);
    // The search of the search button and of F3.
    virtual void search();
    // Replaces the search condition between the markers by the one of the search row.
    void insertSearchCondition();
    // A search that found one row confirms it; with more, the grid goes back to the first
    // row and the search ends silently.
    void confirmSingleRow();
    // Fills the field combo with the query's fields and preselects the defaults.
    void offerFields(int defaultField, int defaultOperator);
    void setWordSearch(bool wordSearch) { m_wordSearch = wordSearch; }
    ToolbarStrip *toolbar() const { return m_toolbar; }
    QWidget *searchRow() const { return m_searchRow; }
    // Where the derived window puts its search button.
    virtual void showSearchControls(bool visible) = 0;

    // Enter in the search word searches; anywhere else it confirms.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    virtual void rebuildGrid();

private:
    void sortBy(const QString &field);
    QString columnExpression() const;
    QString caseOf(const QString &word) const;

    Variant m_variant;
    ToolbarStrip *m_toolbar;
    QWidget *m_searchRow;
    bool m_wordSearch = false;
};
