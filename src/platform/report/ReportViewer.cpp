#include "platform/report/ReportViewer.h"

#include "platform/report/ReportPrinter.h"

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
}

void ReportViewer::setDocument(const ReportDocument &document)
{
    m_document = document;
    m_page = 0;
    gotoPage(1);
}

void ReportViewer::gotoPage(int page)
{
    page = pageCount() == 0 ? 0 : qBound(1, page, pageCount());
    const bool changed = page != m_page;
    m_page = page;
    render();
    if (changed)
        emit pageChanged(m_page);
    setStatus(pageCount() == 0 ? QStringLiteral("Nenhuma página")
                               : QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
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

void ReportViewer::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}
