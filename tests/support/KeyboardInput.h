#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// Input as an operator's hands send it. A key goes to whatever widget has the
// keyboard focus at that moment (re-read before every key, since a key can
// move the focus or close a box), and a click goes to whatever widget is at a
// position on screen. A test that types into a widget it names proves nothing
// about where the operator's next key lands; these never take a target.
//
// Each returns false, after a QTest failure message naming what was missing,
// when there was nowhere for the input to go: use them inside QVERIFY.
namespace KeyboardInput
{

// Every character of text, one key at a time, to the focus widget.
bool typeAsKeyboard(const QString &text);

// One key (with modifiers) to the focus widget.
bool pressAsKeyboard(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A click at a global screen position, to the widget found there.
bool clickAt(QPoint globalPos, Qt::MouseButton button = Qt::LeftButton);

// The global position of a point of a widget (its centre by default), for
// clickAt; the widget is only used to find where it is on screen.
QPoint onScreen(const QWidget *widget, QPoint local = QPoint(-1, -1));

} // namespace KeyboardInput
