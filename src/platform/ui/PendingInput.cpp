#include "platform/ui/PendingInput.h"

#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/NumEdit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMetaProperty>

namespace {

// The grid whose cell editor `widget` is, if any: editors live on the grid's viewport.
QAbstractItemView *viewEditedBy(QWidget *widget)
{
    QWidget *viewport = widget->parentWidget();
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport ? view : nullptr;
}

// The editor's value is written as the view would write it; a value the model refuses keeps
// the editor open for the clerk to correct, and ends the action.
void commitCellEditor(QAbstractItemView *view, QWidget *editor)
{
    const QModelIndex index = view->currentIndex();
    const QByteArray value = editor->metaObject()->userProperty().name();
    if (!view->model()->setData(index, editor->property(value.constData()), Qt::EditRole))
        abortSilently();
    emit view->itemDelegateForIndex(index)->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace

void commitPendingInput(QWidget *window)
{
    QWidget *focused = window->focusWidget();
    if (!focused || !focused->isVisible())
        return;
    if (QAbstractItemView *view = viewEditedBy(focused)) {
        commitCellEditor(view, focused);
    } else if (auto *control = dynamic_cast<DataControl *>(focused)) {
        control->runExit();
    } else if (auto *number = qobject_cast<NumEdit *>(focused)) {
        if (number->onExit)
            number->onExit();
    } else if (auto *watcher = focused->findChild<FieldExitWatcher *>(QString(), Qt::FindDirectChildrenOnly)) {
        watcher->runExitIfDue();
    }
}
