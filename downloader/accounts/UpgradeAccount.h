#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Upgrade": asks for the panel revision an account is raised to. Offers
// 1.3, 1.5 and 1.6; refuses an older revision than the current one and asks
// before accepting the same one.
//
// Usage: setVersionString(current revision text), exec(), version() (0 when
// cancelled, else the chosen revision code).
class UpgradeAccount : public QDialog
{
    Q_OBJECT

public:
    explicit UpgradeAccount(QWidget *parent = nullptr);
    ~UpgradeAccount() override;

    QString versionString() const { return m_versionString; }
    void setVersionString(const QString &versionString);
    int version() const { return m_version; }

    QComboBox *newVersionList() const { return m_newVersion; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The leading decimal number of a revision text ("Beta" 0, "1.1" 1.1).
    static double numericValue(const QString &revisionText);

public Q_SLOTS:
    void ok();
    void cancel();

private:
    QString m_versionString;
    int m_version = 0;
    QLineEdit *m_current = nullptr;
    QComboBox *m_newVersion = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
