/*
 * Connects the shared face to the dialog's add() and cancel() and guards the id box with an event
 * filter. Both the filter and validateEntry() rely on BusIdEntry::check() for the verdict.
 */
#include "BusIdDialog.h"

#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

BusIdDialog::BusIdDialog(const QString &caption, const QString &charactersMessage, QWidget *parent)
    : QDialog(parent)
    , m_charactersMessage(charactersMessage)
{
    m_face = BusIdEntry::buildFace(this, caption);
    m_face.text->installEventFilter(this);
    // The slots are pure virtual here, but the call is resolved at the click, when the derived
    // dialog is complete.
    connect(m_face.add, &QPushButton::clicked, this, &BusIdDialog::add);
    connect(m_face.cancel, &QPushButton::clicked, this, &BusIdDialog::cancel);
}

bool BusIdDialog::validateEntry()
{
    const auto refusal = BusIdEntry::check(m_face.text->text(), m_charactersMessage);
    if (!refusal)
        return true;
    MessageBoxService::instance()->messageBox(*refusal, MessageBoxService::OkOnly, QStringLiteral("ERROR"));
    m_face.text->setFocus();
    return false;
}

bool BusIdDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the box for anything but Cancel (or Add, which checks itself)
    // checks the entry.
    if (watched == m_face.text && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Qt has already moved the focus when it sends FocusOut, so this is the widget that
        // receives it. It is null when no widget does.
        QWidget *next = QApplication::focusWidget();
        if (next && next != m_face.cancel && next != m_face.add && isAncestorOf(next))
            validateEntry();
    }
    return QDialog::eventFilter(watched, event);
}
