/*
 * Checks report layout from rows to finished pages, then painting, choice of printer and viewing.
 * Most tests take the layout from listLayout, change a band or add groups, and lay it out at once
 * with layOutReport or in steps with ReportLayoutRun. They then read texts and rectangles, in
 * millimetres, off the resulting pages, with textsAfter fetching the values printed beside a
 * label. The expected positions, page counts and totals rest on the band heights of listLayout and
 * the amounts of numberedRows, so a change to either moves many of them. The test class has no
 * members, so the tests share no state and need no order.
 */
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportSource.h"
#include "platform/report/ReportViewer.h"

#include "ReportRows.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The newPage flag sets two things at once: the group starts on a new page, and its header is
// printed again when the group runs over to another page.
ReportGroup groupBy(const QString &field, bool newPage)
{
    ReportGroup group;
    group.breakField = field;
    group.startsNewPage = newPage;
    group.reprintsHeader = newPage;
    group.header.height = 6;
    // The label and the field share the vertical offset 0, and the footer's label and sum share 1.
    // textsAfter pairs texts by their top edge, so a different offset within a band would hide the
    // value from the tests.
    group.header.elements = {ReportElement::label(0, 0, 20, "Grupo:"), ReportElement::field(20, 0, 20, field)};
    group.footer.height = 6;
    group.footer.elements = {ReportElement::label(0, 1, 30, "Total Grupo"),
                             ReportElement::sum(50, 1, 30, "VALOR", {}, "#,0.00;(#,0.00)")};
    return group;
}

// An inner group by product. Its header band is emptied, so that "Grupo:" is printed for the outer
// group alone, and its label is renamed, so that "Total Grupo" and "Subtotal" can be looked up
// apart.
ReportGroup productSubtotals()
{
    ReportGroup product = groupBy("NOME", false);
    product.header = Band();
    // Relies on groupBy putting the label first in the footer, before the sum.
    product.footer.elements[0].text = "Subtotal";
    return product;
}

// Two products in group A, one in group B.
QList<QVariantMap> productRows()
{
    // The amounts are powers of two, so a total tells exactly which rows went into it: 3 is the
    // two X rows of A, 7 is all of A. Product X also stands in B, where a subtotal carried over
    // from A would show 11 instead of 8.
    return {{{"GRUPO", "A"}, {"NOME", "X"}, {"VALOR", 1.0}},
            {{"GRUPO", "A"}, {"NOME", "X"}, {"VALOR", 2.0}},
            {{"GRUPO", "A"}, {"NOME", "Y"}, {"VALOR", 4.0}},
            {{"GRUPO", "B"}, {"NOME", "X"}, {"VALOR", 8.0}}};
}

// The groups go from the outermost to the innermost.
ReportLayout withGroups(QList<ReportGroup> groups)
{
    ReportLayout layout = listLayout();
    layout.groups = std::move(groups);
    return layout;
}

// One report to lay out in two ways, carried as a single column of test data.
struct LayoutCase
{
    ReportLayout layout;
    QList<QVariantMap> rows;
};

// Texts of one page that follow `label` on its line, in reading order.
QStringList textsAfter(const ReportPage &page, const QString &label)
{
    // Texts count as being on one line when their tops differ by less than 0.01 mm. A label
    // printed several times on the page gives the values of each of its lines, and an empty text
    // is returned too. Nothing is sorted: the order is that of page.items.
    QStringList found;
    for (const ReportItem &item : page.items)
        if (item.text == label)
            for (const ReportItem &other : page.items)
                if (other.kind == ReportItem::Kind::Text && qAbs(other.rect.top() - item.rect.top()) < 0.01
                    && other.rect.left() > item.rect.left())
                    found << other.text;
    return found;
}

} // namespace

// Lets QTest keep a LayoutCase in a test column and QFETCH read it back. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(LayoutCase)

