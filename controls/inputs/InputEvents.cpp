/*
 * Turns Qt's modifier and button flags into sums of bits, and a key event into a character code;
 * shift with alt gives 1 + 4 = 5.
 */
#include "InputEvents.h"

#include <QKeyEvent>

namespace InputEvents
{

int shiftState(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= 1;
    if (modifiers & Qt::ControlModifier)
        state |= 2;
    if (modifiers & Qt::AltModifier)
        state |= 4;
    return state;
}

int buttons(Qt::MouseButtons buttons)
{
    int state = 0;
    if (buttons & Qt::LeftButton)
        state |= 1;
    if (buttons & Qt::RightButton)
        state |= 2;
    if (buttons & Qt::MiddleButton)
        state |= 4;
    return state;
}

int keyAscii(const QKeyEvent *event)
{
    // Only the first UTF-16 unit counts: "a" gives 97.
    const QString text = event->text();
    return text.isEmpty() ? 0 : int(text.at(0).unicode());
}

} // namespace InputEvents
