#include "framework/U_Preview.h"

#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/ToolbarStrip.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *glyphButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                         QStyle::StandardPixmap glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    button->setFixedHeight(caption.isEmpty() ? 26 : 50);
    button->setMinimumWidth(caption.isEmpty() ? 26 : 60);
    return button;
}

struct ZoomEntry
{
    const char *caption;
    ReportViewer::ZoomMode mode;
    int percentage;
};

const ZoomEntry zoomEntries[] = {
    {"Largura da Página", ReportViewer::ZoomMode::PageWidth, 100},
    {"Página Inteira", ReportViewer::ZoomMode::WholePage, 100},
    {"Tamanho Normal", ReportViewer::ZoomMode::Percentage, 100},
    {"10%", ReportViewer::ZoomMode::Percentage, 10},
    {"25%", ReportViewer::ZoomMode::Percentage, 25},
    {"50%", ReportViewer::ZoomMode::Percentage, 50},
    {"75%", ReportViewer::ZoomMode::Percentage, 75},
    {"100%", ReportViewer::ZoomMode::Percentage, 100},
    {"150%", ReportViewer::ZoomMode::Percentage, 150},
};

void scrollTo(QScrollBar *bar, int position) { bar->setValue(position); }
void scrollBy(QScrollBar *bar, int steps) { bar->setValue(bar->value() + steps * bar->singleStep()); }

} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(979, 692);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    ppViewer1 = new ReportViewer(this);
    layout->addWidget(ppViewer1, 1);
    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFixedHeight(15);
    L_Status->setIndent(4);
    layout->addWidget(L_Status);

    connect(B_Sair, &QToolButton::clicked, this, &QDialog::close);
    EventGuard::connect(B_Imprime, &QToolButton::clicked, this, &TF_Preview::B_ImprimeClick);
    EventGuard::connect(B_Pdf, &QToolButton::clicked, this, &TF_Preview::B_PdfClick);
    EventGuard::connect(SpeedButton3, &QToolButton::clicked, ppViewer1, &ReportViewer::firstPage);
    EventGuard::connect(SpeedButton4, &QToolButton::clicked, ppViewer1, &ReportViewer::priorPage);
    EventGuard::connect(SpeedButton5, &QToolButton::clicked, ppViewer1, &ReportViewer::nextPage);
    EventGuard::connect(SpeedButton6, &QToolButton::clicked, ppViewer1, &ReportViewer::lastPage);
    EventGuard::connect(AdrockComboBox1, &QComboBox::activated, this, &TF_Preview::AdrockComboBox1Change);
    connect(ppViewer1, &ReportViewer::pageChanged, NumEdit1, [this](int page) { NumEdit1->setValue(page); });
    connect(ppViewer1, &ReportViewer::statusChanged, L_Status, &QLabel::setText);
    NumEdit1->onEnter = [this] { NumEdit1Enter(); };
    NumEdit1->onExit = [this] { NumEdit1Exit(); };
    NumEdit1->onKeyDown = [this](QKeyEvent *event) { return NumEdit1KeyDown(event); };
    NumEdit1->installEventFilter(this);

    Imprime1 = addWindowCommand(this, QStringLiteral("Imprime1"), QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime);
    Irparapgina1 = new QAction(QStringLiteral("Ir para página ..."), this);
    Irparapgina1->setObjectName(QStringLiteral("Irparapgina1"));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(Irparapgina1, &QAction::triggered, NumEdit1, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    Zoom1 = new QAction(QStringLiteral("Zoom"), this);
    Zoom1->setObjectName(QStringLiteral("Zoom1"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(Zoom1, &QAction::triggered, AdrockComboBox1,
            [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    addActions({Irparapgina1, Zoom1});
    Sair1 = addWindowCommand(this, QStringLiteral("Sair1"), QKeySequence(Qt::Key_Escape), B_Sair);
    Imprime1->setText(QStringLiteral("Imprime"));
    Sair1->setText(QStringLiteral("Sair"));
    auto *separator1 = new QAction(this);
    separator1->setSeparator(true);
    auto *separator2 = new QAction(this);
    separator2->setSeparator(true);
    removeAction(Sair1);
    insertActions(Irparapgina1, {separator1});
    addActions({separator2, Sair1});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QWidget *TF_Preview::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFixedHeight(55);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    B_Sair = glyphButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                         QStyle::SP_DialogCloseButton);
    B_Imprime = glyphButton(bar, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprimir o relatório"), QStyle::SP_DialogApplyButton);
    B_Pdf = glyphButton(bar, QStringLiteral("B_Pdf"), QStringLiteral("P&DF"),
                        QStringLiteral("Salvar o relatório em PDF"), QStyle::SP_DialogSaveButton);
    auto *divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto *pages = new QGroupBox(QStringLiteral("Paginação"), bar);
    pages->setObjectName(QStringLiteral("Panel2"));
    auto *pagesRow = new QHBoxLayout(pages);
    pagesRow->setContentsMargins(4, 0, 4, 2);
    SpeedButton3 = glyphButton(pages, QStringLiteral("SpeedButton3"), QString(), QStringLiteral("Primeira página"),
                               QStyle::SP_MediaSkipBackward);
    SpeedButton4 = glyphButton(pages, QStringLiteral("SpeedButton4"), QString(), QStringLiteral("Página anterior"),
                               QStyle::SP_MediaSeekBackward);
    NumEdit1 = new NumEdit(pages);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setFixedWidth(60);
    NumEdit1->setValue(1);
    SpeedButton5 = glyphButton(pages, QStringLiteral("SpeedButton5"), QString(), QStringLiteral("Próxima página"),
                               QStyle::SP_MediaSeekForward);
    SpeedButton6 = glyphButton(pages, QStringLiteral("SpeedButton6"), QString(), QStringLiteral("Última página"),
                               QStyle::SP_MediaSkipForward);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{SpeedButton3, SpeedButton4, NumEdit1, SpeedButton5, SpeedButton6})
        pagesRow->addWidget(widget);

    auto *zoom = new QGroupBox(QStringLiteral("Zoom"), bar);
    zoom->setObjectName(QStringLiteral("Panel3"));
    auto *zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(4, 0, 4, 2);
    AdrockComboBox1 = new QComboBox(zoom);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomEntry &entry : zoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf8(entry.caption));
    zoomRow->addWidget(AdrockComboBox1);

    for (QWidget *widget : std::initializer_list<QWidget *>{B_Sair, B_Imprime, B_Pdf, divider, pages, zoom})
        row->addWidget(widget);
    row->addStretch();
    return bar;
}

void TF_Preview::Execute(const Report &report)
{
    m_report = report;
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
    // The page box comes first, and entering it lays the report out.
    NumEdit1->setFocus(Qt::ActiveWindowFocusReason);
}

// The page box would take Ctrl+Z as its undo: the window's own shortcuts come first.
bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1 && event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : actions())
            if (!action->isSeparator() && action->shortcut() == pressed)
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::done(int result)
{
    ppViewer1->stopLayout();
    QDialog::done(result);
}

void TF_Preview::NumEdit1Enter()
{
    if (Executed || !m_report)
        return;
    Executed = true;
    ppViewer1->layOut(m_report());
}

void TF_Preview::NumEdit1Exit()
{
    ppViewer1->gotoPage(int(NumEdit1->value()));
    // A page out of range shows the nearest one, which may be the page already shown.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

bool TF_Preview::NumEdit1KeyDown(QKeyEvent *event)
{
    QScrollBar *vertical = ppViewer1->verticalScrollBar();
    QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
    const bool ctrlAlone = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EventGuard::run([this] { NumEdit1Exit(); });
        NumEdit1->selectAll();
        return true;
    case Qt::Key_PageUp:
        if (vertical->value() != 0) {
            scrollBy(vertical, -10);
        } else if (ppViewer1->absolutePageNo() > 1) {
            ppViewer1->priorPage();
            scrollTo(vertical, vertical->maximum());
        }
        return true;
    case Qt::Key_PageDown:
        if (vertical->value() < vertical->maximum()) {
            scrollBy(vertical, 10);
        } else {
            const int page = ppViewer1->absolutePageNo();
            ppViewer1->nextPage();
            if (ppViewer1->absolutePageNo() != page)
                scrollTo(vertical, 0);
        }
        return true;
    case Qt::Key_End:
        ctrlAlone ? ppViewer1->lastPage() : scrollTo(vertical, vertical->maximum());
        return true;
    case Qt::Key_Home:
        ctrlAlone ? ppViewer1->firstPage() : scrollTo(vertical, 0);
        return true;
    case Qt::Key_Left:
        scrollBy(horizontal, -1);
        return true;
    case Qt::Key_Right:
        scrollBy(horizontal, 1);
        return true;
    case Qt::Key_Up:
        scrollBy(vertical, -1);
        return true;
    case Qt::Key_Down:
        scrollBy(vertical, 1);
        return true;
    default:
        return false;
    }
}

void TF_Preview::AdrockComboBox1Change()
{
    const ZoomEntry &entry = zoomEntries[qBound(0, AdrockComboBox1->currentIndex(), int(std::size(zoomEntries)) - 1)];
    ppViewer1->setZoom(entry.mode, entry.percentage);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick()
{
    if (!ReportPrinter::requirePrinter())
        return;
    ppViewer1->finishLayout();
    QPrinter printer(ReportPrinter::availablePrinter(), QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, ppViewer1->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    ReportPrinter::print(ppViewer1->document(), printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

void TF_Preview::B_PdfClick()
{
    const QString file = ReportPrinter::choosePdfFile(this, ppViewer1->document().name);
    if (file.isEmpty())
        return;
    ppViewer1->finishLayout();
    ReportPrinter::exportPdf(ppViewer1->document(), file);
}
