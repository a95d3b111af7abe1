#include "platform/ui/WindowFit.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QScreen>

namespace WindowFit {

void fitWrappedLabel(QLabel *label, int width)
{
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
    if (flags & Qt::CustomizeWindowHint)
        dialog->setWindowFlags(flags & ~Qt::WindowMinMaxButtonsHint);
    else
        dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void centreOnParent(QWidget *window)
{
    window->adjustSize();
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen *screen = parent ? parent->screen() : window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect around = parent ? parent->frameGeometry() : area;
    QRect frame = window->frameGeometry();
    frame.moveCenter(around.center());
    if (area.isValid()) {
        frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width())));
        frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height())));
    }
    window->move(frame.topLeft());
}

} // namespace WindowFit
