#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportSource.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Rows written in the test, one map of field values per row.
class RowsSource : public ReportSource
{
public:
    explicit RowsSource(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override { return m_rows.at(row).value(field); }

private:
    QList<QVariantMap> m_rows;
};

QList<QVariantMap> numberedRows(int count, const QString &group = QStringLiteral("A"))
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap{{"GRUPO", group}, {"NOME", QStringLiteral("Item %1").arg(i)}, {"VALOR", double(i)}};
    return rows;
}

// A portrait page with a 20 mm header, a 10 mm footer with "Pag.: n / count" and 5 mm rows.
ReportLayout listLayout()
{
    ReportLayout layout;
    layout.pageHeader.height = 20;
    layout.pageHeader.elements = {ReportElement::label(100, 5, 50, "Título", {14, true}, Qt::AlignRight),
                                  ReportElement::line(18)};
    layout.pageFooter.height = 10;
    layout.pageFooter.elements = {
        ReportElement::line(0), ReportElement::label(150, 1, 10, "Pag.:", {9}),
        ReportElement::system(ReportElement::Kind::PageNumber, 160, 1, 10, {9}, Qt::AlignRight),
        ReportElement::system(ReportElement::Kind::PageCount, 175, 1, 10, {9}, Qt::AlignRight),
        ReportElement::system(ReportElement::Kind::PrintDate, 100, 1, 20, {9})};
    layout.detail.height = 5;
    layout.detail.elements = {ReportElement::field(0, 0, 40, "NOME"),
                              ReportElement::field(50, 0, 30, "VALOR", {}, Qt::AlignRight, "#,0.00;(#,0.00)")};
    layout.summary.height = 6;
    layout.summary.elements = {ReportElement::label(0, 1, 30, "Total Geral"),
                               ReportElement::sum(50, 1, 30, "VALOR", {8, true}, "#,0.00;(#,0.00)")};
    return layout;
}

ReportGroup groupBy(const QString &field, bool newPage)
{
    ReportGroup group;
    group.breakField = field;
    group.startsNewPage = newPage;
    group.reprintsHeader = newPage;
    group.header.height = 6;
    group.header.elements = {ReportElement::label(0, 0, 20, "Grupo:"), ReportElement::field(20, 0, 20, field)};
    group.footer.height = 6;
    group.footer.elements = {ReportElement::label(0, 1, 30, "Total Grupo"),
                             ReportElement::sum(50, 1, 30, "VALOR", {}, "#,0.00;(#,0.00)")};
    return group;
}

