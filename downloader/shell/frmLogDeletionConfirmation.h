#pragma once

#include <QDialog>

// Asks which events of the log to delete: all of them, only the ones the
// viewer displays, or none.
class frmLogDeletionConfirmation : public QDialog
{
    Q_OBJECT

public:
    enum Selection { Cancel = 0, All = 1, Displayed = 2 };
    Q_ENUM(Selection)

    explicit frmLogDeletionConfirmation(QWidget *parent = nullptr);

    Selection buttonSelected() const { return m_buttonSelected; }

protected:
    void reject() override; // Escape counts as Cancel

private:
    void select(Selection selection);

    Selection m_buttonSelected = Cancel;
};
