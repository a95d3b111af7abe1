/*
 * Sends laid-out pages to a paint device: the preview's printer, a PDF writer or the default
 * printer. Each path gives the device the pages' own page layout before ReportPages::render paints
 * on it, since render takes the device as it is. print first looks at one process-wide redirect
 * record; while that holds a folder, the print goes through writePdf and is listed there, and no
 * printer is looked up.
 */
#include "ReportOutput.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>

namespace
{

struct PrintRedirect {
    QString folder;
    QList<ReportOutput::PrintedDocument> documents;
};

PrintRedirect &redirect()
{
    static PrintRedirect instance;
    return instance;
}

} // namespace

namespace ReportOutput
{

QString noPrinterText()
{
    return QStringLiteral("No printer is installed; nothing was printed.");
}

void preview(const ReportPages &pages, const QString &caption, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pages.pageLayout());
    printer.setDocName(caption);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(caption);
    // The pages are captured by reference; that holds because exec() returns only after the window
    // closes, while the caller's pages still exist.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&pages](QPrinter *target) { pages.render(target); });
    // As large as the screen allows, the page as wide as the window: the
    // narrow columns' small type is read without zooming first.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableSize() - QSize(24, 48) : QSize(1000, 720);
    // With 1920 x 1040 available, the room is 1896 x 992 and the window opens at 1100 x 992.
    dialog.resize(std::min(room.width(), 1100), room.height());
    if (auto *fitWidth = dialog.findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    dialog.exec();
}

QString writePdf(const ReportPages &pages, const QString &path, const QString &documentName)
{
    QPdfWriter writer(path);
    writer.setTitle(documentName);
    writer.setCreator(QStringLiteral("Korvel Downloader"));
    writer.setResolution(600);
    writer.setPageLayout(pages.pageLayout());
    if (!pages.render(&writer))
        return QStringLiteral("The file ") + QDir::toNativeSeparators(path)
            + QStringLiteral(" could not be written.");
    return {};
}

QString print(const ReportPages &pages, const QString &documentName)
{
    PrintRedirect &target = redirect();
    if (!target.folder.isEmpty()) {
        // The number is one more than the documents listed: after two, the next is "3.pdf". A
        // failed write is not listed, so the next print takes the same number.
        const QString path
            = QDir(target.folder)
                  .filePath(QString::number(target.documents.size() + 1) + QStringLiteral(".pdf"));
        const QString error = writePdf(pages, path, documentName);
        if (error.isEmpty())
            target.documents.append({ documentName, path, pages.pageCount() });
        return error;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return noPrinterText();
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setPageLayout(pages.pageLayout());
    if (!pages.render(&printer))
        return QStringLiteral("The printer ") + info.printerName() + QStringLiteral(" could not be started.");
    return {};
}

void setPrintFolder(const QString &folder)
{
    redirect().folder = folder;
    // Clearing the list restarts the numbering at 1, even when the same folder is set again.
    redirect().documents.clear();
}

QString printFolder()
{
    return redirect().folder;
}

QList<PrintedDocument> printedDocuments()
{
    return redirect().documents;
}

} // namespace ReportOutput
