/*
 * Closes or raises a window through the QMdiSubWindow around it, if there is one.
 */
#include "ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace ChildWindow
{

void closeLater(QWidget *window)
{
    // With the window as context object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [window] {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            subWindow->close();
        else
            window->close();
    });
}

void bringToFront(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *child = qobject_cast<QMdiSubWindow *>(up)) {
            if (child->mdiArea() && child->mdiArea()->activeSubWindow() != child)
                child->mdiArea()->setActiveSubWindow(child);
            // Only the nearest enclosing sub-window is activated.
            break;
        }
    }
    widget->window()->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace ChildWindow
