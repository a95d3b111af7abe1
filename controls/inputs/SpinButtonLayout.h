#pragma once

class QToolButton;
class QWidget;

// The number box of the number translator and the partition selector: the
// text on the left, the up and down buttons stacked at its right, with no
// margins, so the control's size hint is its parts'.
namespace SpinButtonLayout
{

void layOut(QWidget *control, QWidget *text, QToolButton *up, QToolButton *down);

} // namespace SpinButtonLayout
