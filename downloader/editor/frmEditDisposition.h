#pragma once

#include <QDialog>

class QKeyEvent;
class QPushButton;

// "What to do?": the account editor's question when it is closed with the
// account open for editing. Each button sets editDisposition and closes the
// dialog; closed any other way it answers ExitWithoutSaving.
class frmEditDisposition : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int EditDisposition READ editDisposition WRITE setEditDisposition)

public:
    enum Disposition {
        ExitWithoutSaving = 0,
        SaveAndExit = 1,
        SaveAndContinue = 2,
        ContinueWithoutSaving = 3,
    };
    Q_ENUM(Disposition)

    explicit frmEditDisposition(QWidget *parent = nullptr);

    int editDisposition() const { return m_disposition; }
    void setEditDisposition(int disposition) { m_disposition = disposition; }

    QPushButton *cmdSave() const { return m_save; }
    QPushButton *cmdApply() const { return m_apply; }
    QPushButton *cmdReturn() const { return m_return; }
    QPushButton *cmdAbort() const { return m_abort; }
    // The button that answers a disposition.
    QPushButton *button(int disposition) const;

protected:
    // Escape is no answer: it would throw the edits away unasked.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *addButton(const QString &caption, int disposition);

    int m_disposition = ExitWithoutSaving;
    QPushButton *m_save;
    QPushButton *m_apply;
    QPushButton *m_return;
    QPushButton *m_abort;
};
