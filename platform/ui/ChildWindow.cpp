#include "ChildWindow.h"

#include <QMdiSubWindow>
#include <QTimer>

namespace ChildWindow
{

void closeLater(QWidget *window)
{
    QTimer::singleShot(0, window, [window] {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            subWindow->close();
        else
            window->close();
    });
}

} // namespace ChildWindow