// Texts of one page that follow `label` on its line, in reading order.
QStringList textsAfter(const ReportPage &page, const QString &label)
{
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

class tst_ReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void elementsArePlacedInMillimetresFromTheMargins()
    {
        const ReportDocument document = layOutReport(listLayout(), RowsSource(numberedRows(2)), QDate(2026, 12, 14));
        QCOMPARE(document.pageCount(), 1);
        const ReportPage &page = document.pages.first();
        const ReportItem *title = page.findText("Título");
        QVERIFY(title);
        QCOMPARE(title->rect.topLeft(), QPointF(6.35 + 100, 6.35 + 5));
        QCOMPARE(title->rect.width(), 50.0);
        QCOMPARE(title->alignment, Qt::AlignRight);
        QVERIFY(title->font.bold);
        const ReportItem *first = page.findText("Item 1");
        const ReportItem *second = page.findText("Item 2");
        QVERIFY(first && second);
        QCOMPARE(first->rect.top(), 6.35 + 20);
        QCOMPARE(second->rect.top(), 6.35 + 25);
        // The footer stands above the bottom margin, whatever the body holds.
        const ReportItem *pag = page.findText("Pag.:");
        QVERIFY(pag);
        QCOMPARE(pag->rect.top(), 297 - 19.05 - 10 + 1);
        QCOMPARE(textsAfter(page, "Total Geral"), QStringList{"3,00"});
        QVERIFY(page.texts().contains("14/12/2026"));
    }

    void numbersFollowTheirFormat_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative in parentheses") << QVariant(-1234.5) << "#,0.00;(#,0.00)"
                                                 << "(1.234,50)";
        QTest::newRow("positive grouped") << QVariant(1234567.891) << "#,0.00;(#,0.00)"
                                          << "1.234.567,89";
        QTest::newRow("plain number") << QVariant(12.0) << ""
                                      << "12";
        QTest::newRow("decimal comma") << QVariant(2.5) << ""
                                       << "2,5";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0))) << ""
                              << "04/03/2026";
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
        QCOMPARE(document.pageCount(), 3);
        for (int page = 0; page < 3; ++page) {
            const ReportPage &items = document.pages[page];
            QCOMPARE(textsAfter(items, "Pag.:").mid(0, 2), (QStringList{QString::number(page + 1), "3"}));
            QVERIFY(items.findText("Título"));
        }
        QVERIFY(document.pages[0].findText("Item 48"));
        QVERIFY(!document.pages[0].findText("Item 49"));
        QCOMPARE(document.pages[1].findText("Item 49")->rect.top(), 6.35 + 20);
        QCOMPARE(textsAfter(document.pages[2], "Total Geral"), QStringList{"5.050,00"});
    }

    void groupsSumTheirRowsAndTheSummaryAll()
    {
        ReportLayout layout = listLayout();
        layout.groups = {groupBy("GRUPO", false)};
        QList<QVariantMap> rows = numberedRows(2, "A") + numberedRows(3, "B");
        const ReportDocument document = layOutReport(layout, RowsSource(rows));
        const ReportPage &page = document.pages.first();
        QCOMPARE(textsAfter(page, "Total Grupo"), (QStringList{"3,00", "6,00"}));
        QCOMPARE(textsAfter(page, "Total Geral"), QStringList{"9,00"});
        QCOMPARE(textsAfter(page, "Grupo:"), (QStringList{"A", "B"}));
    }

    void aGroupOnANewPageRepeatsItsHeaderOnEachPage()
    {
        ReportLayout layout = listLayout();
        layout.groups = {groupBy("GRUPO", true)};
        const ReportDocument document = layOutReport(layout, RowsSource(numberedRows(60, "A") + numberedRows(2, "B")));
        QCOMPARE(document.pageCount(), 3);
        QCOMPARE(textsAfter(document.pages[0], "Grupo:"), QStringList{"A"});
        QCOMPARE(textsAfter(document.pages[1], "Grupo:"), QStringList{"A"});
        QCOMPARE(textsAfter(document.pages[1], "Total Grupo"), QStringList{"1.830,00"});
        QCOMPARE(textsAfter(document.pages[2], "Grupo:"), QStringList{"B"});
        QCOMPARE(document.pages[2].findText("Grupo:")->rect.top(), 6.35 + 20);
        QCOMPARE(textsAfter(document.pages[2], "Total Geral"), QStringList{"1.833,00"});
    }

    void innerGroupsSubtotalWithinTheOuter()
    {
        ReportLayout layout = listLayout();
        ReportGroup product = groupBy("NOME", false);
        product.header = Band();
        product.footer.elements[0].text = "Subtotal";
        layout.groups = {groupBy("GRUPO", true), product};
        const QList<QVariantMap> rows = {{{"GRUPO", "A"}, {"NOME", "X"}, {"VALOR", 1.0}},
                                         {{"GRUPO", "A"}, {"NOME", "X"}, {"VALOR", 2.0}},
                                         {{"GRUPO", "A"}, {"NOME", "Y"}, {"VALOR", 4.0}},
                                         {{"GRUPO", "B"}, {"NOME", "X"}, {"VALOR", 8.0}}};
        const ReportDocument document = layOutReport(layout, RowsSource(rows));
        QCOMPARE(document.pageCount(), 2);
        QCOMPARE(textsAfter(document.pages[0], "Subtotal"), (QStringList{"3,00", "4,00"}));
        QCOMPARE(textsAfter(document.pages[0], "Total Grupo"), QStringList{"7,00"});
        QCOMPARE(textsAfter(document.pages[1], "Subtotal"), QStringList{"8,00"});
    }

    void anEmptyReportPrintsItsPageAndZeroTotals()
    {
        ReportLayout layout = listLayout();
        layout.groups = {groupBy("GRUPO", true)};
        const ReportDocument document = layOutReport(layout, RowsSource({}));
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.pages[0].findText("Título"));
        QVERIFY(!document.pages[0].findText("Grupo:"));
        QCOMPARE(textsAfter(document.pages[0], "Total Geral"), QStringList{"0,00"});
    }

    void aLongTextWrapsAndPushesTheNextRowDown()
    {
        ReportLayout layout = listLayout();
        layout.detail.elements[0] = ReportElement::field(0, 0, 40, "NOME").wrapping();
        const QString longText = QString("palavra ").repeated(40).trimmed();
        QList<QVariantMap> rows = {{{"NOME", longText}, {"VALOR", 1.0}}, {{"NOME", "curto"}, {"VALOR", 2.0}}};
        const ReportPage page = layOutReport(layout, RowsSource(rows)).pages.first();
        QStringList lines;
        qreal bottom = 0;
        for (const ReportItem &item : page.items)
            if (item.text.startsWith("palavra")) {
                lines << item.text;
                QCOMPARE(item.rect.left(), 6.35);
                QVERIFY(item.rect.top() >= bottom - 0.001);
                bottom = item.rect.bottom();
            }
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines.join(' '), longText);
        for (const QString &line : lines)
            QVERIFY(wrapText(line, ReportFont{}, 40).size() == 1);
        QVERIFY(page.findText("curto")->rect.top() >= bottom - 0.001);
    }

    void aWordWiderThanItsBoxIsBroken()
    {
        const QStringList lines = wrapText(QString(60, 'W'), ReportFont{}, 20);
        QVERIFY(lines.size() > 1);
        QCOMPARE(lines.join(QString()), QString(60, 'W'));
    }

    void landscapeTurnsThePaper()
    {
        ReportLayout layout = listLayout();
        layout.orientation = QPageLayout::Landscape;
        const ReportDocument document = layOutReport(layout, RowsSource(numberedRows(1)));
        QCOMPARE(qRound(document.paperSize.width()), 297);
        QCOMPARE(textsAfter(document.pages[0], "Pag.:").size(), 2);
        QCOMPARE(document.pages[0].findText("Pag.:")->rect.top(), 210 - 19.05 - 10 + 1);
    }

    void aLogoIsStretchedToItsBoxAndNoLogoLeavesItEmpty()
    {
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
        painter.end();
        QCOMPARE(paper.pixelColor(QPoint(2 * (6.35 + 2.5), 2 * (6.35 + 1.5))), QColor(Qt::red));
        QCOMPARE(paper.pixelColor(QPoint(2 * (6.35 + 43.5), 2 * (6.35 + 16.2))), QColor(Qt::red));

        layout.pageHeader.elements.last().image = QImage();
        document = layOutReport(layout, RowsSource({}));
        QVERIFY(std::none_of(document.pages[0].items.begin(), document.pages[0].items.end(), isImage));
    }

    void aThousandRowsLayOutQuickly()
    {
        QElapsedTimer timer;
        timer.start();
        const ReportDocument document = layOutReport(listLayout(), RowsSource(numberedRows(1000)));
        QCOMPARE(document.pageCount(), 21);
        qInfo() << "laid out 1000 rows in" << timer.elapsed() << "ms";
    }
};

QTEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
