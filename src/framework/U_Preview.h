#pragma once

#include "platform/report/ReportEngine.h"

#include <QDialog>

#include <functional>

class NumEdit;
class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class ReportViewer;

// The preview of a report: a maximised window around the report viewer with page
// navigation, a page box, a zoom list, printing, saving as PDF and a status line. The
// report starts being laid out when the page box first gets the focus, which it does as the
// window shows; its first page shows while the rest is still being laid out.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    // Starts laying out the report; called once per showing.
    using Report = std::function<ReportLayoutRun()>;

    explicit TF_Preview(QWidget *parent = nullptr);

    // Shows `report` modally; returns when the window closes.
    void Execute(const Report &report);

    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QToolButton *B_Pdf;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;
    NumEdit *NumEdit1;
    QComboBox *AdrockComboBox1;
    ReportViewer *ppViewer1;
    QLabel *L_Status;
    QAction *Imprime1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *Sair1;

    // Closing the window drops what is left of the layout.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    void NumEdit1Enter();
    void NumEdit1Exit();
    bool NumEdit1KeyDown(QKeyEvent *event);
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    void B_PdfClick();

    Report m_report;
    // The report was handed to the viewer during this showing.
    bool Executed = false;
};
