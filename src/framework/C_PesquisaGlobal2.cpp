/*
 * Sets up a variant of the lookup dialog with its own operator list, search button and search-row
 * layout, and leaves querying, searching and the result to the base class. A caller enters through
 * Open, which hands its arguments to run and returns when the modal dialog ends.
 */
#include "framework/C_PesquisaGlobal2.h"

#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolbarStrip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

SharedWindow<TF_PesquisaGlobal2> F_PesquisaGlobal2;

// The operator list starts with Contendo, which wordSearchOperators has in third place. A
// defaultOperator of 1 therefore picks Contendo here, while 3 picks Finalizado.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : LookupDialog(
        {{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
          QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")},
         QStringLiteral("&Pesquisar"),
         false,
         false},
        parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    B_Tabela = toolbar()->addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString());
    B_Tabela->hide();
    B_Pesquisa = new QToolButton(searchRow());
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    // Nothing ties this button to the word's textChanged signal, so it stays enabled with an empty
    // word.
    EventGuard::connect(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal2::search);
    Localizar1->setText(QStringLiteral("&Localizar"));

    auto *row = new QGridLayout(searchRow());
    row->addWidget(ComboBox1, 0, 0);
    row->addWidget(ComboBox2, 0, 1);
    row->addWidget(Word_Search, 0, 2);
    row->addWidget(RadioMaiuscula, 1, 0);
    row->addWidget(RadioMinuscula, 1, 1);
    row->addWidget(RadioIdentico, 1, 2);
    row->addWidget(B_Pesquisa, 2, 2);
}

QVariant TF_PesquisaGlobal2::Open(const QString &sql, int resultField, int defaultField, int defaultOperator,
                                  pgStyle style)
{
    return run(sql, resultField, defaultField, defaultOperator, style, QString());
}

// B_Pesquisa sits inside the search row, so hiding the row hides it too.
void TF_PesquisaGlobal2::showSearchControls(bool visible) { searchRow()->setVisible(visible); }
