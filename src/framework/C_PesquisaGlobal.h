#pragma once

#include "platform/db/Dataset.h"
#include "platform/ui/SharedWindow.h"

#include <QDialog>
#include <QVariant>

class DataGrid;
class QAction;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The first-generation lookup dialog: the caller writes the statement into `lookupRows` itself
// (with the parameter `WordSearch` when `WordSearch` is true), sets `ResultField`, and calls
// Open; GetResults gives any column of the last confirmed row.
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    QVariant Open();
    QVariant GetResults(int index) const;
    // Sorts by the clicked column, alternating ascending and descending; a statement the
    // database refuses is put back with "Erro no filtro!".
    void OrdenaPelaColuna(const QString &fieldName);

    Dataset lookupRows;
    int ResultField = 1;
    bool WordSearch = false;

    QToolButton *B_OK;
    QToolButton *B_Cancela;
    QToolButton *B_Pesquisa;
    QLineEdit *Word_Search;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    DataGrid *DBGrid1;
    QAction *Pesquisar1;
    QAction *Cancela1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void search();
    void setWordParameter();
    void reopen();

    QWidget *m_searchRow;
    QVariantList m_results;
};

extern SharedWindow<TF_PesquisaGlobal> F_PesquisaGlobal;