class tst_ReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void elementsArePlacedInMillimetresFromTheMargins()
    {
        // The print date is passed in, so that the date looked for at the end does not depend on
        // the day the test runs.
        const ReportDocument document =
            layOutReport(listLayout(), RowsSource(numberedRows(2)), QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30)));
        QCOMPARE(document.pageCount(), 1);
        const ReportPage &page = document.pages.first();
        const ReportItem *title = page.findText("Título");
        QVERIFY(title);
        // Positions in a band count from the margins: 6.35 mm from the left and from the top of
        // the sheet, so the title stands at 106.35 by 11.35.
        QCOMPARE(title->rect.topLeft(), QPointF(6.35 + 100, 6.35 + 5));
        QCOMPARE(title->rect.width(), 50.0);
        QCOMPARE(title->alignment, Qt::AlignRight);
        QVERIFY(title->font.bold);
        const ReportItem *first = page.findText("Item 1");
        const ReportItem *second = page.findText("Item 2");
        QVERIFY(first && second);
        // The page header takes 20 mm, so the body starts at 26.35. The second row is one detail
        // height of 5 mm further down.
        QCOMPARE(first->rect.top(), 6.35 + 20);
        QCOMPARE(second->rect.top(), 6.35 + 25);
        // The footer stands above the bottom margin, whatever the body holds.
        const ReportItem *pag = page.findText("Pag.:");
        QVERIFY(pag);
        // The footer band starts at 297 - 19.05 - 10 = 267.95, and the label stands 1 mm inside
        // it.
        QCOMPARE(pag->rect.top(), 297 - 19.05 - 10 + 1);
        // The rows are worth 1 and 2, hence 3,00 in the summary.
        QCOMPARE(textsAfter(page, "Total Geral"), QStringList{"3,00"});
        QVERIFY(page.texts().contains("14/12/2026"));
    }

    void numbersFollowTheirFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // The part of the format after the semicolon is for negative numbers and brings its own
        // parentheses, so no minus sign is printed. The format is written with a comma for
        // thousands and a point for decimals, while the text comes out the other way round.
        QTest::newRow("negative in parentheses") << QVariant(-1234.5) << "#,0.00;(#,0.00)"
                                                 << "(1.234,50)";
        // The third decimal is dropped by rounding: 1234567.891 gives 89 cents.
        QTest::newRow("positive grouped") << QVariant(1234567.891) << "#,0.00;(#,0.00)"
                                          << "1.234.567,89";
        // Without a format a whole double is printed with no decimals.
        QTest::newRow("plain number") << QVariant(12.0) << ""
                                      << "12";
        QTest::newRow("decimal comma") << QVariant(2.5) << ""
                                       << "2,5";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0))) << ""
                              << "04/03/2026";
        // A null gives an empty text even under a number format, not 0,00.
        QTest::newRow("null") << QVariant() << "#,0.00"
                              << "";
    }
    void numbersFollowTheirFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(reportText(value, format), text);
    }

    void aLongListSpansPagesWithNumbersAndCount()
    {
        // 297 - 6.35 - 19.05 - 20 - 10 = 241.6 mm of body: 48 rows of 5 mm a page.
        const ReportDocument document = layOutReport(listLayout(), RowsSource(numberedRows(100)));
        // 100 rows at 48 a page fill two pages and leave 4 rows for the third.
        QCOMPARE(document.pageCount(), 3);
        for (int page = 0; page < 3; ++page) {
            const ReportPage &items = document.pages[page];
            // Only the first two texts after the label are compared: the number of the page and
            // the count of pages.
            QCOMPARE(textsAfter(items, "Pag.:").mid(0, 2), (QStringList{QString::number(page + 1), "3"}));
            QVERIFY(items.findText("Título"));
        }
        QVERIFY(document.pages[0].findText("Item 48"));
        QVERIFY(!document.pages[0].findText("Item 49"));
        // Row 49 starts at the top of the body, right below the repeated page header.
        QCOMPARE(document.pages[1].findText("Item 49")->rect.top(), 6.35 + 20);
        // The sum runs over all the pages: 100 * 101 / 2 = 5050.
        QCOMPARE(textsAfter(document.pages[2], "Total Geral"), QStringList{"5.050,00"});
    }

    void groupsSumTheirRowsAndTheSummaryAll()
    {
        ReportLayout layout = listLayout();
        layout.groups = {groupBy("GRUPO", false)};
        // Each call numbers its rows from 1 again, so A sums 1 + 2 = 3 and B sums 1 + 2 + 3 = 6.
        QList<QVariantMap> rows = numberedRows(2, "A") + numberedRows(3, "B");
        const ReportDocument document = layOutReport(layout, RowsSource(rows));
        const ReportPage &page = document.pages.first();
        // Both groups fit on the first page, so a single lookup gives both totals. The second
        // being 6 and not 9 shows that the sum starts again with each group.
        QCOMPARE(textsAfter(page, "Total Grupo"), (QStringList{"3,00", "6,00"}));
        QCOMPARE(textsAfter(page, "Total Geral"), QStringList{"9,00"});
        QCOMPARE(textsAfter(page, "Grupo:"), (QStringList{"A", "B"}));
    }

    void aGroupOnANewPageRepeatsItsHeaderOnEachPage()
    {
        ReportLayout layout = listLayout();
        layout.groups = {groupBy("GRUPO", true)};
        // The 6 mm group header leaves 241.6 - 6 = 235.6 mm, which is 47 rows of 5 mm. The 60 rows
        // of A therefore take 47 on the first page and 13 on the second, and B opens the third.
        const ReportDocument document = layOutReport(layout, RowsSource(numberedRows(60, "A") + numberedRows(2, "B")));
        QCOMPARE(document.pageCount(), 3);
        QCOMPARE(textsAfter(document.pages[0], "Grupo:"), QStringList{"A"});
        QCOMPARE(textsAfter(document.pages[1], "Grupo:"), QStringList{"A"});
        // The total covers the whole group and not just the rows on this page: 60 * 61 / 2 = 1830.
        QCOMPARE(textsAfter(document.pages[1], "Total Grupo"), QStringList{"1.830,00"});
        QCOMPARE(textsAfter(document.pages[2], "Grupo:"), QStringList{"B"});
        // The header of B is the first thing in the body, with nothing left over from A above it.
        QCOMPARE(document.pages[2].findText("Grupo:")->rect.top(), 6.35 + 20);
        QCOMPARE(textsAfter(document.pages[2], "Total Geral"), QStringList{"1.833,00"});
    }

    void innerGroupsSubtotalWithinTheOuter()
    {
        // Only the outer group starts a new page, so the change from X to Y inside A stays on the
        // first page and the report has two.
        const ReportLayout layout = withGroups({groupBy("GRUPO", true), productSubtotals()});
        const ReportDocument document = layOutReport(layout, RowsSource(productRows()));
        QCOMPARE(document.pageCount(), 2);
        QCOMPARE(textsAfter(document.pages[0], "Subtotal"), (QStringList{"3,00", "4,00"}));
        QCOMPARE(textsAfter(document.pages[0], "Total Grupo"), QStringList{"7,00"});
        QCOMPARE(textsAfter(document.pages[1], "Subtotal"), QStringList{"8,00"});
    }

    void anEmptyReportPrintsItsPageAndZeroTotals()
    {
        ReportLayout layout = listLayout();
        layout.groups = {groupBy("GRUPO", true)};
        // With no rows no group opens, so there is neither a group header nor a page break. The
        // page header and the summary are still printed, and the sum reads 0,00 rather than blank.
        const ReportDocument document = layOutReport(layout, RowsSource({}));
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.pages[0].findText("Título"));
        QVERIFY(!document.pages[0].findText("Grupo:"));
        QCOMPARE(textsAfter(document.pages[0], "Total Geral"), QStringList{"0,00"});
    }

    void aLongTextWrapsAndPushesTheNextRowDown()
    {
        ReportLayout layout = listLayout();
        // The first element of the detail is replaced by a field 40 mm wide that may take several
        // lines, so the height of the row now depends on its text.
        layout.detail.elements[0] = ReportElement::field(0, 0, 40, "NOME").wrapping();
        // Trimmed, because the lines are joined again with single spaces below and a space at the
        // end would make the comparison fail.
        const QString longText = QString("palavra ").repeated(40).trimmed();
        QList<QVariantMap> rows = {{{"NOME", longText}, {"VALOR", 1.0}}, {{"NOME", "curto"}, {"VALOR", 2.0}}};
        const ReportPage page = layOutReport(layout, RowsSource(rows)).pages.first();
        QStringList lines;
        qreal bottom = 0;
        for (const ReportItem &item : page.items)
            if (item.text.startsWith("palavra")) {
                // Each wrapped line is an item of its own. The lines must keep the left edge of
                // the field and must not overlap; the 0.001 mm allows for rounding in the added
                // heights.
                lines << item.text;
                QCOMPARE(item.rect.left(), 6.35);
                QVERIFY(item.rect.top() >= bottom - 0.001);
                bottom = item.rect.bottom();
            }
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines.join(' '), longText);
        // Wrapping a line again at the same width must leave it whole, which proves that it fits
        // in the 40 mm.
        for (const QString &line : lines)
            QVERIFY(wrapText(line, ReportFont{}, 40).size() == 1);
        // The next row starts below the last wrapped line, not 5 mm below the start of the row.
        QVERIFY(page.findText("curto")->rect.top() >= bottom - 0.001);
    }

    // A text of 4,000 characters needs more than a page: it goes on over the next pages, and
    // nothing is drawn over the footer or off the sheet.
    void aBandTallerThanThePageContinuesOnTheNext_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("first row") << 0;
        // 25 rows of 5 mm take 125 of the 241.6 mm, so the long text begins in the middle of a
        // page.
        QTest::newRow("page half full") << 25;
    }

    void aBandTallerThanThePageContinuesOnTheNext()
    {
        QFETCH(int, rowsBefore);
        ReportLayout layout = listLayout();
        layout.detail.elements[0] = ReportElement::field(0, 0, 40, "NOME").wrapping();
        const QString longText = QString("palavra ").repeated(500).trimmed();
        QList<QVariantMap> rows = numberedRows(rowsBefore);
        rows << QVariantMap{{"NOME", longText}, {"VALOR", 1.0}} << QVariantMap{{"NOME", "curto"}, {"VALOR", 2.0}};
        const ReportDocument document = layOutReport(layout, RowsSource(rows));
        const qreal bodyBottom = 297 - 19.05 - 10;
        QStringList lines;
        for (int page = 0; page < document.pageCount(); ++page) {
            // value(0) gives an empty string when the label is not on the page, so the comparison
            // fails instead of reading past the end of the list.
            QCOMPARE(textsAfter(document.pages[page], "Pag.:").value(0), QString::number(page + 1));
            for (const ReportItem &item : document.pages[page].items) {
                // An item either belongs to the footer, starting at 267.95 or lower, or must end
                // by that height. One that begins in the body and reaches into the footer fails.
                const bool inFooter = item.rect.top() >= bodyBottom - 0.001;
                QVERIFY2(inFooter || item.rect.bottom() <= bodyBottom + 0.001, qPrintable(item.text));
                if (item.text.startsWith("palavra"))
                    lines << item.text;
            }
        }
        QVERIFY(document.pageCount() > 2);
        // The lines are collected page after page, so a line lost, repeated or cut at a page break
        // would show here.
        QCOMPARE(lines.join(' '), longText);
        const ReportPage &last = document.pages.last();
        QVERIFY(last.findText("curto"));
        for (const ReportItem &item : last.items)
            if (item.text.startsWith("palavra"))
                QVERIFY(item.rect.bottom() <= last.findText("curto")->rect.top() + 0.001);
    }

    void thePrintGoesToTheDefaultPrinterElseTheFirst_data()
    {
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QString>("chosen");
        // The default printer is second in the list, so taking the first name would fail this row.
        QTest::newRow("the default one") << "Expedicao" << QStringList{"Almoxarifado", "Expedicao"} << "Expedicao";
        QTest::newRow("none marked default") << "" << QStringList{"Almoxarifado", "Expedicao"} << "Almoxarifado";
        // With no printers the answer is an empty name.
        QTest::newRow("no printer at all") << "" << QStringList() << "";
    }

    void thePrintGoesToTheDefaultPrinterElseTheFirst()
    {
        QFETCH(QString, defaultPrinter);
        QFETCH(QStringList, printers);
        QFETCH(QString, chosen);
        QCOMPARE(ReportPrinter::printerFor(defaultPrinter, printers), chosen);
    }

    void aWordWiderThanItsBoxIsBroken()
    {
        const QStringList lines = wrapText(QString(60, 'W'), ReportFont{}, 20);
        QVERIFY(lines.size() > 1);
        // Joined without a separator: breaking a word must neither drop a character nor add a
        // hyphen.
        QCOMPARE(lines.join(QString()), QString(60, 'W'));
    }

    void landscapeTurnsThePaper()
    {
        ReportLayout layout = listLayout();
        layout.orientation = QPageLayout::Landscape;
        const ReportDocument document = layOutReport(layout, RowsSource(numberedRows(1)));
        // The sheet is turned to 297 wide and 210 high, so the footer is now counted from 210: 210
        // - 19.05 - 10 + 1 = 181.95.
        QCOMPARE(qRound(document.paperSize.width()), 297);
        QCOMPARE(textsAfter(document.pages[0], "Pag.:").size(), 2);
        QCOMPARE(document.pages[0].findText("Pag.:")->rect.top(), 210 - 19.05 - 10 + 1);
    }

    void aLogoIsStretchedToItsBoxAndNoLogoLeavesItEmpty()
    {
        // The logo is four times as wide as it is high, unlike its box of 42.3 by 16.4 mm. Drawn
        // in its own proportions it would be only about 10.6 mm high and leave part of the box
        // white.
        QImage logo(40, 10, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ReportLayout layout = listLayout();
        layout.pageHeader.elements << ReportElement::picture(QRectF(1.9, 0.5, 42.3, 16.4), logo);
        ReportDocument document = layOutReport(layout, RowsSource({}));
        const auto isImage = [](const ReportItem &item) { return item.kind == ReportItem::Kind::Image; };
        const auto image = std::find_if(document.pages[0].items.begin(), document.pages[0].items.end(), isImage);
        QVERIFY(image != document.pages[0].items.end());
        QCOMPARE(image->rect, QRectF(6.35 + 1.9, 6.35 + 0.5, 42.3, 16.4));

        // Drawn stretched: the box's corners are the logo's colour.
        QImage paper((document.paperSize * 2).toSize(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        ReportPrinter::paintPage(painter, document, 0, 2);
        // Ended before the pixels are read, so that the drawing on the image is complete.
        painter.end();
        // One point lies just inside the top left corner of the box and the other just inside the
        // bottom right, so the logo must fill it in both directions.
        QCOMPARE(paper.pixelColor(QPoint(2 * (6.35 + 2.5), 2 * (6.35 + 1.5))), QColor(Qt::red));
        QCOMPARE(paper.pixelColor(QPoint(2 * (6.35 + 43.5), 2 * (6.35 + 16.2))), QColor(Qt::red));

        // The picture was appended last, so last() is still that element. With a null image the
        // layout gives no image item at all, not an empty one.
        layout.pageHeader.elements.last().image = QImage();
        document = layOutReport(layout, RowsSource({}));
        QVERIFY(std::none_of(document.pages[0].items.begin(), document.pages[0].items.end(), isImage));
    }

    void laidOutRowByRowThePagesAreTheSameAsAtOnce_data()
    {
        QTest::addColumn<LayoutCase>("report");
        ReportLayout wrapping = listLayout();
        wrapping.detail.elements[0] = ReportElement::field(0, 0, 40, "NOME").wrapping();
        QList<QVariantMap> longTexts = numberedRows(60);
        // Every seventh row gets as many words as its index, from an empty text in row 0 to 56
        // words in row 56, so that rows of very different heights meet the page breaks.
        for (int row = 0; row < longTexts.size(); row += 7)
            longTexts[row]["NOME"] = QString("palavra ").repeated(row);
        QTest::newRow("one page") << LayoutCase{listLayout(), numberedRows(2)};
        QTest::newRow("pages with number and count") << LayoutCase{listLayout(), numberedRows(100)};
        QTest::newRow("groups") << LayoutCase{withGroups({groupBy("GRUPO", false)}),
                                              numberedRows(50, "A") + numberedRows(30, "B")};
        QTest::newRow("group header on each page")
            << LayoutCase{withGroups({groupBy("GRUPO", true)}), numberedRows(60, "A") + numberedRows(2, "B")};
        QTest::newRow("inner groups") << LayoutCase{withGroups({groupBy("GRUPO", true), productSubtotals()}),
                                                    productRows()};
        QTest::newRow("empty") << LayoutCase{withGroups({groupBy("GRUPO", true)}), {}};
        QTest::newRow("wrapping texts") << LayoutCase{wrapping, longTexts};
    }
    void laidOutRowByRowThePagesAreTheSameAsAtOnce()
    {
        QFETCH(LayoutCase, report);
        const RowsSource rows(report.rows);
        // One fixed date serves both layouts, so the clock cannot make their pages differ.
        const QDateTime printDate(QDate(2026, 12, 14), QTime(9, 5, 30));
        const ReportDocument whole = layOutReport(report.layout, rows, printDate);
        ReportLayoutRun run(report.layout, rows, printDate);
        // step(1) takes the smallest step and returns true once the report is done. Until then the
        // run must show fewer pages than the whole, because the last page is added only at the
        // end; a report of one page shows none until it is finished.
        while (!run.step(1))
            QVERIFY(run.document().pageCount() < whole.pageCount());
        // The counts are compared first because QCOMPARE prints both numbers, while the QVERIFY on
        // the pages only tells that they differ.
        QCOMPARE(run.document().pageCount(), whole.pageCount());
        QVERIFY(run.document().pages == whole.pages);
    }

    void aRunHoldsFinishedPagesOnlyAndTellsTheCountAtTheEnd()
    {
        const RowsSource rows(numberedRows(100));
        ReportLayoutRun run(listLayout(), rows);
        // 48 of the 50 rows fill the first page. The other two stand on the second, which is still
        // open and so is not counted.
        QVERIFY(!run.step(50));
        QCOMPARE(run.document().pageCount(), 1);
        QVERIFY(run.document().pages[0].findText("Item 48"));
        // The count is not known yet: its place stays blank until the last page is done.
        QCOMPARE(textsAfter(run.document().pages[0], "Pag.:"), (QStringList{"1", ""}));
        run.finish();
        QVERIFY(run.isFinished());
        // Finishing goes back to the pages already held and fills in the count.
        QCOMPARE(textsAfter(run.document().pages[0], "Pag.:").mid(0, 2), (QStringList{"1", "3"}));
    }

    void theViewerShowsPagesAsTheyAreLaidOutAndLaysOutThoseAskedFor()
    {
        const RowsSource rows(numberedRows(1000));
        const ReportDocument whole = layOutReport(listLayout(), rows);
        ReportViewer viewer;
        viewer.layOut(ReportLayoutRun(listLayout(), rows));
        QVERIFY(viewer.isLayingOut());
        // No page is ready when layOut returns, and no events have run since, so the viewer starts
        // with an empty document.
        QCOMPARE(viewer.pageCount(), 0);
        QCOMPARE(viewer.status(), "Gerando a página 1 ...");

        // Asking for a page lays out the rows up to it before returning, and no further than
        // needed: the report is still unfinished.
        viewer.gotoPage(2);
        QCOMPARE(viewer.absolutePageNo(), 2);
        QVERIFY(viewer.isLayingOut());
        QVERIFY(viewer.pageCount() < whole.pageCount());
        // The page being laid out is the one after those already finished.
        QCOMPARE(viewer.status(), QString("Página 2 - gerando a página %1 ...").arg(viewer.pageCount() + 1));

        viewer.lastPage();
        QVERIFY(!viewer.isLayingOut());
        QCOMPARE(viewer.absolutePageNo(), whole.pageCount());
        // Both places are %1, and a single arg fills them both: "Página 21 de 21".
        QCOMPARE(viewer.status(), QString("Página %1 de %1").arg(whole.pageCount()));
        QVERIFY(viewer.document().pages == whole.pages);
    }

    void finishingTheLayoutGivesTheWholeReportAndStoppingKeepsWhatIsDone()
    {
        const RowsSource rows(numberedRows(1000));
        ReportViewer viewer;
        viewer.layOut(ReportLayoutRun(listLayout(), rows));
        viewer.finishLayout();
        QVERIFY(viewer.document().pages == layOutReport(listLayout(), rows).pages);
        // Laying out the rest does not move the reader from the first page.
        QCOMPARE(viewer.absolutePageNo(), 1);

        // The same viewer takes a second run, which replaces the finished report.
        viewer.layOut(ReportLayoutRun(listLayout(), rows));
        viewer.nextPage();
        const int laidOut = viewer.pageCount();
        viewer.stopLayout();
        // Runs the events that are waiting, so that a layout step still queued after the stop
        // would show as a larger page count.
        QCoreApplication::processEvents();
        QVERIFY(!viewer.isLayingOut());
        QCOMPARE(viewer.pageCount(), laidOut);
    }

    void aThousandRowsLayOutQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        const ReportDocument document = layOutReport(listLayout(), RowsSource(numberedRows(1000)));
        // 20 full pages of 48 hold 960 rows, and the last 40 go on page 21. The time is only
        // logged, as it depends on the machine.
        QCOMPARE(document.pageCount(), 21);
        qInfo() << "laid out 1000 rows in" << timer.elapsed() << "ms";
    }
};

// Creates the application object, which processEvents needs.
QTEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
