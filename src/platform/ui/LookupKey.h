#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

// F3 in a code field clicks its lookup button (while the button is enabled).
class LookupKey : public QObject
{
public:
    LookupKey(QWidget *field, QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *m_button;
};
