#include "platform/ui/DataGrid.h"

#include "platform/db/BusyCursor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/ModalRun.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {

void showWaitCursor(bool busy)
{
    // The cursor belongs to the window thread; work on another thread shows nothing.
    const QCoreApplication *application = QCoreApplication::instance();
    if (!qobject_cast<const QGuiApplication *>(application) || QThread::currentThread() != application->thread())
        return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

// Every program that shows data in grids shows the wait cursor while the engine works.
void installWaitCursor() { BusyCursor::install(showWaitCursor); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWaitCursor)

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), m_view(new GridView(this)), m_footer(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_footer->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    // Columns fit the values of the visible rows and of those around them, as many as the
    // grid takes in one batch.
    m_view->verticalHeader()->setResizeContentsPrecision(DatasetModel::fetchBatch);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);
    m_view->viewport()->installEventFilter(this);
    m_footer->setObjectName(QStringLiteral("GridFooter"));
    setFocusProxy(m_view);
    m_view->installEventFilter(this);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (onTitleClick && m_model)
            EventGuard::run([&] { onTitleClick(m_model->columns()[section].field); });
    });
}

void DataGrid::setDataset(Dataset &dataset, const QList<GridColumn> &columns)
{
    // A grid rebound to another statement keeps no link to what it showed before.
    if (m_model)
        disconnect(&m_model->dataset(), nullptr, this, nullptr);
    QItemSelectionModel *oldSelection = m_view->selectionModel();
    delete m_model;
    m_model = new DatasetModel(dataset, columns, this);
    m_view->setModel(m_model);
    delete oldSelection;
    const bool typedInto =
        std::any_of(columns.cbegin(), columns.cend(), [](const GridColumn &c) { return c.editable; });
    m_view->setEditTriggers(typedInto ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, &dataset](const QModelIndex &current) {
                if (current.isValid() && current.row() != dataset.recNo())
                    EventGuard::run([&] { dataset.moveTo(current.row()); });
            });
    connect(&dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    // A reset forgets the view's current row: the dataset's current record stays highlighted.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followDataset);
    followDataset();
    fitColumns();
    updateFooter();
}

void DataGrid::applyStyle(const GridStyle &style)
{
    m_view->setAlternatingRowColors(true);
    setFont(style.font());
    setStyleSheet(style.styleSheet());
    fitColumns();
}

void DataGrid::fitColumns()
{
    if (!m_model)
        return;
    // Measured with the style sheet's paddings.
    ensurePolished();
    if (!m_view->isVisible() || !m_view->hasRowsOffScreen())
        return fitWidths(&GridView::sizeHintForColumn);
    // The user waits for the rows on screen; measuring the others can wait until they show.
    fitWidths(&GridView::sizeHintForColumnOnScreen);
    if (std::exchange(m_fitOfAllRowsPending, true))
        return;
    runAfterPaint(*m_view->viewport(), [this] {
        m_fitOfAllRowsPending = false;
        if (m_model)
            fitWidths(&GridView::sizeHintForColumn);
    });
}

void DataGrid::fitWidths(ValuesWidth valuesWidth)
{
    m_fittedWidths.clear();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int declared = m_model->columns()[i].width;
        m_fittedWidths.append(std::clamp(neededWidth(i, valuesWidth), declared, std::max(declared, maxFittedWidth)));
    }
    arrangeWidths();
}

int DataGrid::neededWidth(int column) const { return neededWidth(column, &GridView::sizeHintForColumn); }

int DataGrid::neededWidth(int column, ValuesWidth valuesWidth) const
{
    return std::max((m_view->*valuesWidth)(column), m_view->horizontalHeader()->sectionSizeHint(column));
}

void DataGrid::setColumnsFitWindow(bool fit)
{
    m_columnsFitWindow = fit;
    arrangeWidths();
}

