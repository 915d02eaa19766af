#pragma once

#include "platform/report/ReportDocument.h"

#include <QScrollArea>

class QLabel;

// Shows a laid-out report one page at a time, on a grey desk with a margin around the
// page: navigation by page, zoom to the page's width, to the whole page or to a percentage,
// and a status text ("Página 2 de 5").
class ReportViewer : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };
    // Desk space around the page, in pixels.
    static constexpr int deadSpace = 30;

    explicit ReportViewer(QWidget *parent = nullptr);

    void setDocument(const ReportDocument &document);
    const ReportDocument &document() const { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    // The page shown, from 1; 0 while there is none.
    int absolutePageNo() const { return m_page; }

    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }
    // Pages out of range go to the first or the last.
    void gotoPage(int page);

    void setZoom(ZoomMode mode, int percentage = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    // The zoom in effect, in per cent of the page's real size.
    qreal zoomPercentage() const;

    QString status() const { return m_status; }

signals:
    void pageChanged(int page);
    void statusChanged(const QString &status);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void setStatus(const QString &status);
    qreal screenDotsPerMm() const;

    ReportDocument m_document;
    QLabel *m_pageView;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percentage = 100;
    QString m_status;
};
