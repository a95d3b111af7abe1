#pragma once

#include <Qt>

class QKeyEvent;
class QMouseEvent;

// The shift-state and button numbers that the controls pass on with their
// key and mouse events: shift 1, control 2, alt 4; left 1, right 2, middle 4.
namespace InputEvents
{
int shiftState(Qt::KeyboardModifiers modifiers);
int buttons(Qt::MouseButtons buttons);
int keyAscii(const QKeyEvent *event); // 0 for a key that types nothing
} // namespace InputEvents
