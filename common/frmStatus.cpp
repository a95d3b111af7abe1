/*
 * Shows the progress of a long operation and records the user's wish to stop it. The caller drives
 * it through the setters; a click on Cancel only sets a flag and emits a signal, so the caller has
 * to end the work itself. The flag lasts until the form has been closed and is shown again.
 */
#include "frmStatus.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmStatus::frmStatus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Database operation in progress"));
    setModal(false);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(320);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pgbProgress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setEnabled(false);
    m_cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    // The form follows its contents: a message that wraps onto more lines makes it taller, and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cancel, &QPushButton::clicked, this, &frmStatus::cancelClicked);
}

frmStatus::~frmStatus() = default;

QString frmStatus::statusMessage() const
{
    return m_message->text();
}

void frmStatus::setStatusMessage(const QString &message)
{
    m_message->setText(message);
    // The caller usually keeps working without letting events run.
    if (isVisible())
        repaint();
}

qint16 frmStatus::progress() const
{
    return qint16(m_progress->value());
}

void frmStatus::setProgress(int value)
{
    // Narrowed before the range check: 40000 becomes -25536 and is refused.
    const qint16 v = qint16(value);
    if (v < m_progress->minimum() || v > m_progress->maximum())
        return;
    m_progress->setValue(v);
}

qint16 frmStatus::progressMaximum() const
{
    return qint16(m_progress->maximum());
}

void frmStatus::setProgressMaximum(int maximum)
{
    // A value that is negative after narrowing becomes 0, and Qt draws a 0 to 0 range as a busy
    // indicator. Set a larger maximum before progress beyond the old one, or setProgress() refuses
    // it.
    m_progress->setMaximum(qMax(0, int(qint16(maximum))));
}

bool frmStatus::enableCancelButton() const
{
    return m_cancel->isEnabled();
}

void frmStatus::setEnableCancelButton(bool enable)
{
    m_cancel->setEnabled(enable);
}

void frmStatus::cancelClicked()
{
    // One click is enough; the caller must enable the button again for another operation.
    m_cancel->setEnabled(false);
    // Set before the signal, so that slots already read the new state.
    m_userCanceledOperation = true;
    Q_EMIT operationCanceled();
}

void frmStatus::showEvent(QShowEvent *event)
{
    // A form closed and shown again starts afresh.
    if (m_closed && !event->spontaneous()) {
        // Spontaneous show events, such as restoring a minimized window, do not get here, so a
        // cancel still waiting to be polled survives them.
        m_userCanceledOperation = false;
        m_closed = false;
    }
    QDialog::showEvent(event);
}

void frmStatus::closeEvent(QCloseEvent *event)
{
    // Hiding the form without closing it leaves this unset, and the cancel flag then carries over
    // to the next showing.
    m_closed = true;
    QDialog::closeEvent(event);
}

void frmStatus::keyPressEvent(QKeyEvent *event)
{
    // Escape would hide the form behind the caller's back; only Cancel stops.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
