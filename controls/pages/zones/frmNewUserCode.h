#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

class QSpinBox;
class RecordSet;

// "Visual Effects": proposes the lowest free number for a new user code and
// refuses a number that already has a code (error 300). Looks the numbers up
// in its own clone of the access-code rows, so the grid's sort and filter
// stay as they were while it is open. Released, it sorts the access-code rows
// again by their own sort, so that a code added meanwhile takes its place in
// the grid's order (the current row stays the current row).
class frmNewUserCode : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewUserCode(QWidget *parent = nullptr);
    ~frmNewUserCode() override;

    void setAccessCodeRecordset(RecordSet *rows);
    int minimumUserId() const { return m_minimum; }
    void setMinimumUserId(int id);
    int maximumUserId() const { return m_maximum; }
    void setMaximumUserId(int id);
    // The chosen number after "Ok"; 0 after "Cancel"; -1 before either.
    int newUserId() const { return m_newUserId; }

    QSpinBox *userNumber() const { return m_number; }
    // The number proposed: the lowest free one from the minimum up.
    int proposal() const;

public Q_SLOTS:
    void ok();
    void cancel();
    // Escape, as Cancel.
    void reject() override { cancel(); }

private:
    void propose();

    QPointer<RecordSet> m_source;
    std::unique_ptr<RecordSet> m_rows;
    QSpinBox *m_number;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_newUserId = -1;
};
