/*
 * Plays the user inside the host's own process and times what the windows do. An application-wide
 * event filter sees the Show and Paint events; each awaited step is a callback kept in a slot,
 * taken out when its event comes and run from the event loop by a zero timer. A step must
 * therefore be awaited before the click or key that brings it about. There is one slot for each
 * kind of wait, so a new wait of the same kind replaces the former. All timings share one clock,
 * so only one can be under way.
 */
#include "ProbeUser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <optional>

using namespace ProbeWindows;

// The first visible window of that name decides: null also means that this window has no such
// child. The child may lie at any depth and may itself be hidden.
QWidget *ProbeWindows::findIn(const QString &window, const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == window && top->isVisible())
            return top->findChild<QWidget *>(name);
    return nullptr;
}

QAbstractButton *ProbeWindows::buttonIn(const QString &window, const QString &name)
{
    return qobject_cast<QAbstractButton *>(findIn(window, name));
}

// The view is looked for beneath the widget named cxGrid1, not as that widget itself.
QAbstractItemView *ProbeWindows::gridIn(const QString &window)
{
    QWidget *grid = findIn(window, QStringLiteral("cxGrid1"));
    return grid ? grid->findChild<QAbstractItemView *>() : nullptr;
}

bool ProbeWindows::isShown(const QString &window)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == window && top->isVisible())
            return true;
    return false;
}

void ProbeWindows::leave(QWidget *field)
{
    // sendEvent delivers before it returns, so the focus change and the checks it sets off are
    // over when the caller goes on.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(field, &tab);
}

QLineEdit *ProbeWindows::typeInto(const QString &window, const QString &name, const QString &text)
{
    auto *field = qobject_cast<QLineEdit *>(findIn(window, name));
    // Focus moves, and with it the fields' exit checks, only within the active window: a
    // window shown a moment ago may not be active yet.
    field->window()->activateWindow();
    // Polls for at most 2 s and then types all the same. Events are handled meanwhile, so queued
    // steps and paints may run inside this call.
    QElapsedTimer waited;
    waited.start();
    while (QApplication::activeWindow() != field->window() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    field->setFocus(Qt::OtherFocusReason);
    // The first key replaces what the field held, as when the clerk has selected it.
    field->selectAll();
    // The key code is 0 because the line edit inserts the event's text: "12" over a selected "7"
    // gives "1", then "12". An empty text sends no key and leaves the old content.
    for (const QChar character : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &key);
    }
    return field;
}

void ProbeWindows::typeAndLeave(const QString &window, const QString &name, const QString &text)
{
    leave(typeInto(window, name, text));
}

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

void finish()
{
    // _exit runs no destructors or exit handlers and does not flush stdio, so lines still buffered
    // would be lost without this.
    std::fflush(stdout);
    ::_exit(0);
}

namespace {

// The text of a message of the module, when `watched` is one.
std::optional<QString> messageText(QObject *watched)
{
    if (auto *box = qobject_cast<QMessageBox *>(watched))
        return box->text();
    if (watched->objectName() == ProbeWindows::error)
        return static_cast<QWidget *>(watched)->findChild<QPlainTextEdit *>()->toPlainText();
    return std::nullopt;
}

// An item view paints on its viewport, so the event's receiver is the viewport and the view is its
// parent. A grid without rows does not count: a wait for it stays pending.
bool paintsRowsOf(QObject *watched, const QString &window)
{
    auto *view = watched->parent() ? qobject_cast<QAbstractItemView *>(watched->parent()) : nullptr;
    return view && view->viewport() == watched && view->window()->objectName() == window && view->model()
        && view->model()->rowCount() > 0;
}

// The preview shows its page as a picture in a label.
bool paintsPage(QObject *watched)
{
    // A label that shows text has a null pixmap, which tells it from the page.
    auto *page = qobject_cast<QLabel *>(watched);
    return page && page->window()->objectName() == ProbeWindows::preview && !page->pixmap().isNull();
}

} // namespace

// Only observes: returning false lets every event go on to its receiver. The filter runs before
// the receiver handles the event, so a paint seen here has not happened yet.
bool ProbeUser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        shown(watched);
    else if (event->type() == QEvent::Paint)
        painted(watched);
    return false;
}

void ProbeUser::shown(QObject *watched)
{
    // A message goes to messageShown alone. Steps that were awaited stay in their slots until
    // their event comes or stopAwaiting clears them.
    if (const std::optional<QString> text = messageText(watched))
        return messageShown(static_cast<QWidget *>(watched), *text);
    windowShown(watched);
    // Taking the step empties the slot first, so a second Show cannot run it twice and the step
    // may itself await another window.
    if (m_onShown && watched->objectName() == m_shownWindow) {
        // Queued: the window's modal loop runs the steps, as it would the clerk's.
        auto then = std::exchange(m_onShown, {});
        QTimer::singleShot(0, this, then);
    }
    if (m_onFileDialog && qobject_cast<QFileDialog *>(watched)) {
        auto dialog = qobject_cast<QFileDialog *>(watched);
        QTimer::singleShot(0, this, [dialog, answer = std::exchange(m_onFileDialog, {})] { answer(dialog); });
    }
}

