#pragma once

#include <QDialog>

class ToolbarStrip;

// The visual template of the simple dialog windows: the tool bar strip across the top and
// a client area below it for the window's own controls.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    ToolbarStrip *toolbar() const { return m_toolbar; }
    QWidget *clientArea() const { return m_clientArea; }

private:
    ToolbarStrip *m_toolbar;
    QWidget *m_clientArea;
};
