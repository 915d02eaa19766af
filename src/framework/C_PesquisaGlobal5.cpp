/*
 * Configures the lookup dialog with a toolbar search button and a compact search row, and lets
 * callers name an order field; the query, the search and the result come from the base class.
 */
#include "framework/C_PesquisaGlobal5.h"

#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolbarStrip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

SharedWindow<TF_PesquisaGlobal5> F_PesquisaGlobal5;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : LookupDialog({wordSearchOperators(), QStringLiteral("&Localizar"), true, true}, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
    B_Localiza = addSearchButton();

    auto *row = new QGridLayout(searchRow());
    // These three span all three grid rows so that the letter-case buttons can stack beside them.
    row->addWidget(ComboBox1, 0, 0, 3, 1);
    row->addWidget(ComboBox2, 0, 1, 3, 1);
    row->addWidget(Word_Search, 0, 2, 3, 1);
    row->addWidget(RadioMaiuscula, 0, 3);
    row->addWidget(RadioMinuscula, 1, 3);
    row->addWidget(RadioIdentico, 2, 3);
    ComboBox1->setFixedWidth(145);
    ComboBox2->setFixedWidth(81);
    Word_Search->setMinimumWidth(196);
}

QVariant TF_PesquisaGlobal5::Open(const QString &sql, int resultField, int defaultField, int defaultOperator,
                                  pgStyle style, const QString &orderField)
{
    return run(sql, resultField, defaultField, defaultOperator, style, orderField);
}

void TF_PesquisaGlobal5::showSearchControls(bool visible)
{
    // The button sits in the toolbar, outside the search row, so it has to be hidden separately.
    B_Localiza->setVisible(visible);
    searchRow()->setVisible(visible);
}
