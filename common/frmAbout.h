#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;

// "About " + the program's title: title, "Version " major.minor,
// "Build " revision, the description and a warning, from ProgramInfo; OK
// closes it, System Info starts the system's information program.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    static QString unavailableText()
    {
        return QStringLiteral("System Information Is Unavailable At This Time");
    }
    // The programs looked for, in order, on the PATH.
    static QStringList systemInfoPrograms();

    // Starts the first system information program found, or shows
    // unavailableText() with an OK button.
    void startSysInfo();

private:
    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_build = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_disclaimer = nullptr;
};
