#include "platform/report/ReportViewer.h"

#include "platform/report/ReportPrinter.h"
#include "platform/ui/EventGuard.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>

ReportViewer::ReportViewer(QWidget *parent) : QScrollArea(parent), m_pageView(new QLabel)
{
    setObjectName(QStringLiteral("ppViewer1"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pageView->setContentsMargins(deadSpace, deadSpace, deadSpace, deadSpace);
    m_pageView->setAlignment(Qt::AlignCenter);
    setWidget(m_pageView);
    setFocusPolicy(Qt::NoFocus);
    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(0);
    EventGuard::connect(&m_layoutTimer, &QTimer::timeout, this, &ReportViewer::layOutNextRows);
}

void ReportViewer::layOut(ReportLayoutRun run)
{
    m_run = std::move(run);
    m_document = m_run->document();
    m_page = 0;
    render();
    showStatus();
    m_layoutTimer.start();
}

void ReportViewer::finishLayout()
{
    if (!isLayingOut())
        return;
    m_run->finish();
    takeLaidOutPages();
    // The page shown is drawn again: its page-count texts are known only now.
    gotoPage(qMax(1, m_page));
}

void ReportViewer::stopLayout()
{
    m_layoutTimer.stop();
    m_run.reset();
}

void ReportViewer::layOutNextRows()
{
    m_run->step(rowsPerLayoutStep);
    takeLaidOutPages();
    if (isLayingOut())
        m_layoutTimer.start();
    // The first page shows as soon as it is done; the one shown is drawn again when the
    // last is done, for its page-count texts.
    if (m_page == 0 || !isLayingOut())
        gotoPage(qMax(1, m_page));
    else
        showStatus();
}

// A page asked for before it is laid out is laid out now, with those before it.
void ReportViewer::layOutUpTo(int page)
{
    while (isLayingOut() && pageCount() < page) {
        m_run->step(rowsPerLayoutStep);
        takeLaidOutPages();
    }
}

void ReportViewer::takeLaidOutPages()
{
    m_document = m_run->document();
    if (m_run->isFinished())
        stopLayout();
}

void ReportViewer::gotoPage(int page)
{
    layOutUpTo(page);
    page = pageCount() == 0 ? 0 : qBound(1, page, pageCount());
    const bool changed = page != m_page;
    m_page = page;
    render();
    if (changed)
        emit pageChanged(m_page);
    showStatus();
}

void ReportViewer::setZoom(ZoomMode mode, int percentage)
{
    m_zoomMode = mode;
    m_percentage = percentage;
    render();
}

qreal ReportViewer::zoomPercentage() const
{
    const QSizeF paper = m_document.paperSize.isEmpty() ? QSizeF(210, 297) : m_document.paperSize;
    const QSizeF room = QSizeF(viewport()->size()) - QSizeF(2 * deadSpace, 2 * deadSpace);
    const qreal realSize = screenDotsPerMm();
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        return qMax(1.0, 100 * room.width() / (paper.width() * realSize));
    case ZoomMode::WholePage:
        return qMax(1.0,
                    100 * qMin(room.width() / (paper.width() * realSize), room.height() / (paper.height() * realSize)));
    case ZoomMode::Percentage:
        break;
    }
    return m_percentage;
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percentage)
        render();
}

qreal ReportViewer::screenDotsPerMm() const { return logicalDpiX() / 25.4; }

void ReportViewer::render()
{
    if (m_page == 0) {
        m_pageView->clear();
        m_pageView->adjustSize();
        return;
    }
    const qreal dotsPerMm = screenDotsPerMm() * zoomPercentage() / 100;
    const QSize size = (m_document.paperSize * dotsPerMm).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    ReportPrinter::paintPage(painter, m_document, m_page - 1, dotsPerMm);
    painter.end();
    m_pageView->setPixmap(QPixmap::fromImage(image));
    m_pageView->adjustSize();
}

// The page count is not told before the last page is laid out.
void ReportViewer::showStatus()
{
    QString status;
    if (isLayingOut() && m_page == 0)
        status = QStringLiteral("Gerando a página %1 ...").arg(pageCount() + 1);
    else if (isLayingOut())
        status = QStringLiteral("Página %1 - gerando a página %2 ...").arg(m_page).arg(pageCount() + 1);
    else if (pageCount() == 0)
        status = QStringLiteral("Nenhuma página");
    else
        status = QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount());
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}
