// Loaded into kelta-host with LD_PRELOAD by the benchmark. It watches for the moment a
// window's grid has painted rows and acts on the windows as a user would, then prints what
// it measured on standard output and ends the process:
//
//   KELTA_BENCH_ACTION=list     "painted" when the list shows its rows (the 60-day default)
//   KELTA_BENCH_ACTION=list-all the list opens with the period off: every row of the company
//   KELTA_BENCH_ACTION=reload   after list-all, "reload <ms>" for each Localiza click
//                               (KELTA_BENCH_REPEAT times): from the click to rows painted
//   KELTA_BENCH_ACTION=detail   after the list, selects requisition KELTA_BENCH_REQUISITION and
//                               prints "detail <ms>": from the Altera click to its items painted
//   KELTA_BENCH_ACTION=pallet   after the detail, reads pallet KELTA_BENCH_PALLET (its number) in the item
//                               window (cost object KELTA_BENCH_COST_OBJECT) and prints
//                               "pallet <ms>": from the Grava click to the detail's items painted
//   KELTA_BENCH_ACTION=batch    after the detail, lists the free boxes of product
//                               KELTA_BENCH_PRODUCT in the batch window and prints "batch-list
//                               <ms>" (from the F9 button's click to the boxes painted), ticks
//                               them all and prints "batch-store <ms>" (from the Requisitar
//                               click to the window closed and the detail's items painted)
//   KELTA_BENCH_ACTION=scan     after the detail, reads each label of KELTA_BENCH_LABELS (comma-
//                               separated) into the barcode field as a keyboard scanner does and
//                               prints "scan <ms>" for each: from its Enter to the item painted
//   KELTA_BENCH_ACTION=print    as list-all, then prints "print <ms>": from the list's Imprime
//                               click to the requisition report's options window shown
//   KELTA_BENCH_ACTION=report   after the detail, opens its report's options and prints
//                               "report-preview <ms>" (from the Visualiza click to the preview's
//                               first page painted), then saves the report as PDF and prints
//                               "report-pdf <ms>" (from the file dialog's acceptance to the file
//                               written, KELTA_BENCH_PDF)
//
// Every action also prints "rss_kb <n>", the resident memory when the list was painted.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

const QString listWindow = QStringLiteral("F_RequisicaoProduto");
const QString detailWindow = QStringLiteral("F_RequisicaoProdutoDetalhe");
const QString itemWindow = QStringLiteral("F_RequisicaoProdutoItem");
const QString batchWindow = QStringLiteral("F_Requisitar_Produto_Lote");
const QString reportWindow = QStringLiteral("F_RRequisicaoProduto");
const QString previewWindow = QStringLiteral("F_Preview");
const QString errorWindow = QStringLiteral("F_Erro");

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void finish()
{
    std::fflush(stdout);
    ::_exit(0);
}

QWidget *findIn(const QString &window, const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == window && top->isVisible())
            return top->findChild<QWidget *>(name);
    return nullptr;
}

QAbstractButton *buttonIn(const QString &window, const QString &name)
{
    return qobject_cast<QAbstractButton *>(findIn(window, name));
}

QAbstractItemView *gridIn(const QString &window)
{
    QWidget *grid = findIn(window, QStringLiteral("cxGrid1"));
    return grid ? grid->findChild<QAbstractItemView *>() : nullptr;
}

// As the clerk leaves a field: Tab moves the focus on, which runs the field's exit check.
void leave(QWidget *field)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(field, &tab);
}

// Key by key, as a clerk or a keyboard scanner types: a field's exit check runs only for text
// the user changed, not for text the program put there.
QLineEdit *typeInto(const QString &window, const QString &name, const QString &text)
{
    auto *field = qobject_cast<QLineEdit *>(findIn(window, name));
    // Focus moves, and with it the fields' exit checks, only within the active window: a
    // window shown a moment ago may not be active yet.
    field->window()->activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != field->window() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    field->setFocus(Qt::OtherFocusReason);
    for (const QChar character : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &key);
    }
    return field;
}

void typeAndLeave(const QString &window, const QString &name, const QString &text)
{
    leave(typeInto(window, name, text));
}

