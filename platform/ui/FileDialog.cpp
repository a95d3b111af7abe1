#include "FileDialog.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>

namespace
{

// Icons and type texts from the file name and the directory entry, never from
// the file's bytes (Qt's own provider sniffs contents to guess a type).
class NameOnlyIconProvider final : public QAbstractFileIconProvider
{
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override
    {
        QStyle *style = QApplication::style();
        switch (type) {
        case Computer:
            return style->standardIcon(QStyle::SP_ComputerIcon);
        case Desktop:
            return style->standardIcon(QStyle::SP_DesktopIcon);
        case Trashcan:
            return style->standardIcon(QStyle::SP_TrashIcon);
        case Network:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case Drive:
            return style->standardIcon(QStyle::SP_DriveHDIcon);
        case Folder:
            return style->standardIcon(QStyle::SP_DirIcon);
        case File:
            break;
        }
        return style->standardIcon(QStyle::SP_FileIcon);
    }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return icon(Folder);
        return icon(File);
    }

    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QApplication::translate("FileDialog", "Folder");
        const QMimeType mime = m_mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimeTypes;
};

} // namespace

FileDialog::FileDialog(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
    : QFileDialog(parent, caption, folder.isEmpty() ? defaultFolder() : folder, filter)
{
    // Qt's own widgets, so that no platform dialog of another toolkit reads
    // the folder in this process.
    setOptions(DontUseNativeDialog | DontUseCustomDirectoryIcons);
    // One provider for every dialog: a dialog's model and its gatherer thread
    // use it until their very end, so it outlives them all.
    static NameOnlyIconProvider provider;
    setIconProvider(&provider);
}

FileDialog::~FileDialog() = default;

QString FileDialog::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents
                                        : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QString FileDialog::getOpenFileName(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    FileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(AcceptOpen);
    dialog.setFileMode(ExistingFile);
    return dialog.exec() == Accepted && !dialog.selectedFiles().isEmpty()
        ? dialog.selectedFiles().constFirst()
        : QString();
}

QString FileDialog::getSaveFileName(
    QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    FileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(AcceptSave);
    dialog.setFileMode(AnyFile);
    return dialog.exec() == Accepted && !dialog.selectedFiles().isEmpty()
        ? dialog.selectedFiles().constFirst()
        : QString();
}
