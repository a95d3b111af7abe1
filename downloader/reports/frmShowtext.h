#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

// The programmable-output report on screen: the file shown in an editable
// box. Print prints the file (not the box, so edits never reach the
// printer) and closes the window; Save writes the box, edits included, as
// rich text under a name the operator chooses.
class frmShowtext : public QDialog
{
    Q_OBJECT

public:
    explicit frmShowtext(QWidget *parent = nullptr);

    // Names the file shown and loads it (the Western code page).
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);

    QTextEdit *textBox() const { return m_rtbTempFileData; }
    QPushButton *printButton() const { return m_cmdPrint; }
    QPushButton *saveButton() const { return m_cmdSave; }

    // The box's text as rich text: "\", "{" and "}" escaped, characters
    // outside ASCII as \u escapes, one \par a line.
    static QByteArray richText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void printClicked();
    void saveClicked();

    QString m_fileName;
    QTextEdit *m_rtbTempFileData = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QPushButton *m_cmdSave = nullptr;
};
