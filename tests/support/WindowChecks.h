#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// What an operator would see wrong in a window: texts cut off, a window larger
// than the screen, two controls answering one Alt+letter, inputs that Tab
// never reaches. Each check lists what it found, so a failure names it.
namespace WindowChecks
{

// The smallest screen the programs must fit.
inline constexpr QSize SmallestScreen(1024, 768);

// Visible labels, buttons and inputs laid out smaller than their minimum size
// hint (a word-wrapped label: lower than its text needs at its width).
QStringList clippedWidgets(const QWidget *window);

// The window, with its frame, larger than the screen.
bool fitsScreen(const QWidget *window, QSize screen = SmallestScreen);

// Letters that more than one visible control of the window takes as its
// mnemonic, each with the texts involved; a collision whose texts are all in
// allowed (captions that must stay as they are) is not reported.
QStringList mnemonicCollisions(const QWidget *window, const QStringList &allowed = {});

// Enabled, visible inputs that take the focus by Tab but that a walk along
// the focus chain from the window never reaches.
QStringList unreachableInputs(const QWidget *window);

} // namespace WindowChecks
