#pragma once

#include "framework/LookupDialog.h"
#include "platform/ui/SharedWindow.h"

#include <optional>

class QCheckBox;

// A lookup request: the caller fills it and calls Open; every field not set keeps the
// default that a reset gives it.
struct TParametrosPesquisa
{
    QString Sql;
    int ResultField = 1;
    int DefaultField = 2;
    int DefaultOperator = 3; // "Contendo"
    // The upper-case name of the column holding the active flag (1 active, 0 inactive).
    QString nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch;
    // Several rows can be marked (first column SEL, 0 or 1) and are all returned.
    bool utilizaMultiplasSelecao = false;
};

// The lookup dialog for one or several rows: marks in a check-box column, an
// "Ativos"/"Inativos" filter with inactive rows in red, and a list of texts as result.
class TF_PesquisaGlobal5Report : public LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // The chosen values as texts; none when the user cancelled or the request failed.
    std::optional<QStringList> Open();
    void LimpaParametros() { parametrosPesquisa = TParametrosPesquisa(); }

    QToolButton *B_Localiza;
    QWidget *pnlAtivo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    QWidget *pnlMultiplasSelecao;
    QToolButton *b_SelecionarTodos;
    QToolButton *b_DesmarcarTodos;
    QToolButton *b_InverterSelecao;

    // Double click on the grid: marks the current row and confirms.
    void cxGrid1DblClick();

protected:
    void search() override;
    void showSearchControls(bool visible) override;
    void rebuildGrid() override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    static constexpr int dataColumns = 9;
    void openBaseStatement();
    QStringList chosenValues();
    void markEveryRow(const std::function<QVariant(const QVariant &)> &mark);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    bool isMarked(int row) const;
    // The line of the "Ativos"/"Inativos" boxes: only active rows, only inactive ones, or all.
    QString activeCondition() const;

    bool m_showing = false;
};

extern SharedWindow<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
