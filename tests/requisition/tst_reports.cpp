// The printed documents of the module: the requisition report from its options window and
// its preview, the accounting-inconsistency listing and the default listing of a list window.
#include "framework/U_Listagem5.h"
#include "framework/U_Preview.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "requisition/U_RRequisicaoProduto.h"
#include "services/DatabaseHelpers.h"
#include "services/U_ProcessarContabilizacaoInconsistencia.h"

#include "../framework/TestWindows.h"
#include "ReportRows.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The pages the next preview lays out; closes it.
ReportDocument previewedPages(QToolButton *button)
{
    // Filled by the handler while the preview is open. A failed check inside the handler leaves
    // just the handler, so the caller then gets an empty document and should not assume that a
    // page exists.
    ReportDocument pages;
    // The handler has to be registered before the click, because the click opens a modal window
    // and does not return until that window is closed.
    whenModal([&pages](QWidget *window) {
        auto *preview = qobject_cast<TF_Preview *>(window);
        QVERIFY(preview);
        // The layout starts as the preview becomes active and goes on in later turns of the event loop.
        QTRY_VERIFY(preview->ppViewer1->pageCount() > 0 && !preview->ppViewer1->isLayingOut());
        // The document is copied before the preview is told to close, so the caller's pages do not
        // depend on the viewer.
        pages = preview->ppViewer1->document();
        preview->B_Sair->click();
    });
    button->click();
    return pages;
}

// Previews `rows` in the listing layout; `onFirstPage` runs as the first page shows, while the
// rest is still being laid out. The preview is left open until the layout is done, then the
// modal watcher closes it.
void previewWhileLayingOut(TF_Preview &preview, const ReportSource &rows, const std::function<void()> &onFirstPage)
{
    // Connected before Execute so that the first page cannot be missed. The page can be announced
    // again, for example when the user returns to it, and the shown flag keeps the action from
    // running twice.
    QObject::connect(preview.ppViewer1, &ReportViewer::pageChanged, &preview,
                     [onFirstPage, shown = false](int page) mutable {
                         if (page != 1 || shown)
                             return;
                         shown = true;
                         onFirstPage();
                     });
    // QTRY_VERIFY keeps the event loop turning while it waits, and the later steps of the layout
    // need those turns.
    whenModal([](QWidget *window) { QTRY_VERIFY(!static_cast<TF_Preview *>(window)->ppViewer1->isLayingOut()); });
    // The layout run is created from a reference to the rows, so they must outlive this call.
    // Execute returns once the preview has closed.
    preview.Execute([&rows] { return ReportLayoutRun(listLayout(), rows); });
}

// Texts on the same line as `label`, to its right.
QStringList lineAfter(const ReportPage &page, const QString &label)
{
    // Two items count as being on one line when their tops differ by less than 0.5. Texts come in
    // the order of the page's item list, not sorted by position, and empty ones are skipped. A
    // label that occurs twice contributes both lines, and a missing label gives an empty list,
    // which is why callers often read with value(0).
    QStringList found;
    for (const ReportItem &item : page.items)
        if (item.text == label)
            for (const ReportItem &other : page.items)
                if (other.kind == ReportItem::Kind::Text && qAbs(other.rect.top() - item.rect.top()) < 0.5
                    && other.rect.left() > item.rect.left() && !other.text.isEmpty())
                    found << other.text;
    return found;
}

QStringList allTexts(const ReportDocument &document)
{
    QStringList texts;
    for (const ReportPage &page : document.pages)
        texts << page.texts();
    return texts;
}

// A print-options window with one option field whose exit handler keeps what was typed.
class OptionsWindow : public TF_Print_Form
{
public:
    OptionsWindow()
    {
        first = new NumEdit(clientArea());
        second = new NumEdit(clientArea());
        second->move(0, 30);
        // The typed value reaches committed through the exit handler alone. Comparing committed
        // with what was typed therefore shows whether the field was left before the button's
        // handler ran.
        first->onExit = [this] { committed = first->value(); };
    }
    NumEdit *first;
    NumEdit *second;
    double committed = 0;
    QList<double> seenByHandler;
    int runs = 0;
    std::function<void()> during;

protected:
    void B_VisualizaClick(QObject *) override
    {
        // The run is counted and the committed value recorded before the hook is called, so both
        // stay recorded when the hook throws or clicks the button again.
        ++runs;
        seenByHandler << committed;
        if (during)
            during();
    }
};

} // namespace

