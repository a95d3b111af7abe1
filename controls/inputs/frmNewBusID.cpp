/*
 * Keeps the entered number as the id only after validateEntry() accepts it; otherwise add()
 * returns with the dialog open.
 */
#include "frmNewBusID.h"

#include <QLineEdit>

frmNewBusID::frmNewBusID(QWidget *parent)
    : BusIdDialog(QStringLiteral("New Bus ID"),
        QStringLiteral("0-9 are the only valid charicters for device ID's"), parent)
{
}

void frmNewBusID::add()
{
    if (!validateEntry())
        return;
    m_id = qint32(BusIdEntry::number(textBox()->text()));
    accept();
}

void frmNewBusID::cancel()
{
    m_id = 0;
    reject();
}
