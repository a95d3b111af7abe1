#pragma once

#include "BusIdDialog.h"

// "New Bus ID": asks for one bus device id in decimal. After "Add" id() is
// the number entered; after "Cancel" it is 0. A wrong entry is refused with
// a message and the dialog stays open.
class frmNewBusID : public BusIdDialog
{
    Q_OBJECT

public:
    explicit frmNewBusID(QWidget *parent = nullptr);

    qint32 id() const { return m_id; }

    void add() override;
    void cancel() override;

private:
    qint32 m_id = 0;
};