// Opens the real report windows on demo data, presses their buttons and inspects the laid-out
// pages as lists of positioned texts. A requisition report takes its requisitions either from the
// list stored with GravaClausulaIn under key 3 or from the single id set on the window. Previews
// are modal, so a test registers its actions with whenModal before the click that opens one.
// Further tests cover the keys of the preview, closing it during the layout, saving as PDF and the
// grid listings.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // A new fixture per test restores the demo rows, so tests may update items freely and the
    // requisition list starts without entries from another test.
    void init() { m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData); }
    void cleanup() { m_fixture.reset(); }

    void listedRequisitionsPrintOneAfterAnotherWithTheirTotals()
    {
        // The ids are stored out of order on purpose: the pages must come out as 1001, 1002, 1003
        // regardless of the order of insertion.
        for (double id : {1003.0, 1001.0, 1002.0})
            GravaClausulaIn(3, id);
        TF_RRequisicaoProduto window;
        window.show();
        const ReportDocument pages = previewedPages(window.B_Visualiza);
        QCOMPARE(pages.pageCount(), 3);
        QCOMPARE(pages.orientation, QPageLayout::Landscape);
        // The print job and the PDF are named after what they hold.
        QCOMPARE(pages.name, QString("Requisicoes"));
        QStringList codes;
        for (const ReportPage &page : pages.pages) {
            // value(0) gives an empty string when the label is missing, so a page without a code
            // fails the comparison below instead of crashing.
            codes << lineAfter(page, "Código:").value(0);
            QVERIFY(page.findText("Requisição - Detalhes"));
            QCOMPARE(lineAfter(page, "Empresa:"), QStringList{"0 - <Todas>"});
            QCOMPARE(lineAfter(page, "Almoxarifado:").value(0), "0 - <Todos>");
        }
        QCOMPARE(codes, (QStringList{"1001", "1002", "1003"}));
        QCOMPARE(lineAfter(pages.pages[0], "Total Requisição"), (QStringList{"18,80", "51,00", "968,88"}));
        // The grand total stands on the last page. It is compared by its first two columns, and it
        // is not bold because totals per product are off; subtotalsPerProductWithinEachRequisition
        // checks the bold case.
        QCOMPARE(lineAfter(pages.pages[2], "Total Geral").mid(0, 2), (QStringList{"83,75", "154,00"}));
        QVERIFY(!pages.pages[2].findText("Total Geral")->font.bold);
    }

    void eachTerminalPrintsItsOwnList()
    {
        GravaClausulaIn(3, 1001.0);
        const auto other = m_fixture->anotherTerminal();
        // The other connection clears key 3 and stores 1003 under it. This window must still print
        // 1001 alone, which proves that neither the delete nor the insert reaches this terminal's
        // list.
        other->exec("delete kelta.clausula_in where chave = 3");
        other->exec("insert into kelta.clausula_in (chave, numero) values (3, 1003)");
        TF_RRequisicaoProduto window;
        window.show();
        const ReportDocument pages = previewedPages(window.B_Visualiza);
        QCOMPARE(pages.pageCount(), 1);
        QCOMPARE(lineAfter(pages.pages[0], "Código:").value(0), "1001");
    }

    void subtotalsPerProductWithinEachRequisition()
    {
        // Item 5002 moves to product 11, which leaves requisition 1001 with one product. Its
        // weight of 1,20 raises the requisition's weight from the 18,80 seen in the first test to
        // 20,00.
        m_fixture->exec("update kelta_ven.requisicao_produto_item set sequencial_produto = 11, peso = 1.20 "
                        "where id_requisicao_produto_item = 5002");
        for (double id : {1001.0, 1003.0})
            GravaClausulaIn(3, id);
        TF_RRequisicaoProduto window;
        window.show();
        // The option has to be set before the preview opens, since the click on the preview button
        // builds the report.
        window.cbTotalizarProdutos->click();
        const ReportDocument pages = previewedPages(window.B_Visualiza);
        QCOMPARE(pages.pageCount(), 2);
        // Both items of 1001 are now of one product: two lines and one subtotal.
        QCOMPARE(pages.pages[0].texts().count("CONTRA FILE BOVINO RESFRIADO"), 2);
        QStringList subtotals;
        // Bold text whose left edge lies between 160 and 170 belongs to the first total column.
        // With a single product its subtotal equals the requisition's total, so the same figure is
        // expected twice.
        for (const ReportItem &item : pages.pages[0].items)
            if (item.font.bold && item.rect.left() > 160 && item.rect.left() < 170)
                subtotals << item.text;
        // The product's subtotal (18,80 + 1,20), then the requisition's total, bold too.
        QCOMPARE(subtotals, (QStringList{"20,00", "20,00"}));
        QVERIFY(pages.pages[1].findText("Total Geral")->font.bold);
    }

    void filtersApplyToASingleRequisitionToo_data()
    {
        QTest::addColumn<double>("requisition");
        QTest::addColumn<double>("company");
        QTest::addColumn<double>("warehouse");
        QTest::addColumn<int>("requisitionPages");
        // Requisition 1001 belongs to company 1 and warehouse 2. The next row asks for warehouse 1
        // and finds nothing, and the last row leaves the warehouse open with 0 so that the company
        // alone excludes 1007.
        QTest::newRow("within the filters") << 1001.0 << 1.0 << 2.0 << 1;
        QTest::newRow("another warehouse") << 1001.0 << 1.0 << 1.0 << 0;
        QTest::newRow("another company") << 1007.0 << 1.0 << 0.0 << 0;
    }
    void filtersApplyToASingleRequisitionToo()
    {
        QFETCH(double, requisition);
        QFETCH(double, company);
        QFETCH(double, warehouse);
        QFETCH(int, requisitionPages);
        TF_RRequisicaoProduto window;
        window.id_requisicao_produto = requisition;
        window.codigo_empresa = company;
        window.almoxarifado = warehouse;
        window.show();
        const ReportDocument pages = previewedPages(window.B_Visualiza);
        // A single requisition names the document after its id, even when the filters leave
        // nothing to print.
        QCOMPARE(pages.name, "Requisicao-" + QString::number(requisition));
        // Counts the code labels instead of the pages, so the check holds whether or not an empty
        // report still has a page.
        QCOMPARE(allTexts(pages).count("Código:"), requisitionPages);
        if (requisitionPages > 0)
            QCOMPARE(lineAfter(pages.pages[0], "Empresa:").value(0).left(4), "1 - ");
    }

    void anItemWithoutCostObjectAndANegativeValuePrint()
    {
        m_fixture->exec("update kelta_ven.requisicao_produto_item set valor_total = -1234.5 "
                        "where id_requisicao_produto_item = 5010");
        TF_RRequisicaoProduto window;
        window.id_requisicao_produto = 1006;
        window.show();
        // The page is copied out of the temporary document, because findText returns a pointer
        // into the page and that pointer is used further down.
        const ReportPage page = previewedPages(window.B_Visualiza).pages.value(0);
        const ReportItem *product = page.findText("KG");
        QVERIFY(product);
        QStringList line;
        // The unit text gives the height of the item's line, and the range 70 to 130 picks the two
        // texts that must be blank. lineAfter cannot be used for this, because it skips empty
        // texts.
        for (const ReportItem &item : page.items)
            if (qAbs(item.rect.top() - product->rect.top()) < 0.01 && item.rect.left() > 70 && item.rect.left() < 130)
                line << item.text;
        QCOMPARE(line, (QStringList{"", ""}));
        // Negative amounts print in parentheses without a minus sign, with a point for thousands
        // and a comma for decimals: -1234.5 becomes (1.234,50).
        QCOMPARE(lineAfter(page, "Total Requisição").value(2), "(1.234,50)");
    }

    void printingWithoutAPrinterSaysSo()
    {
        TF_RRequisicaoProduto window;
        window.id_requisicao_produto = 1001;
        window.show();
        // The print button stays enabled without a printer, so the user gets the explanation on
        // clicking it. The report's query must be closed afterwards although nothing was printed.
        QVERIFY(window.B_Imprime->isEnabled());
        window.B_Imprime->click();
        QCOMPARE(m_fixture->messageBoxes().texts(),
                 QStringList{"Nenhuma impressora está configurada neste computador. "
                             "O relatório pode ser visualizado e salvo em PDF."});
        QVERIFY(!window.Q_Relatorio.isOpen());
    }

    void aRightClickOffersTheWindowsCommands()
    {
        OptionsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList entries;
        // The menu runs its own event loop inside sendEvent, so the check is queued beforehand and
        // runs once the menu is open. Closing the menu there is what lets sendEvent return.
        QTimer::singleShot(0, &window, [&entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (const QAction *action : menu->actions())
                entries << (action->isSeparator() ? "-" : action->text());
            menu->close();
        });
        // On the free part of the options, where no field has a menu of its own.
        QWidget *options = window.clientArea();
        const QPoint at = options->rect().bottomRight() - QPoint(5, 5);
        // The event goes to the widget under the point, as a real click would, and falls back to
        // the options area when no child is there. Its position is given in that widget's own
        // coordinates and again in screen coordinates.
        QWidget *under = options->childAt(at) ? options->childAt(at) : options;
        QContextMenuEvent click(QContextMenuEvent::Mouse, under->mapFrom(options, at), options->mapToGlobal(at));
        QApplication::sendEvent(under, &click);
        QCOMPARE(entries, (QStringList{"&Visualiza", "&Imprime", "-", "&Sair"}));
    }

    void optionsAreCommittedBeforeTheHandlerAndEnterNeverPreviews()
    {
        OptionsWindow window;
        window.show();
        // Keyboard focus needs an active window, and the hasFocus check below depends on it.
        QApplication::setActiveWindow(&window);
        typeInto(window.first, "42");
        // Return moves the focus to the next field and must not press a default button, hence zero
        // runs.
        QTest::keyClick(window.first, Qt::Key_Return);
        QCOMPARE(window.runs, 0);
        QVERIFY(window.second->hasFocus());
        typeInto(window.first, "7");
        // A click made in code does not move the focus, so the field holding 7 is not left by
        // itself. The window has to commit it before calling the handler, which would otherwise
        // see the 42 from before.
        window.B_Visualiza->click();
        QCOMPARE(window.seenByHandler, (QList<double>{7}));
    }

    void aClickWhileTheHandlerRunsIsIgnoredAndAFailureFreesTheButtons()
    {
        OptionsWindow window;
        window.show();
        // The hook clicks the button while its own handler is still running. If that click were
        // not ignored, the handler would call itself again and the count would pass 1.
        window.during = [&window] { window.B_Visualiza->click(); };
        window.B_Visualiza->click();
        QCOMPARE(window.runs, 1);
        window.during = [] { throw std::runtime_error("falhou"); };
        window.B_Visualiza->click();
        window.during = nullptr;
        // The third run is possible only if the exception in the second one released the buttons.
        // The failed run counts as well, giving 3, and its message reaches the error window.
        window.B_Visualiza->click();
        QCOMPARE(window.runs, 3);
        QCOMPARE(m_fixture->errorWindow().errors(), QStringList{"falhou"});
    }

    void thePreviewPagesAndZoomsByItsKeys()
    {
        for (double id : {1001.0, 1002.0, 1003.0, 1004.0})
            GravaClausulaIn(3, id);
        TF_RRequisicaoProduto window;
        window.show();
        // Set at the end of the handler, so the test also fails when the handler was not called or
        // stopped halfway.
        bool checked = false;
        whenModal([&checked](QWidget *widget) {
            auto *preview = static_cast<TF_Preview *>(widget);
            ReportViewer *viewer = preview->ppViewer1;
            // The report is laid out when the page box first takes the focus, once the
            // preview is active; on a busy machine that comes after the window shows.
            QTRY_COMPARE(viewer->pageCount(), 4);
            QCOMPARE(preview->L_Status->text(), "Página 1 de 4");
            typeInto(preview->NumEdit1, "3");
            QTest::keyClick(preview->NumEdit1, Qt::Key_Return);
            QCOMPARE(viewer->absolutePageNo(), 3);
            preview->SpeedButton3->click();
            QCOMPARE(preview->NumEdit1->value(), 1.0);
            // With Ctrl, End and Home go to the last and first page. Without Ctrl, End goes to the
            // bottom of the current page, as checked further down.
            QTest::keyClick(preview->NumEdit1, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(viewer->absolutePageNo(), 4);
            QCOMPARE(preview->L_Status->text(), "Página 4 de 4");
            // A page past the last one shows the last, and the box says which.
            typeInto(preview->NumEdit1, "99");
            QTest::keyClick(preview->NumEdit1, Qt::Key_Return);
            QCOMPARE(viewer->absolutePageNo(), 4);
            QCOMPARE(preview->NumEdit1->value(), 4.0);
            // Back to page 1, where the scrolling steps below start.
            QTest::keyClick(preview->NumEdit1, Qt::Key_Home, Qt::ControlModifier);

            // Page width leaves the page taller than a wide, low window: Page Down scrolls, then
            // turns. The window is sized here: a maximised one depends on the screen.
            preview->setWindowState(Qt::WindowNoState);
            preview->resize(1000, 400);
            QScrollBar *bar = viewer->verticalScrollBar();
            // The new size takes effect in later turns of the event loop. Until the scroll bar has
            // a range, its value and maximum would be equal without proving anything.
            QTRY_VERIFY(bar->maximum() > 0);
            QTest::keyClick(preview->NumEdit1, Qt::Key_End);
            QCOMPARE(bar->value(), bar->maximum());
            // At the bottom of page 1, Page Down turns to the top of page 2. Page Up there does
            // the reverse and lands at the bottom of page 1, so reading continues without a gap.
            QTest::keyClick(preview->NumEdit1, Qt::Key_PageDown);
            QCOMPARE(viewer->absolutePageNo(), 2);
            QCOMPARE(bar->value(), 0);
            QTest::keyClick(preview->NumEdit1, Qt::Key_PageUp);
            QCOMPARE(viewer->absolutePageNo(), 1);
            QCOMPARE(bar->value(), bar->maximum());

            // Ctrl+Z is the window's Zoom, not the page box's undo.
            QVERIFY(preview->NumEdit1->hasFocus());
            QTest::keyClick(preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
            QTRY_VERIFY(preview->AdrockComboBox1->hasFocus());
            preview->AdrockComboBox1->setCurrentText("Tamanho Normal");
            // Changing the text in code does not emit activated, which Qt reserves for a choice by
            // the user, so the signal is emitted by hand to apply the zoom.
            emit preview->AdrockComboBox1->activated(preview->AdrockComboBox1->currentIndex());
            const qreal normal = viewer->zoomPercentage();
            // Choosing a zoom hands the focus back to the page box, so the page keys work again
            // without a click.
            QTRY_VERIFY(preview->NumEdit1->hasFocus());
            preview->AdrockComboBox1->setCurrentText("100%");
            emit preview->AdrockComboBox1->activated(preview->AdrockComboBox1->currentIndex());
            QCOMPARE(viewer->zoomPercentage(), normal);
            QCOMPARE(normal, 100.0);
            checked = true;
            QTest::keyClick(preview, Qt::Key_Escape);
            QVERIFY(!preview->isVisible());
        });
        window.B_Visualiza->click();
        QVERIFY(checked);
    }

    void theReportSavedAsPdfReadsAsItsPages()
    {
        // The folder and its contents are deleted when this object goes out of scope, so it is
        // declared at test level and lasts until the PDF has been read.
        QTemporaryDir folder;
        // The file takes the document's name in the folder chosen: the listed requisitions.
        const QString file = folder.filePath("Requisicoes.pdf");
        for (double id : {1001.0, 1003.0})
            GravaClausulaIn(3, id);
        TF_RRequisicaoProduto window;
        window.show();
        whenModal([&folder](QWidget *widget) {
            // The file dialog opens on top of the preview and is modal too, so its handler is
            // registered inside the first one, before the PDF button is clicked.
            whenModal([&folder](QWidget *window) {
                auto *dialog = qobject_cast<QFileDialog *>(window);
                QVERIFY(dialog);
                dialog->setDirectory(folder.path());
                // accept is a protected slot of QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            });
            // Saved at once, before the layout may have finished: the file holds every page all the same.
            static_cast<TF_Preview *>(widget)->B_Pdf->click();
        });
        window.B_Visualiza->click();
        QVERIFY(QFileInfo::exists(file));

        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", file, "-"});
        QVERIFY2(pdftotext.waitForFinished(), "pdftotext (poppler-utils) is needed");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // pdftotext ends a page with a form feed. The one after the last page would add an empty
        // entry, so empty parts are skipped to get two pages.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains("Requisição - Detalhes"));
        QVERIFY(pages[0].contains(QRegularExpression("Código:\\s+1001")));
        QVERIFY(pages[0].contains(QRegularExpression("Total Requisição\\s+18,80\\s+51,00\\s+968,88")));
        QVERIFY(pages[1].contains(QRegularExpression("Código:\\s+1003")));
        // The grand total covers the two listed requisitions: 18,80 of 1001 plus 39,95 of 1003
        // make 58,75, and 51,00 plus 2,00 make 53,00.
        QVERIFY(pages[1].contains(QRegularExpression("Total Geral\\s+58,75\\s+53,00")));
        QVERIFY(pages[1].contains(QRegularExpression("Pag.:\\s+2")));
    }

    void theFirstPageShowsBeforeTheRestIsLaidOut()
    {
        const RowsSource rows(numberedRows(1000));
        // The same rows are laid out in one go to learn the true page count, which the stepwise
        // layout of the preview is measured against.
        const int pages = layOutReport(listLayout(), rows).pageCount();
        TF_Preview preview;
        QStringList statuses;
        // Connected before the preview runs, so the list begins with the very first status.
        connect(preview.ppViewer1, &ReportViewer::statusChanged, &preview,
                [&] { statuses << preview.L_Status->text(); });
        int laidOutWhenShown = 0;
        previewWhileLayingOut(preview, rows, [&] { laidOutWhenShown = preview.ppViewer1->pageCount(); });
        // More than zero but fewer than the full count proves that page 1 appeared while later
        // pages were still missing.
        QVERIFY(laidOutWhenShown > 0 && laidOutWhenShown < pages);
        QCOMPARE(statuses.value(0), "Gerando a página 1 ...");
        QVERIFY2(statuses.value(1).startsWith("Página 1 - gerando a página "), qPrintable(statuses.value(1)));
        // Only the last status tells the page count.
        QCOMPARE(statuses.filter(" de "), QStringList{QString("Página 1 de %1").arg(pages)});
        QCOMPARE(statuses.last(), QString("Página 1 de %1").arg(pages));
        QCOMPARE(preview.NumEdit1->value(), 1.0);
        QCOMPARE(preview.ppViewer1->pageCount(), pages);
    }

    void theLastPageKeyDuringTheLayoutShowsTheTrueLastPage()
    {
        const RowsSource rows(numberedRows(1000));
        const int pages = layOutReport(listLayout(), rows).pageCount();
        TF_Preview preview;
        bool wasLayingOut = false;
        previewWhileLayingOut(preview, rows, [&] {
            // Recorded at the moment of the key press. If the layout had already finished, the
            // test would pass without having tried the case it is about.
            wasLayingOut = preview.ppViewer1->isLayingOut();
            QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        });
        QVERIFY(wasLayingOut);
        // By now the layout is complete. The preview must stand on the real last page, not on the
        // one that was last when the key was pressed.
        QCOMPARE(preview.ppViewer1->absolutePageNo(), pages);
        QCOMPARE(preview.NumEdit1->value(), double(pages));
        QCOMPARE(preview.L_Status->text(), QString("Página %1 de %1").arg(pages));
    }

    void closingThePreviewDuringTheLayoutStopsIt()
    {
        const RowsSource rows(numberedRows(1000));
        // Held by pointer so that the test can destroy the preview itself, between two turns of
        // the event loop.
        auto preview = std::make_unique<TF_Preview>();
        int laidOutWhenClosed = 0;
        previewWhileLayingOut(*preview, rows, [&] {
            QTest::keyClick(preview.get(), Qt::Key_Escape);
            // Taken right after Escape. The count must be the same once the pending events have
            // run, and lower than that of a full layout, which shows that the work stopped early.
            laidOutWhenClosed = preview->ppViewer1->pageCount();
        });
        QVERIFY(!preview->isVisible());
        QVERIFY(!preview->ppViewer1->isLayingOut());
        QCoreApplication::processEvents();
        QCOMPARE(preview->ppViewer1->pageCount(), laidOutWhenClosed);
        QVERIFY(laidOutWhenClosed < layOutReport(listLayout(), rows).pageCount());
        // Released right away, as the report windows do: no step of the layout is left to reach it.
        preview.reset();
        QCoreApplication::processEvents();
    }

    void theInconsistencyListingShowsTheWholeText()
    {
        // The trailing space is trimmed because the wrapped lines are later joined with single
        // spaces and compared with this text exactly.
        const QString longText = QString("Conta contábil sem centro de custo informado ").repeated(8).trimmed();
        m_fixture->exec("insert into kelta_fis.inconsistencia_contabilizacao values "
                        "(1, 1, :d1, 10, 'NF', '123', :texto), (2, 1, :d2, 11, 'REQ', '124', 'curto')",
                        {{"texto", longText}, {"d1", QDate(2025, 12, 9)}, {"d2", QDate(2025, 12, 8)}});
        TF_ProcessarContabilizacaoInconsistencia window;
        // run() returns the laid-out pages directly, so no preview has to be opened for this
        // check.
        const ReportDocument pages = window.run();
        QCOMPARE(pages.orientation, QPageLayout::Portrait);
        QStringList wrapped;
        // Picks the texts whose left edge is at 6.35 + 108 = 114.35 and that stand lower than
        // 44.35, which leaves out whatever the page has above the rows.
        for (const ReportItem &item : pages.pages[0].items)
            if (qAbs(item.rect.left() - (6.35 + 108.0)) < 0.01 && item.rect.top() > 6.35 + 38)
                wrapped << item.text;
        // The short text was inserted second but is dated one day earlier, and it comes first. The
        // remaining lines, at least three, are the long text wrapped at its spaces.
        QCOMPARE(wrapped.first(), "curto");
        QVERIFY(wrapped.size() > 3);
        QCOMPARE(wrapped.mid(1).join(' '), longText);
        QCOMPARE(lineAfter(pages.pages[0], "Empresa:").value(0), window.sEmpresaContabil);
        QCOMPARE(lineAfter(pages.pages[0], "Período:").value(0), window.sPeriodoContabil);
    }

    // The list is gone once the window closes: without a printer it is offered as PDF.
    void withoutAPrinterTheInconsistencyListingIsKeptAsPdf_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << QMessageBox::Yes << true;
        QTest::newRow("declined") << QMessageBox::No << false;
    }

    void withoutAPrinterTheInconsistencyListingIsKeptAsPdf()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, saved);
        // With a printer present the click would send the listing to it, so the test is skipped.
        if (!ReportPrinter::availablePrinter().isNull())
            QSKIP("this computer has a printer: the listing would be printed");
        m_fixture->exec("insert into kelta_fis.inconsistencia_contabilizacao values "
                        "(1, 1, :d, 10, 'REQ', '124', 'conta 4999 sem conta contábil')",
                        {{"d", QDate(2025, 12, 8)}});
        TF_ProcessarContabilizacaoInconsistencia window;
        window.show();
        QTemporaryDir folder;
        // The file takes the listing's name in the folder chosen.
        const QString file = folder.filePath("Relação Inconsistências Contabilização.pdf");
        bool asked = false;
        // The dialog appears only after the answer Yes. When the offer is declined the handler is
        // not reached, asked stays false and no file may exist.
        whenModal([&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            asked = true;
            dialog->setDirectory(folder.path());
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        m_fixture->messageBoxes().answerNext(answer);
        window.B_Imprime->click();
        QCOMPARE(m_fixture->messageBoxes().texts().size(), 1);
        QVERIFY(m_fixture->messageBoxes().texts().first().contains("PDF"));
        QCOMPARE(asked, saved);
        QCOMPARE(QFileInfo::exists(file), saved);
        if (!saved)
            return;
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", file, "-"});
        QVERIFY2(pdftotext.waitForFinished(), "pdftotext (poppler-utils) is needed");
        QVERIFY(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains("conta 4999 sem conta contábil"));
    }

    void theDefaultListingListsTheGridUnderTheWindowsTitle()
    {
        m_fixture->createTable(
            "create table main.produto_teste (id NUMBER PRIMARY KEY, nome VARCHAR2(30), peso NUMBER)");
        m_fixture->exec("insert into main.produto_teste values (1, 'FARINHA', 25), (2, 'SAL', 1)");
        TestListWindow list;
        list.Grid = list.grid;
        list.show();
        const ReportDocument pages = previewedPages(list.B_Print);
        QCOMPARE(pages.pageCount(), 1);
        QVERIFY(pages.pages[0].findText("Listagem Produtos"));
        QCOMPARE(pages.orientation, QPageLayout::Portrait);
        // Number columns are aligned to the right and text columns to the left, titles included.
        QCOMPARE(pages.pages[0].findText("Peso")->alignment, Qt::AlignRight);
        QCOMPARE(pages.pages[0].findText("Nome")->alignment, Qt::AlignLeft);
        QVERIFY(pages.pages[0].findText("FARINHA"));
        // A number aligned right does not run into the text of the next column.
        QVERIFY(pages.pages[0].findText("1")->rect.right() < pages.pages[0].findText("FARINHA")->rect.left());
        // The footer says when it was printed, to the second, clear of the page number.
        const QStringList issued = lineAfter(pages.pages[0], "Emissão:");
        // The pattern asks for day, month and four-digit year, then hours, minutes and seconds.
        // When it does not match, the texts found on the footer line are shown with the failure.
        QVERIFY2(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(issued.value(0)).hasMatch(),
                 qPrintable(issued.join('|')));
        QCOMPARE(issued.value(1), "Página:");
        const ReportItem *moment = pages.pages[0].findText(issued.value(0));
        // Wrapping the moment at the width of its own item must give one line. Two lines would
        // mean that the item is too narrow for date and time.
        QCOMPARE(wrapText(moment->text, moment->font, moment->rect.width()).size(), 1);
        QVERIFY(moment->rect.right() <= pages.pages[0].findText("Página:")->rect.left());
    }

    void aWideGridTurnsTheListingAndLeavesOutWhatStillDoesNotFit_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::addColumn<QStringList>("titles");
        // The three rows total 600, 900 and 1300. The first fits portrait, the second needs
        // landscape, and the third is too wide even for that: the 500 column is dropped, and the
        // remaining 600 + 200 = 800 keeps the page in landscape.
        QTest::newRow("fits portrait") << QList<int>{200, 200, 200} << QPageLayout::Portrait
                                       << QStringList{"Código", "Nome", "Peso"};
        QTest::newRow("turns") << QList<int>{300, 300, 300} << QPageLayout::Landscape
                               << QStringList{"Código", "Nome", "Peso"};
        QTest::newRow("leaves out") << QList<int>{600, 500, 200} << QPageLayout::Landscape
                                    << QStringList{"Código", "Peso"};
    }
    void aWideGridTurnsTheListingAndLeavesOutWhatStillDoesNotFit()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QPageLayout::Orientation, orientation);
        QFETCH(QStringList, titles);
        m_fixture->createTable(
            "create table main.produto_teste (id NUMBER PRIMARY KEY, nome VARCHAR2(30), peso NUMBER)");
        TestListWindow list;
        list.show();
        for (int column = 0; column < widths.size(); ++column)
            list.grid->view()->setColumnWidth(column, widths[column]);
        // The listing is built straight from the grid here, without the print button. It is
        // created after the widths are set, since they decide the orientation and which columns
        // fit.
        const TF_Listagem5 listing(*list.grid, "Listagem Produtos");
        QCOMPARE(listing.layout().orientation, orientation);
        const ReportDocument pages = listing.run();
        QStringList printed;
        // Titles are collected in grid order, so a column that was left out shows up as a gap in
        // the list.
        for (const QString title : {"Código", "Nome", "Peso"})
            if (pages.pages[0].findText(title))
                printed << title;
        QCOMPARE(printed, titles);
        // The footer stays within the page.
        QVERIFY(pages.pages[0].findText("Página:")->rect.right() < pages.paperSize.width());
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

// Widgets need a QApplication, which QTEST_MAIN creates when the widgets module is in use.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
