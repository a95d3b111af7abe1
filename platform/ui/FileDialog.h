#pragma once

#include <QFileDialog>

// The file dialog every program of ours shows. A live SQLite database lives
// in the program folder, and closing any descriptor of a file drops every
// POSIX lock the process holds on it, SQLite's included: another program may
// then take itself for the last user and delete the write-ahead log. So this
// dialog never reads a file's contents: icons and types come from the names
// alone, and it starts in the user's documents folder when none is given.
class FileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit FileDialog(QWidget *parent = nullptr, const QString &caption = {}, const QString &folder = {},
        const QString &filter = {});
    ~FileDialog() override;

    // The folder a dialog starts in when the caller names none.
    static QString defaultFolder();

    static QString getOpenFileName(
        QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
    static QString getSaveFileName(
        QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
};
