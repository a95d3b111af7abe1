#include "frmNewBusID.h"

#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

frmNewBusID::frmNewBusID(QWidget *parent) : QDialog(parent)
{
    m_face = BusIdEntry::buildFace(this, QStringLiteral("New Bus ID"));
    m_face.text->installEventFilter(this);
    connect(m_face.add, &QPushButton::clicked, this, &frmNewBusID::add);
    connect(m_face.cancel, &QPushButton::clicked, this, &frmNewBusID::cancel);
}

bool frmNewBusID::validateEntry()
{
    const auto refusal =
        BusIdEntry::check(m_face.text->text(), QStringLiteral("0-9 are the only valid charicters for device ID's"));
    if (!refusal)
        return true;
    MessageBoxService::instance()->messageBox(*refusal, MessageBoxService::OkOnly, QStringLiteral("ERROR"));
    m_face.text->setFocus();
    return false;
}

void frmNewBusID::add()
{
    if (!validateEntry())
        return;
    m_id = qint32(BusIdEntry::number(m_face.text->text()));
    accept();
}

void frmNewBusID::cancel()
{
    m_id = 0;
    reject();
}

bool frmNewBusID::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the box for anything but Cancel (or Add, which checks itself)
    // checks the entry.
    if (watched == m_face.text && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        QWidget *next = QApplication::focusWidget();
        if (next && next != m_face.cancel && next != m_face.add && isAncestorOf(next))
            validateEntry();
    }
    return QDialog::eventFilter(watched, event);
}
