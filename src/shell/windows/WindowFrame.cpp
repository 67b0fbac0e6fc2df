/*
 * Sizes a child window to its contents and places it in the MDI area; a widget whose parent is no
 * MDI subwindow is sized but never moved.
 */
#include "shell/windows/WindowFrame.h"

#include <QLayout>
#include <QMdiSubWindow>
#include <QWidget>

namespace frame {

void fitToContents(QWidget* w)
{
    if (w->layout())
        w->layout()->activate();
    const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint());
    w->setFixedSize(size);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        // Lifts the limits an earlier fit left on the frame, which would otherwise stop adjustSize
        // from growing or shrinking it.
        sub->setMinimumSize(0, 0);
        sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        sub->adjustSize();
        sub->setFixedSize(sub->size());
    }
}

void placeAboveMiddle(QWidget* w)
{
    QWidget* f = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QWidget* area = f ? f->parentWidget() : nullptr;
    if (!f || !area)
        return;
    f->move(qMax(0, (area->width() - f->width()) / 2), qMax(0, area->height() / 2 - f->height()));
}

}  // namespace frame
