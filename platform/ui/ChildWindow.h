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

} // namespace ChildWindow
