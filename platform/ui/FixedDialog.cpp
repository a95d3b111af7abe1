#include "platform/ui/FixedDialog.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace
{

#if QT_CONFIG(xcb)
// The Motif window manager hints: which functions the window manager offers.
// Only the functions are given, none of them allowed (no move, resize,
// minimise, maximise or close); the decorations stay the window manager's.
constexpr quint32 MwmHintsFunctions = 1;

void writeNoFunctions(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return;
    const quint32 hints[5] = { MwmHintsFunctions, 0, 0, 0, 0 };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom,
        atom->atom, 32, 5, hints);
    std::free(atom);
    xcb_flush(connection);
}
#else
void writeNoFunctions(QWidget *) { }
#endif

} // namespace

Qt::WindowFlags FixedDialog::windowFlags()
{
    // A title alone: Qt tells the window manager (in the Motif hints) that
    // the window offers no system menu, minimise, maximise or close.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

void FixedDialog::apply(QDialog *dialog, Placement placement)
{
    dialog->setWindowFlags(windowFlags());
    // A window of fixed size is one no window manager offers to maximise.
    if (QLayout *layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog->installEventFilter(new FixedDialog(dialog, placement));
}

FixedDialog::FixedDialog(QDialog *dialog, Placement placement)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_placement(placement)
{
}

bool FixedDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // A close the window system asks for (the title bar's close, which a
        // window manager may show anyway) is refused: only the dialog's own
        // buttons close it. The program's own closes are not spontaneous.
        if (event->spontaneous()) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::WindowStateChange:
        if ((m_dialog->windowState() & Qt::WindowMinimized) && !m_restoring) {
            m_restoring = true;
            // After the window manager has finished minimising.
            QMetaObject::invokeMethod(this, &FixedDialog::restore, Qt::QueuedConnection);
        }
        break;
    case QEvent::Show:
        // Qt writes its own hints when it creates the window; ours replace
        // them before the window is mapped.
        if (m_placement == Placement::Fixed && !event->spontaneous())
            writeNoFunctions(m_dialog);
        break;
    default:
        break;
    }
    return false;
}

void FixedDialog::restore()
{
    m_restoring = false;
    if (!m_dialog->isVisible() || !(m_dialog->windowState() & Qt::WindowMinimized))
        return;
    // A window manager may minimise the dialog's owner with it; both come back.
    if (QWidget *owner = m_dialog->parentWidget() ? m_dialog->parentWidget()->window() : nullptr) {
        if (owner->windowState() & Qt::WindowMinimized)
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
    }
    m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
    m_dialog->raise();
    m_dialog->activateWindow();
}
