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
// KELTA_BENCH_ACTION=load makes the host a terminal of the load run instead (LoadTerminal.h).

#include "LoadTerminal.h"
#include "ProbeUser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

using namespace ProbeWindows;

namespace {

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

class Probe : public ProbeUser
{
public:
    Probe() : m_action(qEnvironmentVariable("KELTA_BENCH_ACTION"))
    {
        m_repeat = qEnvironmentVariableIntValue("KELTA_BENCH_REPEAT");
        if (m_repeat <= 0)
            m_repeat = 5;
        awaitPaint(list, [this] { listPainted(); });
    }

private:
    // No timed action shows a message: one that does failed, and nobody would answer it. Its
    // text goes to the benchmark instead of a wait for ever.
    void messageShown(QWidget *, const QString &text) override
    {
        std::fputs(qPrintable(QStringLiteral("the module showed: %1\n").arg(text)), stderr);
        std::fflush(stdout);
        ::_exit(1);
    }

    void windowShown(QObject *window) override
    {
        if (listsEveryPeriod() && window->objectName() == list)
            periodOff(static_cast<QWidget *>(window));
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

    void listPainted()
    {
        say("painted");
        say("rss_kb " + QByteArray::number(qlonglong(residentKb())));
        if (m_action == QLatin1String("reload"))
            return reload();
        if (m_action == QLatin1String("print"))
            return printList();
        if (m_action == QLatin1String("detail")) {
            return openDetail(requisition(), [this] {
                say("detail " + elapsed());
                finish();
            });
        }
        if (m_action == QLatin1String("pallet"))
            return openDetail(requisition(), [this] { readPallet(); });
        if (m_action == QLatin1String("batch"))
            return openDetail(requisition(), [this] { openBatch(); });
        if (m_action == QLatin1String("report"))
            return openDetail(requisition(), [this] { previewReport(); });
        if (m_action == QLatin1String("scan"))
            return openDetail(requisition(), [this] { scan(qEnvironmentVariable("KELTA_BENCH_LABELS").split(u',')); });
        finish();
    }

    static QString requisition() { return qEnvironmentVariable("KELTA_BENCH_REQUISITION"); }

    void reload()
    {
        if (m_repeat-- == 0)
            finish();
        auto *localiza = buttonIn(list, QStringLiteral("B_Localiza"));
        startClock();
        awaitPaint(list, [this] {
            say("reload " + elapsed());
            reload();
        });
        localiza->click();
    }

    // Imprime hands every listed requisition to the report, then opens its options.
    void printList()
    {
        awaitShown(report, [this] {
            say("print " + elapsed());
            finish();
        });
        clickTimed(buttonIn(list, QStringLiteral("B_Print")));
    }

    // Adiciona, pallet reading ticked, the pallet and its charge typed, then Grava.
    void readPallet()
    {
        awaitShown(item, [this] {
            typePallet(qEnvironmentVariable("KELTA_BENCH_PALLET"), qEnvironmentVariable("KELTA_BENCH_COST_OBJECT"));
            awaitNewRows(detail, [this] {
                say("pallet " + elapsed());
                finish();
            });
            clickTimed(buttonIn(item, QStringLiteral("B_Grava")));
        });
        QTimer::singleShot(0, this, [] { buttonIn(detail, QStringLiteral("b_Adiciona"))->click(); });
    }

    // The batch window: the product typed, its free boxes listed, all ticked, requisitioned.
    void openBatch()
    {
        awaitShown(batch, [this] {
            typeAndLeave(batch, QStringLiteral("edt_Produto"), qEnvironmentVariable("KELTA_BENCH_PRODUCT"));
            listBatch([this] {
                say("batch-list " + elapsed());
                buttonIn(batch, QStringLiteral("B_SelecionarTodos_NFS"))->click();
                awaitNewRows(detail, [this] {
                    say("batch-store " + elapsed());
                    finish();
                });
                clickTimed(buttonIn(batch, QStringLiteral("B_Requisitar")));
            });
        });
        QTimer::singleShot(0, this, [] { buttonIn(detail, QStringLiteral("b_RequisitarLote"))->click(); });
    }

    // The detail's report button, Visualiza in its options, then PDF in the preview.
    void previewReport()
    {
        awaitShown(report, [this] {
            awaitPagePainted([this] {
                say("report-preview " + elapsed());
                saveReport();
            });
            clickTimed(buttonIn(report, QStringLiteral("B_Visualiza")));
        });
        QTimer::singleShot(0, this, [] { buttonIn(detail, QStringLiteral("SpeedButton1"))->click(); });
    }

    void saveReport()
    {
        // A file left by an earlier run would ask whether to replace it.
        QFile::remove(qEnvironmentVariable("KELTA_BENCH_PDF"));
        awaitFileDialog([this](QFileDialog *dialog) {
            dialog->selectFile(qEnvironmentVariable("KELTA_BENCH_PDF"));
            startClock();
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // The click returns once the file is written.
        buttonIn(preview, QStringLiteral("B_Pdf"))->click();
        say("report-pdf " + elapsed());
        finish();
    }

    // Each label read as a keyboard scanner sends it: from its Enter to the item painted.
    void scan(QStringList labels)
    {
        if (labels.isEmpty())
            finish();
        const QString label = labels.takeFirst();
        scanLabel(label, [this, labels] {
            say("scan " + elapsed());
            scan(labels);
        });
    }

    QString m_action;
    int m_repeat;
};

void installProbe()
{
    const QString action = qEnvironmentVariable("KELTA_BENCH_ACTION");
    if (action.isEmpty() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (action == QLatin1String("load"))
        qApp->installEventFilter(new LoadTerminal);
    else
        qApp->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
