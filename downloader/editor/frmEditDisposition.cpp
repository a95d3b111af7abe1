/*
 * Builds a modal dialog of four stacked buttons, each tied to one disposition value. A click
 * stores its value and accepts the dialog, so a caller runs exec() and then reads
 * editDisposition(); the result of exec() itself does not tell the four answers apart.
 */
#include "frmEditDisposition.h"

#include "platform/ui/FixedDialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

frmEditDisposition::frmEditDisposition(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditDisposition"));
    setWindowTitle(QStringLiteral("What to do?"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The dialog is held at its layout's size hint, so the buttons' minimum width decides its
    // width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_save = addButton(QStringLiteral("Save Changes and Exit"), SaveAndExit);
    m_apply = addButton(QStringLiteral("Save Changes and Continue Editing"), SaveAndContinue);
    m_return = addButton(QStringLiteral("Continue Editing without Saving Changes"), ContinueWithoutSaving);
    m_abort = addButton(QStringLiteral("Exit without Saving Changes"), ExitWithoutSaving);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    m_return->setObjectName(QStringLiteral("cmdReturn"));
    m_abort->setObjectName(QStringLiteral("cmdAbort"));
    m_save->setDefault(true);
    m_save->setFocus();
    // One of the four answers is the only way out.
    FixedDialog::apply(this);
}

// Needs the constructor's layout to be in place, and the order of the calls is the order on
// screen.
QPushButton *frmEditDisposition::addButton(const QString &caption, int disposition)
{
    auto *button = new QPushButton(caption, this);
    // Equal widths, as the four answers stand one under the other.
    button->setMinimumWidth(
        button->fontMetrics().horizontalAdvance(QStringLiteral("Continue Editing without Saving Changes"))
        + 32);
    layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, disposition] {
        m_disposition = disposition;
        accept();
    });
    return button;
}

QPushButton *frmEditDisposition::button(int disposition) const
{
    switch (disposition) {
    case SaveAndExit:
        return m_save;
    case SaveAndContinue:
        return m_apply;
    case ContinueWithoutSaving:
        return m_return;
    // Takes ExitWithoutSaving and any value outside the enum, so the result is one of the four
    // buttons.
    default:
        return m_abort;
    }
}

void frmEditDisposition::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject() here and end exec() with the stored disposition unchanged.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
