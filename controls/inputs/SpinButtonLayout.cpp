/*
 * Installs one layout on the control, which must not have another yet, and stacks the two buttons
 * beside the text.
 */
#include "SpinButtonLayout.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace SpinButtonLayout
{

namespace
{
// The width of the up and down buttons, in pixels.
constexpr int ButtonWidth = 16;
} // namespace

void layOut(QWidget *control, QWidget *text, QToolButton *up, QToolButton *down)
{
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (QToolButton *button : { up, down }) {
        button->setFixedWidth(ButtonWidth);
        // The ignored height lets the buttons share the text's height instead of making the row
        // taller with their own size hints.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

} // namespace SpinButtonLayout
