#pragma once

#include <QObject>

class QDialog;

// A dialog that stays where the program put it until one of its own buttons
// closes it: a title bar without system menu, minimise, maximise or close
// button, and a size fixed by its layout.
//
// The window hints are what a window manager is told; not every one hides
// every button for them (openbox keeps minimise and close on any dialog), so
// the dialog also holds its ground itself: a minimise is undone at once, with
// the owner the window manager minimised along with it, so a modal dialog is
// never left hidden while the program waits on it, and a close asked for by
// the title bar is refused.
class FixedDialog : public QObject
{
    Q_OBJECT

public:
    enum class Placement {
        Movable, // the operator may drag it by its title
        Fixed // it stays where it opened
    };

    // Sets the dialog's hints and watches it for the life of the dialog.
    static void apply(QDialog *dialog, Placement placement = Placement::Movable);

    // The window flags apply() sets.
    static Qt::WindowFlags windowFlags();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FixedDialog(QDialog *dialog, Placement placement);
    void restore();

    QDialog *m_dialog;
    Placement m_placement;
    bool m_restoring = false;
};
