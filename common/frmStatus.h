#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "Database operation in progress": a message, a progress bar and a Cancel
// button that stays disabled until the caller enables it. Shown without
// blocking; the caller lets events run between steps and polls
// userCanceledOperation().
class frmStatus : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage)
    Q_PROPERTY(int progress READ progress WRITE setProgress)
    Q_PROPERTY(int progressMaximum READ progressMaximum WRITE setProgressMaximum)
    Q_PROPERTY(bool enableCancelButton READ enableCancelButton WRITE setEnableCancelButton)
    Q_PROPERTY(bool userCanceledOperation READ userCanceledOperation)

public:
    explicit frmStatus(QWidget *parent = nullptr);
    ~frmStatus() override;

    QString statusMessage() const;
    // Repaints at once, so the text shows while the caller keeps working.
    void setStatusMessage(const QString &message);
    qint16 progress() const;
    // A value above the maximum is refused (the bar keeps its value).
    void setProgress(int value);
    qint16 progressMaximum() const;
    void setProgressMaximum(int maximum);
    bool enableCancelButton() const;
    void setEnableCancelButton(bool enable);
    bool userCanceledOperation() const { return m_userCanceledOperation; }

Q_SIGNALS:
    void operationCanceled();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancelClicked();

    QLabel *m_message = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_userCanceledOperation = false;
    bool m_closed = true;
};
