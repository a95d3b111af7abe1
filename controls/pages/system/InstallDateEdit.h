#pragma once

#include <QDateTimeEdit>
#include <QVariant>

// The install date of an account: a date picker from 1 January 1998 on.
// A date written before that (the panels' default) is replaced by the
// current date and time, and the replacement is reported like any change,
// so that it reaches the row. An account without a date shows an empty box
// and keeps its Null until the operator picks a date.
class InstallDateEdit : public QDateTimeEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant installDate READ installDate WRITE setInstallDate NOTIFY installDateChanged USER true)

public:
    static QDate earliestDate() { return QDate(1998, 1, 1); }

    explicit InstallDateEdit(QWidget *parent = nullptr);

    // A date-time, or Null while no date is set.
    QVariant installDate() const;
    void setInstallDate(const QVariant &value);

Q_SIGNALS:
    void installDateChanged();

private:
    bool m_setting = false;
};
