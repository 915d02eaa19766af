#pragma once

// What the benchmark's probe (a library preloaded into kelta-host) does as a user: find the
// module's windows by their names, type into fields key by key, click, and wait for a window
// to show or a grid to paint its rows. The timed actions (PaintProbe.cpp) and the load run's
// terminals (LoadTerminal.cpp) are both made of these steps.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QFileDialog;
class QLineEdit;
class QWidget;

namespace ProbeWindows {

inline const QString list = QStringLiteral("F_RequisicaoProduto");
inline const QString detail = QStringLiteral("F_RequisicaoProdutoDetalhe");
inline const QString item = QStringLiteral("F_RequisicaoProdutoItem");
inline const QString batch = QStringLiteral("F_Requisitar_Produto_Lote");
inline const QString report = QStringLiteral("F_RRequisicaoProduto");
inline const QString preview = QStringLiteral("F_Preview");
inline const QString error = QStringLiteral("F_Erro");

// A child of the visible top-level window named `window`; null when none is shown.
QWidget *findIn(const QString &window, const QString &name);
QAbstractButton *buttonIn(const QString &window, const QString &name);
QAbstractItemView *gridIn(const QString &window);
// Is a window named `window` shown?
bool isShown(const QString &window);

// As the clerk leaves a field: Tab moves the focus on, which runs the field's exit check.
void leave(QWidget *field);
// Key by key, as a clerk or a keyboard scanner types, over what the field held: a field's exit
// check runs only for text the user changed, not for text the program put there.
QLineEdit *typeInto(const QString &window, const QString &name, const QString &text);
void typeAndLeave(const QString &window, const QString &name, const QString &text);

} // namespace ProbeWindows

// One line on standard output, at once: the benchmark reads it while the host runs.
void say(const QByteArray &line);
// Ends the host at once, its lines written.
[[noreturn]] void finish();

class ProbeUser : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // A message of the module (a message box or the error window) has been shown.
    virtual void messageShown(QWidget *message, const QString &text) = 0;
    // Any other window has been shown.
    virtual void windowShown(QObject *) {}

    // `then` once `window`'s grid has painted rows (those it shows now).
    void awaitPaint(const QString &window, std::function<void()> then);
    // `then` once `window`'s grid has painted rows read anew, after what follows.
    void awaitNewRows(const QString &window, std::function<void()> then);
    void awaitShown(const QString &window, std::function<void()> then);
    void awaitPagePainted(std::function<void()> then) { m_onPagePainted = std::move(then); }
    void awaitFileDialog(std::function<void(QFileDialog *)> answer) { m_onFileDialog = std::move(answer); }
    // Nothing awaited any more: what was awaited will not come (a message came instead).
    void stopAwaiting();

    // Clicks `button` from the event loop, timed from the click: it may open a modal window.
    void clickTimed(QAbstractButton *button);
    void startClock() { m_clock.start(); }
    // The ms since the clock started, as the probe prints them.
    QByteArray elapsed() const;

    // The list's requisition `requisition` opened with Altera; `then` once its items are painted.
    void openDetail(const QString &requisition, std::function<void()> then);
    // In the item window: pallet reading ticked, pallet `pallet` and its charge (cost object
    // `costObject`) and unit typed as the clerk does, ready for Grava.
    void typePallet(const QString &pallet, const QString &costObject);
    // In the batch window, its product typed: the free boxes listed by F9's button, timed;
    // `then` once they are painted.
    void listBatch(std::function<void()> then);
    // The label typed into the detail's barcode field as a keyboard scanner does, then Enter,
    // timed, from the event loop; `then` once the items are painted anew.
    void scanLabel(const QString &label, std::function<void()> then);

private:
    void shown(QObject *watched);
    void painted(QObject *watched);

    QString m_window;
    bool m_rowsChanged = true;
    QMetaObject::Connection m_rowsReset;
    std::function<void()> m_onPainted;
    QString m_shownWindow;
    std::function<void()> m_onShown;
    std::function<void()> m_onPagePainted;
    std::function<void(QFileDialog *)> m_onFileDialog;
    QElapsedTimer m_clock;
};
