#pragma once

#include "platform/db/DbConnection.h"

#include <QDialog>
#include <memory>

class Operator;
class QLineEdit;
class QPushButton;

// The "Login" dialog: asks for a login name and password and hands back the
// Operator they identify. OK with a wrong identity shows error 200 and asks
// again; Cancel asks cancelPrompt() and, on Yes, closes without an operator.
//
// Usage: create, setConnection (and setCancelPrompt), exec(), then read
// loginSucceeded() and loginOperator(). A dialog shown again asks for a new
// identity: the operator handed out by the previous round stays as it was.
class frmLogin : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString cancelPrompt READ cancelPrompt WRITE setCancelPrompt)
    Q_PROPERTY(bool loginSucceeded READ loginSucceeded WRITE setLoginSucceeded)

public:
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // Handed on to the dialog's Operator.
    void setConnection(const DbConnection &connection);

    QString cancelPrompt() const { return m_cancelPrompt; }
    // An empty text leaves the prompt unchanged.
    void setCancelPrompt(const QString &prompt);

    // The identity typed; null after a confirmed Cancel.
    std::shared_ptr<Operator> loginOperator() const { return m_operator; }

    bool loginSucceeded() const { return m_loginSucceeded; }
    void setLoginSucceeded(bool succeeded) { m_loginSucceeded = succeeded; }

    // The help file the dialog opens: the program folder's Korvel_DL.hlp.
    static QString helpFile();

public Q_SLOTS:
    void reject() override; // Escape and Cancel ask first

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void okClicked();
    void cancelClicked();
    void helpClicked();

    std::shared_ptr<Operator> m_operator;
    DbConnection m_connection;
    bool m_roundEnded = false; // closed by OK or Cancel since the last showing
    QString m_cancelPrompt;
    bool m_loginSucceeded = false;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
