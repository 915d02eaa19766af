#include "platform/ui/PendingInput.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/NumEdit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace {

// The grid whose cell editor `widget` is, if any: editors live on the grid's viewport.
QAbstractItemView *viewEditedBy(QWidget *widget)
{
    QWidget *viewport = widget->parentWidget();
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport ? view : nullptr;
}

void commitCellEditor(QAbstractItemView *view, QWidget *editor)
{
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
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
