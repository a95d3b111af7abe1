#pragma once

#include "BusIdEntry.h"

#include <QDialog>

// What the bus-id dialogs share: the face (a box for the id, "Add" and
// "Cancel"), the check of the entry with the dialog's own message for a
// wrong character, and that check again when the focus leaves the box for
// anything but Add or Cancel. What Add and Cancel do is each dialog's own.
class BusIdDialog : public QDialog
{
    Q_OBJECT

public:
    QLineEdit *textBox() const { return m_face.text; }

    // Checks the entry, telling the operator what is wrong; true when good.
    bool validateEntry();
    virtual void add() = 0;
    virtual void cancel() = 0;

protected:
    BusIdDialog(const QString &caption, const QString &charactersMessage, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BusIdEntry::Face m_face;
    QString m_charactersMessage;
};
