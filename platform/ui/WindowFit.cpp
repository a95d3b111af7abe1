/*
 * Fits widgets to content they already have: a label gets its height from a given width, and a
 * dialog follows its layout's size hint.
 */
#include "platform/ui/WindowFit.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>

namespace WindowFit
{

void fitWrappedLabel(QLabel *label, int width)
{
    // Wrapping is switched on first, since the height asked for below depends on it.
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setMinimumHeight(label->heightForWidth(width));
}

void fixedDialog(QDialog *dialog)
{
    if (QLayout *layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    // A dialog that chose its own buttons (no close button) keeps them.
    const Qt::WindowFlags flags = dialog->windowFlags();
    // Changing the window flags hides a visible window, so this is called before the dialog is
    // shown.
    if (flags & Qt::CustomizeWindowHint)
        dialog->setWindowFlags(flags & ~Qt::WindowMinMaxButtonsHint);
    else
        dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

} // namespace WindowFit
