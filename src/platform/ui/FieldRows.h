#pragma once

class QGridLayout;
class QWidget;

// The rows of a data panel, one field each: its caption, the field, the field's lookup
// button and what the field shows beside it (a description). The last column takes the
// spare width and the rows stay at the top.
class FieldRows
{
public:
    explicit FieldRows(QWidget *panel);
    void add(QWidget *caption, QWidget *field, QWidget *button = nullptr, QWidget *shown = nullptr);

private:
    QGridLayout *m_grid;
    int m_row = 0;
};
