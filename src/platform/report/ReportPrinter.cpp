#include "platform/report/ReportPrinter.h"

#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace {

constexpr qreal millimetresPerPoint = 25.4 / 72;

void paintText(QPainter &painter, const ReportItem &item, const QRectF &box, qreal dotsPerMm)
{
    QFont font = item.font.font();
    // Points on the paper, whatever the device's own resolution.
    font.setPointSizeF(item.font.pointSize * dotsPerMm * 25.4 / painter.device()->logicalDpiY());
    painter.setFont(font);
    painter.drawText(box, int(item.alignment | Qt::AlignTop | Qt::TextSingleLine), item.text);
}

void paintDocument(QPainter &painter, const ReportDocument &document, QPagedPaintDevice &device, int from, int to)
{
    const qreal dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    from = qBound(1, from, document.pageCount());
    to = to <= 0 ? document.pageCount() : qMin(to, document.pageCount());
    for (int page = from; page <= to; ++page) {
        if (page > from)
            device.newPage();
        ReportPrinter::paintPage(painter, document, page - 1, dotsPerMm);
    }
}

} // namespace

void ReportPrinter::paintPage(QPainter &painter, const ReportDocument &document, int index, qreal dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::black);
    for (const ReportItem &item : document.pages.at(index).items) {
        const QRectF box(item.rect.topLeft() * dotsPerMm, item.rect.size() * dotsPerMm);
        switch (item.kind) {
        case ReportItem::Kind::Text:
            paintText(painter, item, box, dotsPerMm);
            break;
        case ReportItem::Kind::Line:
            painter.setPen(QPen(Qt::black, item.lineWeight * millimetresPerPoint * dotsPerMm));
            painter.drawLine(box.topLeft(), box.topRight());
            painter.setPen(Qt::black);
            break;
        case ReportItem::Kind::Image:
            painter.drawImage(box, item.image);
            break;
        }
    }
    painter.restore();
}

void ReportPrinter::print(const ReportDocument &document, QPrinter &printer, int from, int to)
{
    printer.setDocName(document.name);
    printer.setFullPage(true);
    printer.setPageLayout(document.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Não foi possível iniciar a impressão.");
    paintDocument(painter, document, printer, from, to);
    painter.end();
}

void ReportPrinter::exportPdf(const ReportDocument &document, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setTitle(document.name);
    writer.setCreator(QStringLiteral("Kelta - Sistemas Corporativos"));
    writer.setResolution(600);
    writer.setPageLayout(document.pageLayout());
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName).toStdString());
    paintDocument(painter, document, writer, 1, 0);
    painter.end();
}

QString ReportPrinter::printerFor(const QString &defaultPrinter, const QStringList &printers)
{
    if (!defaultPrinter.isEmpty())
        return defaultPrinter;
    return printers.value(0);
}

QPrinterInfo ReportPrinter::availablePrinter()
{
    const QString name = printerFor(QPrinterInfo::defaultPrinterName(), QPrinterInfo::availablePrinterNames());
    return name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
}

bool ReportPrinter::requirePrinter()
{
    if (!availablePrinter().isNull())
        return true;
    MessageService::show({QStringLiteral("Impressão"),
                          QStringLiteral("Nenhuma impressora está configurada neste computador. "
                                         "O relatório pode ser visualizado e salvo em PDF."),
                          QMessageBox::Warning, QMessageBox::Ok});
    return false;
}

bool ReportPrinter::printDirectly(const ReportDocument &document)
{
    if (!requirePrinter())
        return false;
    QPrinter printer(availablePrinter(), QPrinter::HighResolution);
    print(document, printer);
    return true;
}

QString ReportPrinter::choosePdfFile(QWidget *parent, const QString &documentName)
{
    QFileDialog dialog(parent, QStringLiteral("Salvar como PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Where a clerk keeps documents, when the desktop has such a folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (QDir(documents).exists())
        dialog.setDirectory(documents);
    dialog.selectFile(documentName + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
