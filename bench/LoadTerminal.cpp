/*
 * Acts as a clerk inside one host process, storing boxes through the application's own windows as
 * fast as they allow. Once the requisition is open it says "ready" and takes "go" and "stop" from
 * standard input. next() starts an attempt, which ends either in stored() or in messageShown(),
 * and both paths lead back to next(). m_attempt tells which messages belong to an attempt, and
 * every outcome is reported as one line that the benchmark adds up.
 */
#include "LoadTerminal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <utility>

using namespace ProbeWindows;

namespace {

// What the clerk reads when another terminal took the box first.
const QString takenElsewhere = QStringLiteral("já foi requisitada");

// A file that cannot be opened gives an empty list, so a scanning or pallet terminal then reports
// itself exhausted at its first turn.
QStringList linesOf(const QString &file)
{
    QFile lines(file);
    if (!lines.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(lines.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Tests visibility because a closed window can remain among the top-level widgets until it is
// deleted.
bool messageOpen()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && (qobject_cast<QMessageBox *>(top) || top->objectName() == ProbeWindows::error))
            return true;
    return false;
}

int columnTitled(const QAbstractItemModel &model, const QString &title)
{
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.headerData(column, Qt::Horizontal).toString() == title)
            return column;
    return -1;
}

// Judges by the first row alone, so an empty grid may give -1; the caller then has no row to tick.
int tickColumn(const QAbstractItemModel &model)
{
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.flags(model.index(0, column)) & Qt::ItemIsUserCheckable)
            return column;
    return -1;
}

} // namespace

LoadTerminal::LoadTerminal()
    : m_kind(qgetenv("KELTA_BENCH_KIND")),
      m_requisition(qEnvironmentVariable("KELTA_BENCH_REQUISITION")),
      m_sequence(linesOf(qEnvironmentVariable("KELTA_BENCH_SEQUENCE_FILE"))),
      m_palletBoxes(qEnvironmentVariableIntValue("KELTA_BENCH_PALLET_BOXES")),
      m_batchBoxes(qEnvironmentVariableIntValue("KELTA_BENCH_BATCH_BOXES"))
{
    awaitPaint(list, [this] { openDetail(m_requisition, [this] { ready(); }); });
}

void LoadTerminal::ready()
{
    ::say("ready");
    // Listening begins only now, so a "go" sent earlier waits in the pipe until the requisition is
    // open.
    m_control = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_control, &QSocketNotifier::activated, this, [this] { readControl(); });
}

// A read may bring part of a line or several lines, so input gathers in m_controlInput until a
// line break: "go\nst" yields "go", and "st" waits for the rest.
void LoadTerminal::readControl()
{
    char buffer[256];
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (read <= 0) {
        // The benchmark has gone: no more stores.
        m_control->setEnabled(false);
        // The notifier is switched off above because a closed input stays readable and would fire
        // again and again.
        m_stopping = true;
        return;
    }
    m_controlInput.append(buffer, read);
    while (m_controlInput.contains('\n')) {
        const qsizetype end = m_controlInput.indexOf('\n');
        const QByteArray line = m_controlInput.left(end).trimmed();
        m_controlInput.remove(0, end + 1);
        // Queued, so next() runs after all lines of this read are handled. "stop" merely sets the
        // flag, which next() looks at between attempts, so a store under way is not cut off.
        if (line == "go")
            QTimer::singleShot(0, this, [this] { next(); });
        else if (line == "stop")
            m_stopping = true;
    }
}

void LoadTerminal::next()
{
    if (m_stopping) {
        ::say("done");
        finish();
    }
    if (m_kind == "scan")
        nextScan();
    else if (m_kind == "pallet")
        nextPallet();
    else
        nextBatch();
}

void LoadTerminal::nextScan()
{
    if (m_next == m_sequence.size())
        return exhausted();
    begin();
    // The label is used up whatever the outcome, so one lost to another terminal is not scanned
    // again.
    scanLabel(m_sequence[m_next++], [this] { stored(1); });
}

// Adiciona opens the item window; after a refused pallet it is still open, the pallet typed.
void LoadTerminal::nextPallet()
{
    if (m_next == m_sequence.size())
        return exhausted();
    begin();
    if (isShown(item))
        return storePallet();
    // The wait is set up before the click is queued, so the window cannot appear unnoticed.
    awaitShown(item, [this] { storePallet(); });
    QTimer::singleShot(0, this, [] { buttonIn(detail, QStringLiteral("b_Adiciona"))->click(); });
}

void LoadTerminal::storePallet()
{
    // A pallet counts as m_palletBoxes boxes without being counted on screen, so the setting must
    // match the pools.
    typePallet(m_sequence[m_next++], qEnvironmentVariable("KELTA_BENCH_COST_OBJECT"));
    // Grava closes the item window once the pallet is stored.
    awaitNewRows(detail, [this] { stored(m_palletBoxes); });
    clickTimed(buttonIn(item, QStringLiteral("B_Grava")));
}

