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
//
// Every action also prints "rss_kb <n>", the resident memory when the list was painted.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

const QString listWindow = QStringLiteral("F_RequisicaoProduto");
const QString detailWindow = QStringLiteral("F_RequisicaoProdutoDetalhe");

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
        if (top->objectName() == window)
            return top->findChild<QWidget *>(name);
    return nullptr;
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
        if (event->type() == QEvent::Show && m_action == QLatin1String("list-all")
            && watched->objectName() == listWindow)
            periodOff(static_cast<QWidget *>(watched));
        if (event->type() == QEvent::Show && m_action == QLatin1String("reload") && watched->objectName() == listWindow)
            periodOff(static_cast<QWidget *>(watched));
        if (event->type() == QEvent::Paint && m_onPainted && paintsRowsOf(watched, m_window)) {
            // Queued, so that the paint itself is part of the time.
            auto done = std::exchange(m_onPainted, {});
            QTimer::singleShot(0, this, done);
        }
        return false;
    }

private:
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

    void awaitPaint(const QString &window, std::function<void()> then)
    {
        m_window = window;
        m_onPainted = std::move(then);
    }

    void listPainted()
    {
        say("painted");
        say("rss_kb " + QByteArray::number(qlonglong(residentKb())));
        if (m_action == QLatin1String("reload"))
            return reload();
        if (m_action == QLatin1String("detail"))
            return openDetail();
        finish();
    }

    void reload()
    {
        if (m_repeat-- == 0)
            finish();
        auto *localiza = qobject_cast<QAbstractButton *>(findIn(listWindow, QStringLiteral("B_Localiza")));
        m_clock.start();
        awaitPaint(listWindow, [this] {
            say("reload " + QByteArray::number(m_clock.nsecsElapsed() / 1e6, 'f', 2));
            reload();
        });
        localiza->click();
    }

    void openDetail()
    {
        auto *grid = findIn(listWindow, QStringLiteral("cxGrid1"));
        auto *view = grid ? grid->findChild<QAbstractItemView *>() : nullptr;
        const QString wanted = qEnvironmentVariable("KELTA_BENCH_REQUISITION");
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString().remove(u'.') == wanted) {
                view->setCurrentIndex(model->index(row, 0));
                break;
            }
        auto *altera = qobject_cast<QAbstractButton *>(findIn(listWindow, QStringLiteral("B_Altera")));
        awaitPaint(detailWindow, [this] {
            say("detail " + QByteArray::number(m_clock.nsecsElapsed() / 1e6, 'f', 2));
            finish();
        });
        // The detail runs modally: clicked from the event loop, timed from the click.
        QTimer::singleShot(0, this, [this, altera] {
            m_clock.start();
            altera->click();
        });
    }

    QString m_action;
    int m_repeat;
    QString m_window;
    std::function<void()> m_onPainted;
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
