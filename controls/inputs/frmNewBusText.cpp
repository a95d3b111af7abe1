#include "frmNewBusText.h"

#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcBusText, "korvel.controls")

frmNewBusText::frmNewBusText(QWidget *parent) : QDialog(parent)
{
    m_face = BusIdEntry::buildFace(this, QStringLiteral("New Bus Text"));
    m_face.text->installEventFilter(this);
    connect(m_face.add, &QPushButton::clicked, this, &frmNewBusText::add);
    connect(m_face.cancel, &QPushButton::clicked, this, &frmNewBusText::cancel);
}

frmNewBusText::~frmNewBusText() = default;

void frmNewBusText::setBusTextRecordSet(RecordSet *recordSet)
{
    m_clone = recordSet ? recordSet->clone() : nullptr;
}

bool frmNewBusText::validateEntry()
{
    const auto refusal =
        BusIdEntry::check(m_face.text->text(), QStringLiteral("0-9 are the only valid characters for device ID's"));
    if (!refusal)
        return true;
    MessageBoxService::instance()->messageBox(*refusal, MessageBoxService::OkOnly, QStringLiteral("ERROR"));
    m_face.text->setFocus();
    return false;
}

void frmNewBusText::add()
{
    if (!validateEntry())
        return;
    const QString entry = m_face.text->text();
    const QString hex =
        QStringLiteral("%1").arg(BusIdEntry::number(entry), 6, 16, QLatin1Char('0')).toUpper();
    try {
        if (m_clone && m_clone->recordCount() > 0) {
            m_clone->clearFilter();
            const bool taken = m_clone->find(
                [&hex](const RecordSet::Row &row) {
                    return row.value(QStringLiteral("DeviceID")).toString().compare(hex, Qt::CaseInsensitive) == 0;
                },
                true);
            if (taken) {
                MessageBoxService::instance()->messageBox(
                    QStringLiteral("Device ") + entry + QStringLiteral(" already has text programmed!"),
                    MessageBoxService::OkOnly, QStringLiteral("Error"));
                m_id.clear();
                return;
            }
        }
        m_index = 0;
        for (int i = 1; i <= m_maxIndex; ++i) {
            if (!m_clone) {
                m_index = i;
                break;
            }
            m_clone->setFilter([i](const RecordSet::Row &row) { return row.value(QStringLiteral("Index")).toInt() == i; });
            const bool used = m_clone->recordCount() > 0;
            m_clone->clearFilter();
            if (!used) {
                m_index = i;
                break;
            }
        }
    } catch (const DbError &error) {
        qCWarning(lcBusText) << "cannot search the bus texts:" << error.text();
        MessageBoxService::instance()->messageBox(error.text(), MessageBoxService::OkOnly, QStringLiteral("Error"));
        m_id.clear();
        return;
    }
    m_id = hex;
    accept();
}

void frmNewBusText::cancel()
{
    m_id.clear();
    reject();
}

void frmNewBusText::done(int result)
{
    m_clone.reset();
    QDialog::done(result);
}

bool frmNewBusText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_face.text && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        QWidget *next = QApplication::focusWidget();
        if (next && next != m_face.cancel && next != m_face.add && isAncestorOf(next))
            validateEntry();
    }
    return QDialog::eventFilter(watched, event);
}
