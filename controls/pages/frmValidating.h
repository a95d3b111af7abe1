#pragma once

#include <QDialog>

class QLabel;

// The small window a page shows while it validates itself: "Validating",
// the data name and "data please wait.....". Not modal, centred on the
// screen, without window buttons and not in the task bar.
class frmValidating : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString validateName READ validateName WRITE setValidateName)

public:
    explicit frmValidating(QWidget *parent = nullptr);

    // "Panel" until set.
    QString validateName() const;
    void setValidateName(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_name;
};
