#pragma once

class QWidget;

// Windows that the main window shows in its workspace, alone or inside an
// MDI sub-window.
namespace ChildWindow
{

// Closes the window, or the sub-window that holds it, once the event now
// being handled is done: a window whose contents fail to load while it is
// being shown must not close from inside the show, which would leave the
// sub-window half shown.
void closeLater(QWidget *window);

// Puts the window that holds widget in front with widget focused: the
// workspace's sub-window that holds it becomes the active one, and its main
// window is activated. The operator goes on where a window raised from
// inside it (a message, a dialog) left off.
void bringToFront(QWidget *widget);

} // namespace ChildWindow
