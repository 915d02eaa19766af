#pragma once

#include "platform/report/ReportEngine.h"

#include <QScrollArea>
#include <QTimer>

#include <limits>
#include <optional>

class QLabel;

// Shows a report one page at a time, on a grey desk with a margin around the page:
// navigation by page, zoom to the page's width, to the whole page or to a percentage, and a
// status text ("Página 2 de 5"). The report is laid out a few rows per turn of the event
// loop, so its first page shows at once; a page asked for before it is laid out (the last
// one, say) is laid out on the spot.
class ReportViewer : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };
    // Desk space around the page, in pixels.
    static constexpr int deadSpace = 30;
    // Rows laid out in one turn of the event loop, about a page of a listing.
    static constexpr int rowsPerLayoutStep = 50;

    explicit ReportViewer(QWidget *parent = nullptr);

    // Shows the pages of `run` as they are laid out, from the first.
    void layOut(ReportLayoutRun run);
    bool isLayingOut() const { return m_run.has_value(); }
    // Lays out the rest of the report now, for printing it whole.
    void finishLayout();
    // Drops the rest of the layout; the pages laid out so far stay.
    void stopLayout();

    // The pages laid out so far: all of them once the layout has finished.
    const ReportDocument &document() const { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    // The page shown, from 1; 0 while there is none.
    int absolutePageNo() const { return m_page; }

    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(std::numeric_limits<int>::max()); }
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
    void layOutNextRows();
    void layOutUpTo(int page);
    void takeLaidOutPages();
    void render();
    void showStatus();
    qreal screenDotsPerMm() const;

    ReportDocument m_document;
    // The layout still under way, stepped by a zero timer.
    std::optional<ReportLayoutRun> m_run;
    QTimer m_layoutTimer;
    QLabel *m_pageView;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percentage = 100;
    QString m_status;
};