class Probe : public QObject
{
public:
    Probe() : m_action(qEnvironmentVariable("KELTA_BENCH_ACTION"))
    {
        m_repeat = qEnvironmentVariableIntValue("KELTA_BENCH_REPEAT");
        if (m_repeat <= 0)
            m_repeat = 5;
        awaitPaint(listWindow, [this] { listPainted(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            failOnMessage(watched);
        if (event->type() == QEvent::Show && listsEveryPeriod() && watched->objectName() == listWindow)
            periodOff(static_cast<QWidget *>(watched));
        if (event->type() == QEvent::Show && m_onShown && watched->objectName() == m_shownWindow) {
            // Queued: the window's modal loop runs the steps, as it would the clerk's.
            auto shown = std::exchange(m_onShown, {});
            QTimer::singleShot(0, this, shown);
        }
        if (event->type() == QEvent::Show && m_onFileDialog && qobject_cast<QFileDialog *>(watched)) {
            auto dialog = qobject_cast<QFileDialog *>(watched);
            QTimer::singleShot(0, this, [dialog, answer = std::exchange(m_onFileDialog, {})] { answer(dialog); });
        }
        if (event->type() == QEvent::Paint && m_onPagePainted && paintsPage(watched)) {
            auto done = std::exchange(m_onPagePainted, {});
            QTimer::singleShot(0, this, done);
        }
        if (event->type() == QEvent::Paint && m_onPainted && m_rowsChanged && paintsRowsOf(watched, m_window)) {
            // Queued, so that the paint itself is part of the time.
            auto done = std::exchange(m_onPainted, {});
            QTimer::singleShot(0, this, done);
        }
        return false;
    }

private:
    // No action of the benchmark shows a message: one that does failed, and nobody would
    // answer it. Its text goes to the benchmark instead of a wait for ever.
    static void failOnMessage(QObject *watched)
    {
        QString text;
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            text = box->text();
        else if (watched->objectName() == errorWindow)
            text = static_cast<QWidget *>(watched)->findChild<QPlainTextEdit *>()->toPlainText();
        else
            return;
        std::fputs(qPrintable(QStringLiteral("the module showed: %1\n").arg(text)), stderr);
        std::fflush(stdout);
        ::_exit(1);
    }

    bool listsEveryPeriod() const
    {
        return m_action == QLatin1String("list-all") || m_action == QLatin1String("reload")
            || m_action == QLatin1String("print");
    }

    static void periodOff(QWidget *window)
    {
        for (QCheckBox *box : window->findChildren<QCheckBox *>())
            if (box->text() == QStringLiteral("Período"))
                box->setChecked(false);
    }

    static bool paintsRowsOf(QObject *watched, const QString &window)
    {
        auto *view = watched->parent() ? qobject_cast<QAbstractItemView *>(watched->parent()) : nullptr;
        return view && view->viewport() == watched && view->window()->objectName() == window && view->model()
            && view->model()->rowCount() > 0;
    }

    // The preview shows its page as a picture in a label.
    static bool paintsPage(QObject *watched)
    {
        auto *page = qobject_cast<QLabel *>(watched);
        return page && page->window()->objectName() == previewWindow && !page->pixmap().isNull();
    }

    void awaitPaint(const QString &window, std::function<void()> then)
    {
        m_window = window;
        m_rowsChanged = true;
        m_onPainted = std::move(then);
    }

    // A paint of `window`'s grid once its rows have been read anew, after what follows.
    void awaitNewRows(const QString &window, std::function<void()> then)
    {
        awaitPaint(window, std::move(then));
        m_rowsChanged = false;
        connect(
            gridIn(window)->model(), &QAbstractItemModel::modelReset, this, [this] { m_rowsChanged = true; },
            Qt::SingleShotConnection);
    }

    void awaitShown(const QString &window, std::function<void()> then)
    {
        m_shownWindow = window;
        m_onShown = std::move(then);
    }

    // Clicks `button` from the event loop, timed from the click: it may open a modal window.
    void clickTimed(QAbstractButton *button)
    {
        QTimer::singleShot(0, this, [this, button] {
            m_clock.start();
            button->click();
        });
    }

    QByteArray elapsed() const { return QByteArray::number(m_clock.nsecsElapsed() / 1e6, 'f', 2); }

    void listPainted()
    {
        say("painted");
        say("rss_kb " + QByteArray::number(qlonglong(residentKb())));
        if (m_action == QLatin1String("reload"))
            return reload();
        if (m_action == QLatin1String("print"))
            return printList();
        if (m_action == QLatin1String("detail")) {
            return openDetail([this] {
                say("detail " + elapsed());
                finish();
            });
        }
        if (m_action == QLatin1String("pallet"))
            return openDetail([this] { readPallet(); });
        if (m_action == QLatin1String("batch"))
            return openDetail([this] { openBatch(); });
        if (m_action == QLatin1String("report"))
            return openDetail([this] { previewReport(); });
        if (m_action == QLatin1String("scan"))
            return openDetail([this] { scan(qEnvironmentVariable("KELTA_BENCH_LABELS").split(u',')); });
        finish();
    }

    void reload()
    {
        if (m_repeat-- == 0)
            finish();
        auto *localiza = qobject_cast<QAbstractButton *>(findIn(listWindow, QStringLiteral("B_Localiza")));
        m_clock.start();
        awaitPaint(listWindow, [this] {
            say("reload " + elapsed());
            reload();
        });
        localiza->click();
    }

    // Imprime hands every listed requisition to the report, then opens its options.
    void printList()
    {
        awaitShown(reportWindow, [this] {
            say("print " + elapsed());
            finish();
        });
        clickTimed(buttonIn(listWindow, QStringLiteral("B_Print")));
    }

    void openDetail(std::function<void()> then)
    {
        QAbstractItemView *view = gridIn(listWindow);
        const QString wanted = qEnvironmentVariable("KELTA_BENCH_REQUISITION");
        QAbstractItemModel *model = view->model();
        // The grid holds a batch of rows at a time: more are fetched, as scrolling would.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString().remove(u'.') == wanted) {
                view->setCurrentIndex(model->index(row, 0));
                break;
            }
            if (row == model->rowCount() - 1 && model->canFetchMore({}))
                model->fetchMore({});
        }
        awaitPaint(detailWindow, std::move(then));
        // The detail runs modally.
        clickTimed(buttonIn(listWindow, QStringLiteral("B_Altera")));
    }

    // Adiciona, pallet reading ticked, the pallet and its charge typed, then Grava.
    void readPallet()
    {
        awaitShown(itemWindow, [this] {
            qobject_cast<QCheckBox *>(findIn(itemWindow, QStringLiteral("cbPallet")))->setChecked(true);
            typeAndLeave(itemWindow, QStringLiteral("edPallet"), qEnvironmentVariable("KELTA_BENCH_PALLET"));
            // The generated movement type is not accounted: without the product group's
            // account the field stays empty.
            QWidget *account = findIn(itemWindow, QStringLiteral("edtEmpenho"));
            if (account->isEnabled()) {
                account->setFocus();
                leave(account);
            }
            typeAndLeave(itemWindow, QStringLiteral("edObjCustoPallet"),
                         qEnvironmentVariable("KELTA_BENCH_COST_OBJECT"));
            auto *unit = qobject_cast<QLineEdit *>(findIn(itemWindow, QStringLiteral("edUnidadePallet")));
            if (unit->text().trimmed().isEmpty())
                unit->setText(QStringLiteral("KG"));
            awaitNewRows(detailWindow, [this] {
                say("pallet " + elapsed());
                finish();
            });
            clickTimed(buttonIn(itemWindow, QStringLiteral("B_Grava")));
        });
        QTimer::singleShot(0, this, [] { buttonIn(detailWindow, QStringLiteral("b_Adiciona"))->click(); });
    }

    // The batch window: the product typed, its free boxes listed, all ticked, requisitioned.
    void openBatch()
    {
        awaitShown(batchWindow, [this] {
            typeAndLeave(batchWindow, QStringLiteral("edt_Produto"), qEnvironmentVariable("KELTA_BENCH_PRODUCT"));
            awaitNewRows(batchWindow, [this] {
                say("batch-list " + elapsed());
                buttonIn(batchWindow, QStringLiteral("B_SelecionarTodos_NFS"))->click();
                awaitNewRows(detailWindow, [this] {
                    say("batch-store " + elapsed());
                    finish();
                });
                clickTimed(buttonIn(batchWindow, QStringLiteral("B_Requisitar")));
            });
            clickTimed(buttonIn(batchWindow, QStringLiteral("b_executa")));
        });
        QTimer::singleShot(0, this, [] { buttonIn(detailWindow, QStringLiteral("b_RequisitarLote"))->click(); });
    }

    // The detail's report button, Visualiza in its options, then PDF in the preview.
    void previewReport()
    {
        awaitShown(reportWindow, [this] {
            m_onPagePainted = [this] {
                say("report-preview " + elapsed());
                saveReport();
            };
            clickTimed(buttonIn(reportWindow, QStringLiteral("B_Visualiza")));
        });
        QTimer::singleShot(0, this, [] { buttonIn(detailWindow, QStringLiteral("SpeedButton1"))->click(); });
    }

    void saveReport()
    {
        // A file left by an earlier run would ask whether to replace it.
        QFile::remove(qEnvironmentVariable("KELTA_BENCH_PDF"));
        m_onFileDialog = [this](QFileDialog *dialog) {
            dialog->selectFile(qEnvironmentVariable("KELTA_BENCH_PDF"));
            m_clock.start();
            QMetaObject::invokeMethod(dialog, "accept");
        };
        // The click returns once the file is written.
        buttonIn(previewWindow, QStringLiteral("B_Pdf"))->click();
        say("report-pdf " + elapsed());
        finish();
    }

    // The label typed key by key, as a keyboard scanner sends it, then Enter, which stores it.
    void scan(QStringList labels)
    {
        if (labels.isEmpty())
            finish();
        QLineEdit *field = typeInto(detailWindow, QStringLiteral("edtCodigoBarras"), labels.takeFirst());
        awaitNewRows(detailWindow, [this, labels] {
            say("scan " + elapsed());
            scan(labels);
        });
        QTimer::singleShot(0, this, [this, field] {
            m_clock.start();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(field, &enter);
        });
    }

    QString m_action;
    int m_repeat;
    QString m_window;
    bool m_rowsChanged = true;
    std::function<void()> m_onPainted;
    QString m_shownWindow;
    std::function<void()> m_onShown;
    std::function<void()> m_onPagePainted;
    std::function<void(QFileDialog *)> m_onFileDialog;
    QElapsedTimer m_clock;
};

void installProbe()
{
    if (qEnvironmentVariableIsEmpty("KELTA_BENCH_ACTION")
        || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    qApp->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
