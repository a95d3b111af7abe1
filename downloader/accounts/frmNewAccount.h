#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class KorvelError;
class QPushButton;

// "New Account": names the account that is created as a copy of another.
// The number is 1 to 8 decimal digits, padded to 8 and not the panel's
// default number; the folder is not "Factory Default". Create and Cancel
// only hide the dialog; an empty DestinationAccountNumber means cancelled.
//
// Usage: set the source's number, type and revision and the folder, exec(),
// then read destinationAccountNumber() and destinationFolder().
class frmNewAccount : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewAccount(QWidget *parent = nullptr);
    ~frmNewAccount() override;

    QString sourceAccountNumber() const { return m_sourceAccountNumber; }
    void setSourceAccountNumber(const QString &number) { m_sourceAccountNumber = number; }
    int sourcePanelType() const { return m_sourcePanelType; }
    void setSourcePanelType(int panelType) { m_sourcePanelType = panelType; }
    int sourcePanelRevision() const { return m_sourcePanelRevision; }
    void setSourcePanelRevision(int panelRevision) { m_sourcePanelRevision = panelRevision; }

    QString destinationAccountNumber() const;
    void setDestinationAccountNumber(const QString &number);
    QString destinationFolder() const;
    // "Factory Default" in any letter case empties the box; any other folder
    // is shown in upper case.
    void setDestinationFolder(const QString &folder);

    // The number box's check as leaving it runs it: upper case, digits only
    // (error 160), 1 to 8 characters (361), padded, not "00000000" (360).
    // False keeps the focus in the box.
    bool validateAccountNumber();

    QLabel *messageLabel() const { return m_message; }
    QLineEdit *accountNumberBox() const { return m_accountNumber; }
    QLineEdit *folderBox() const { return m_folder; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

    static constexpr int MaxAccountNumberLength = 8;
    static constexpr int MaxFolderLength = 25;

public Q_SLOTS:
    void create();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void buildMessageCaption();
    void showRefusal(const KorvelError &refusal, bool exclamation);

    QString m_sourceAccountNumber;
    int m_sourcePanelType = 0;
    int m_sourcePanelRevision = 0;
    bool m_validating = false;
    enum NumberCheck { Unchecked, Valid, Refused };
    NumberCheck m_numberChecked = Unchecked;

    QLabel *m_message = nullptr;
    QLineEdit *m_accountNumber = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
};