// Lote opens the batch window; after a refused batch it is still open, the product typed.
void LoadTerminal::nextBatch()
{
    // Batches have no sequence to run out of, so this kind never reports itself exhausted.
    begin();
    if (isShown(batch))
        return requisitionBatch();
    awaitShown(batch, [this] {
        if (const QString chamber = qEnvironmentVariable("KELTA_BENCH_CHAMBER"); !chamber.isEmpty())
            typeAndLeave(batch, QStringLiteral("edt_Camara"), chamber);
        typeAndLeave(batch, QStringLiteral("edt_Produto"), qEnvironmentVariable("KELTA_BENCH_PRODUCT"));
        requisitionBatch();
    });
    QTimer::singleShot(0, this, [] { buttonIn(detail, QStringLiteral("b_RequisitarLote"))->click(); });
}

// Lists anew for each attempt, also after a refusal. The number ticked is kept for stored(), as
// the grid is gone by then.
void LoadTerminal::requisitionBatch()
{
    listBatch([this] {
        const int ticked = tickLowestBoxes();
        // Requisitar closes the batch window once the boxes are stored.
        awaitNewRows(detail, [this, ticked] { stored(ticked); });
        clickTimed(buttonIn(batch, QStringLiteral("B_Requisitar")));
    });
}

int LoadTerminal::tickLowestBoxes()
{
    QAbstractItemModel &model = *gridIn(batch)->model();
    // The grid holds a batch of rows at a time: the clerk scrolls through them all.
    while (model.canFetchMore({}))
        model.fetchMore({});
    // Numbers are compared as numbers, with the dots taken out: as text "10.000" would sort before
    // "9.999". To tick two of 1.205, 980 and 1.010, the pairs sort to 980, 1010, 1205, and rows 1
    // and 2 are ticked.
    const int number = columnTitled(model, QStringLiteral("Numero Caixa"));
    const int tick = tickColumn(model);
    QList<std::pair<qlonglong, int>> boxes;
    for (int row = 0; row < model.rowCount(); ++row)
        boxes.append({model.index(row, number).data().toString().remove(u'.').toLongLong(), row});
    std::sort(boxes.begin(), boxes.end());
    const int ticked = std::min(m_batchBoxes, int(boxes.size()));
    for (int i = 0; i < ticked; ++i)
        model.setData(model.index(boxes[i].second, tick), Qt::Checked, Qt::CheckStateRole);
    return ticked;
}

// Has to precede anything that can bring up a message, since messageShown() takes one as the
// attempt's outcome only while m_attempt is Open.
void LoadTerminal::begin()
{
    m_attempt = Attempt::Open;
    // The store's click starts the clock again; a message before it is timed from here.
    startClock();
}

void LoadTerminal::stored(int boxes)
{
    // From here on a message belongs to no attempt and is reported as "message", which the
    // benchmark counts as an error.
    m_attempt = Attempt::None;
    note("stored", elapsed() + ' ' + QByteArray::number(boxes));
    next();
}

void LoadTerminal::exhausted()
{
    note("exhausted");
    finish();
}

void LoadTerminal::messageShown(QWidget *message, const QString &text)
{
    // Line breaks become spaces, as each report must stay on one line.
    const QByteArray line = text.simplified().toUtf8();
    if (m_attempt == Attempt::Open) {
        // What the attempt awaited will not come.
        stopAwaiting();
        // Only the first message decides between lost and refused; later ones are noted as "also".
        // Without stopAwaiting() above, the old wait could report a store during the next attempt.
        m_attempt = Attempt::Refused;
        if (text.contains(takenElsewhere))
            note("lost", elapsed());
        else
            note("refused", elapsed() + ' ' + line);
    } else {
        note(m_attempt == Attempt::Refused ? "also" : "message", line);
    }
    answer(message);
}

// The timer is tied to the message, so nothing runs if that is destroyed first. A message without
// an OK button is rejected, which requires it to be a QDialog.
void LoadTerminal::answer(QWidget *message)
{
    // From the message's own loop, once it runs.
    QTimer::singleShot(0, message, [this, message] {
        auto *box = qobject_cast<QMessageBox *>(message);
        if (QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr)
            ok->click();
        else
            static_cast<QDialog *>(message)->reject();
        goOnWhenAnswered();
    });
}

void LoadTerminal::goOnWhenAnswered()
{
    // Queued behind the window's handler, which may show a further message after this one.
    QTimer::singleShot(0, this, [this] {
        // With several messages the last one answered goes on. next() opens a new attempt, so a
        // second queued call finds m_attempt no longer Refused.
        if (m_attempt == Attempt::Refused && !messageOpen())
            next();
    });
}

// Gives "lost scan 412", or "exhausted scan" when there is nothing more to add; Tally splits the
// line at these spaces.
void LoadTerminal::note(const QByteArray &outcome, const QByteArray &rest) const
{
    ::say(outcome + ' ' + m_kind + (rest.isEmpty() ? QByteArray() : ' ' + rest));
}
