#pragma once

#include <QDialog>

// "About KorvelServer": the version, the free space of the program folder's
// disk and the machine's physical memory.
class CAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutBox(QWidget *parent = nullptr);

    static QString freeSpaceText();
    static QString memoryText();
};
