#include "EmptyEntryFill.h"

#include <QFocusEvent>
#include <QLineEdit>

EmptyEntryFill::EmptyEntryFill(QLineEdit *box, const QString &filled)
    : QObject(box)
    , m_filled(filled)
{
}

void EmptyEntryFill::install(QLineEdit *box, const QString &filled)
{
    // Installed after the page's own filter, so it runs first.
    box->installEventFilter(new EmptyEntryFill(box, filled));
}

bool EmptyEntryFill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        auto *box = qobject_cast<QLineEdit *>(watched);
        // A message box or the validating form taking the activation is no leaving.
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && box->text().isEmpty())
            box->setText(m_filled);
    }
    return QObject::eventFilter(watched, event);
}
