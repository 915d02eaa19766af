#include "DataGrid.h"

#include "Dataset.h"
#include "DisplayFormat.h"
#include "EventGuard.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), m_view(new QTableView(this)), m_footer(new QLabel(this))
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
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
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
    for (int i = 0; i < columns.size(); ++i)
        m_view->setColumnWidth(i, columns[i].width);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, &dataset](const QModelIndex &current) {
                if (current.isValid() && current.row() != dataset.recNo())
                    EventGuard::run([&] { dataset.moveTo(current.row()); });
            });
    connect(&dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::updateFooter);
    // A reset forgets the view's current row: the dataset's current record stays highlighted.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::followDataset);
    followDataset();
    updateFooter();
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
    m_footer->setText(DisplayFormat::formatNumber(m_model->rowCount(), m_footerFormat));
    int left = 0;
    for (int i = 0; i < m_model->columns().size() && m_model->columns()[i].field != m_footerField; ++i)
        left += m_view->columnWidth(i);
    m_footer->setIndent(left + 4);
}

QString DataGrid::footerText() const
{
    return m_footer->text();
}

void DataGrid::selectNextColumn()
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int next = current.isValid() ? (current.column() + 1) % m_model->columnCount() : 0;
    m_view->setCurrentIndex(m_model->index(row, next));
}

int DataGrid::currentColumn() const
{
    return m_view->currentIndex().column();
}

void DataGrid::setReadOnly(bool readOnly)
{
    if (m_model)
        m_model->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const
{
    return m_model && m_model->isReadOnly();
}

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

bool DataGrid::claimsKey(const QKeyEvent &key) const
{
    return commandFor(key) != nullptr;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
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
