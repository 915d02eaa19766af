#pragma once

#include "platform/report/ReportDocument.h"

#include <QPrinterInfo>
#include <QStringList>

class QPainter;
class QPrinter;
class QWidget;

// Draws laid-out pages on any paint device: the preview, a printer or a PDF file.
namespace ReportPrinter {

// Draws page `index` with the paper's top left corner at the painter's origin, at
// `dotsPerMm` device pixels per millimetre.
void paintPage(QPainter &painter, const ReportDocument &document, int index, qreal dotsPerMm);

// Prints pages `from` to `to` (1-based; 0 for all) on `printer`, set to the document's paper.
void print(const ReportDocument &document, QPrinter &printer, int from = 0, int to = 0);

// Writes the document to a PDF file; throws std::runtime_error when the file cannot be written.
void exportPdf(const ReportDocument &document, const QString &fileName);

// The printer a print goes to: the default one, else the first there is; empty when there
// is none.
QString printerFor(const QString &defaultPrinter, const QStringList &printers);
// That printer on this computer; null when it has none.
QPrinterInfo availablePrinter();

// Is there a printer to print on? Without one, says so (and the caller prints nothing).
bool requirePrinter();

// Prints straight to the available printer; without one, says so and prints nothing (false).
bool printDirectly(const ReportDocument &document);

// Asks where to save `documentName` as PDF, starting in the user's documents folder; empty
// when the user cancels.
QString choosePdfFile(QWidget *parent, const QString &documentName);

} // namespace ReportPrinter
