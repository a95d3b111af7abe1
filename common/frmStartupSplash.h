#pragma once

#include <QWidget>

class QLabel;

// A borderless box of one line of text, centred on the screen, shown while a
// program starts ("Starting " + the program's title) and closed by its owner.
class frmStartupSplash : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message WRITE setMessage)

public:
    explicit frmStartupSplash(QWidget *parent = nullptr);
    ~frmStartupSplash() override;

    QString message() const;
    void setMessage(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label = nullptr;
};
