/*
 * Looks for a clash and a free index among the bus-text rows before the dialog closes. add()
 * filters and searches the dialog's own clone rather than the caller's record set, and done()
 * drops that clone, so the rows must be set again before each showing.
 */
#include "frmNewBusText.h"

#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QLineEdit>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBusText, "korvel.controls")

frmNewBusText::frmNewBusText(QWidget *parent)
    : BusIdDialog(QStringLiteral("New Bus Text"),
        QStringLiteral("0-9 are the only valid characters for device ID's"), parent)
{
}

// Defined here, where RecordSet is a complete type, as the unique_ptr to it requires.
frmNewBusText::~frmNewBusText() = default;

void frmNewBusText::setBusTextRecordSet(RecordSet *recordSet)
{
    m_clone = recordSet ? recordSet->clone() : nullptr;
}

void frmNewBusText::add()
{
    if (!validateEntry())
        return;
    const QString entry = textBox()->text();
    // An entry of 255 becomes 0000FF, the form compared with DeviceID.
    const QString hex
        = QStringLiteral("%1").arg(BusIdEntry::number(entry), 6, 16, QLatin1Char('0')).toUpper();
    try {
        if (m_clone && m_clone->recordCount() > 0) {
            // A filter left set would hide rows from the duplicate search.
            m_clone->clearFilter();
            const bool taken = m_clone->find(
                [&hex](const RecordSet::Row &row) {
                    return row.value(QStringLiteral("DeviceID")).toString().compare(hex, Qt::CaseInsensitive)
                        == 0;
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
        // With indexes 1, 2 and 4 in use, the third pass finds no row and takes 3. If the indexes
        // up to the maximum are all used, m_index stays 0 and the id is still accepted.
        for (int i = 1; i <= m_maxIndex; ++i) {
            if (!m_clone) {
                m_index = i;
                break;
            }
            m_clone->setFilter(
                [i](const RecordSet::Row &row) { return row.value(QStringLiteral("Index")).toInt() == i; });
            const bool used = m_clone->recordCount() > 0;
            m_clone->clearFilter();
            if (!used) {
                m_index = i;
                break;
            }
        }
    } catch (const DbError &error) {
        qCWarning(lcBusText) << "cannot search the bus texts:" << error.text();
        MessageBoxService::instance()->messageBox(
            error.text(), MessageBoxService::OkOnly, QStringLiteral("Error"));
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
    BusIdDialog::done(result);
}
