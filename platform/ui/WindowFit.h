#pragma once

class QDialog;
class QLabel;

// Dialogs sized to their contents. A wrapped label is only as high as the
// toolkit's guess unless it is told the width it will have, and a dialog of
// fixed size offers no minimize or maximize button.
namespace WindowFit
{

// Gives a word-wrapped label the width it is laid out at and the height its
// whole text needs at that width. Call again after its text changes.
void fitWrappedLabel(QLabel *label, int width);

// Sizes the dialog to its layout, fixed, with a title and a close button
// only, centred on its parent when shown.
void fixedDialog(QDialog *dialog);

} // namespace WindowFit