void DataGrid::arrangeWidths()
{
    if (!m_model || m_fittedWidths.size() != m_model->columnCount())
        return;
    QList<int> widths = m_fittedWidths;
    int total = 0;
    for (int i = 0; i < widths.size(); ++i)
        if (!m_view->isColumnHidden(i))
            total += widths[i];
    const int spare = m_view->viewport()->width() - total;
    if (spare > 0 && lastVisibleColumn() >= 0)
        widths[lastVisibleColumn()] += spare;
    else if (spare < 0 && m_columnsFitWindow)
        shrinkValues(widths, -spare);
    for (int i = 0; i < widths.size(); ++i)
        m_view->setColumnWidth(i, widths[i]);
}

void DataGrid::shrinkValues(QList<int> &widths, int excess) const
{
    QList<int> surplus(widths.size(), 0);
    int totalSurplus = 0;
    for (int i = 0; i < widths.size(); ++i)
        if (!m_view->isColumnHidden(i)) {
            surplus[i] = std::max(0, widths[i] - m_view->horizontalHeader()->sectionSizeHint(i));
            totalSurplus += surplus[i];
        }
    if (totalSurplus == 0)
        return;
    const qint64 taken = std::min(excess, totalSurplus);
    // Cumulative shares, so that the cuts add up to exactly `taken`.
    qint64 before = 0;
    for (int i = 0; i < widths.size(); ++i) {
        const qint64 after = before + surplus[i];
        widths[i] -= int(after * taken / totalSurplus - before * taken / totalSurplus);
        before = after;
    }
}

int DataGrid::lastVisibleColumn() const
{
    if (!m_model)
        return -1;
    for (int i = m_model->columnCount() - 1; i >= 0; --i)
        if (!m_view->isColumnHidden(i))
            return i;
    return -1;
}

void DataGrid::followDataset()
{
    const Dataset &dataset = m_model->dataset();
    if (dataset.recNo() < 0 || dataset.recNo() == m_view->currentIndex().row())
        return;
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_model->index(dataset.recNo(), column));
}

void DataGrid::setFooterCount(const QString &field, const QString &format)
{
    m_footerField = field;
    m_footerFormat = format;
    m_footer->show();
    updateFooter();
}

void DataGrid::updateFooter()
{
    if (m_footerField.isEmpty() || !m_model)
        return;
    const Dataset &dataset = m_model->dataset();
    m_footer->setText(DisplayFormat::formatNumber(dataset.isOpen() ? dataset.recordCount() : 0, m_footerFormat));
    int left = 0;
    for (int i = 0; i < m_model->columns().size() && m_model->columns()[i].field != m_footerField; ++i)
        left += m_view->columnWidth(i);
    m_footer->setIndent(left + 4);
}

QString DataGrid::footerText() const { return m_footer->text(); }

void DataGrid::selectNextColumn()
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int next = current.isValid() ? (current.column() + 1) % m_model->columnCount() : 0;
    m_view->setCurrentIndex(m_model->index(row, next));
}

int DataGrid::currentColumn() const { return m_view->currentIndex().column(); }

void DataGrid::setReadOnly(bool readOnly)
{
    if (m_model)
        m_model->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const { return m_model && m_model->isReadOnly(); }

void DataGrid::addCommands(const QList<QAction *> &commands)
{
    for (QAction *command : commands)
        command->setShortcutContext(Qt::WidgetShortcut);
    m_view->addActions(commands);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QAction *DataGrid::commandFor(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (QAction *command : m_view->actions())
        if (command->isEnabled() && !command->shortcut().isEmpty() && command->shortcut() == pressed)
            return command;
    return nullptr;
}

bool DataGrid::claimsKey(const QKeyEvent &key) const { return commandFor(key) != nullptr; }

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        arrangeWidths();
    if (watched != m_view || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return false;
    QAction *command = commandFor(*static_cast<QKeyEvent *>(event));
    if (!command)
        return false;
    // Taking the override keeps the window's shortcuts out; the key press then runs the command.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        command->trigger();
    return true;
}
