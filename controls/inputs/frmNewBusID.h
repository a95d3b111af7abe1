#pragma once

#include "BusIdEntry.h"

#include <QDialog>

// "New Bus ID": asks for one bus device id in decimal. After "Add" id() is
// the number entered; after "Cancel" it is 0. A wrong entry is refused with
// a message and the dialog stays open.
class frmNewBusID : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewBusID(QWidget *parent = nullptr);

    qint32 id() const { return m_id; }
    QLineEdit *textBox() const { return m_face.text; }

    // Checks the entry, telling the operator what is wrong; true when good.
    bool validateEntry();
    void add();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BusIdEntry::Face m_face;
    qint32 m_id = 0;
};