void ProbeUser::painted(QObject *watched)
{
    if (m_onPagePainted && paintsPage(watched)) {
        auto then = std::exchange(m_onPagePainted, {});
        QTimer::singleShot(0, this, then);
    }
    if (m_onPainted && m_rowsChanged && paintsRowsOf(watched, m_window)) {
        // Queued, so that the paint itself is part of the time.
        auto then = std::exchange(m_onPainted, {});
        QTimer::singleShot(0, this, then);
    }
}

// Asks for no repaint: it relies on a later paint, and rows the grid already holds are good
// enough.
void ProbeUser::awaitPaint(const QString &window, std::function<void()> then)
{
    m_window = window;
    m_rowsChanged = true;
    m_onPainted = std::move(then);
}

// The window must be shown already, since its grid's present model is watched. A paint of the old
// rows, say while a label's Enter is handled, is ignored; the model's reset sets the flag and the
// next paint with rows runs the step. Rows inserted or changed without a reset do not count.
void ProbeUser::awaitNewRows(const QString &window, std::function<void()> then)
{
    awaitPaint(window, std::move(then));
    // Must follow awaitPaint, which sets the flag to true.
    m_rowsChanged = false;
    // Drops the watch of an earlier wait whose reset never came, which would otherwise set the
    // flag for this one.
    disconnect(m_rowsReset);
    m_rowsReset = connect(
        gridIn(window)->model(), &QAbstractItemModel::modelReset, this, [this] { m_rowsChanged = true; },
        Qt::SingleShotConnection);
}

void ProbeUser::awaitShown(const QString &window, std::function<void()> then)
{
    m_shownWindow = window;
    m_onShown = std::move(then);
}

// A step already taken from its slot and queued on a timer still runs.
void ProbeUser::stopAwaiting()
{
    m_onPainted = {};
    m_onShown = {};
    m_onPagePainted = {};
    m_onFileDialog = {};
    disconnect(m_rowsReset);
}

// The clock starts inside the timer, so time spent in the queue is not counted. When the click
// opens a modal window, click() returns only after it closes, and the awaited steps run in that
// window's loop.
void ProbeUser::clickTimed(QAbstractButton *button)
{
    QTimer::singleShot(0, this, [this, button] {
        m_clock.start();
        button->click();
    });
}

// Nanoseconds to milliseconds with two decimals: 12345678 ns gives "12.35".
QByteArray ProbeUser::elapsed() const { return QByteArray::number(m_clock.nsecsElapsed() / 1e6, 'f', 2); }

void ProbeUser::openDetail(const QString &requisition, std::function<void()> then)
{
    QAbstractItemView *view = gridIn(list);
    QAbstractItemModel *model = view->model();
    // The grid holds a batch of rows at a time: more are fetched, as scrolling would.
    for (int row = 0; row < model->rowCount(); ++row) {
        // The first column shows the number with dots between thousands: "12.345" matches
        // requisition "12345".
        if (model->index(row, 0).data().toString().remove(u'.') == requisition) {
            view->setCurrentIndex(model->index(row, 0));
            break;
        }
        // rowCount() is read anew each round, so the loop runs on into the rows fetched here. With
        // 100 rows loaded, a miss on row 99 fetches more and goes on at row 100.
        if (row == model->rowCount() - 1 && model->canFetchMore({}))
            model->fetchMore({});
    }
    awaitPaint(detail, std::move(then));
    // The detail runs modally.
    clickTimed(buttonIn(list, QStringLiteral("B_Altera")));
}

void ProbeUser::typePallet(const QString &pallet, const QString &costObject)
{
    qobject_cast<QCheckBox *>(findIn(item, QStringLiteral("cbPallet")))->setChecked(true);
    typeAndLeave(item, QStringLiteral("edPallet"), pallet);
    // The generated movement type is not accounted: without the product group's account the
    // field stays empty.
    QWidget *account = findIn(item, QStringLiteral("edtEmpenho"));
    // Visited without typing, only so that its exit check runs; a disabled field cannot take the
    // focus.
    if (account->isEnabled()) {
        account->setFocus();
        leave(account);
    }
    typeAndLeave(item, QStringLiteral("edObjCustoPallet"), costObject);
    // Looked at last, after the exit checks of the other fields; a unit already there is kept.
    auto *unit = qobject_cast<QLineEdit *>(findIn(item, QStringLiteral("edUnidadePallet")));
    if (unit->text().trimmed().isEmpty())
        unit->setText(QStringLiteral("KG"));
}

// The batch window must be open with its product left. A product without free boxes paints no
// rows, so the step does not run.
void ProbeUser::listBatch(std::function<void()> then)
{
    awaitNewRows(batch, std::move(then));
    clickTimed(buttonIn(batch, QStringLiteral("b_executa")));
}

void ProbeUser::scanLabel(const QString &label, std::function<void()> then)
{
    // Typed before the wait and the clock are set, so only the handling of Enter and the repaint
    // are timed.
    QLineEdit *field = typeInto(detail, QStringLiteral("edtCodigoBarras"), label);
    awaitNewRows(detail, std::move(then));
    QTimer::singleShot(0, this, [this, field] {
        m_clock.start();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
    });
}
