#pragma once

#include "ReportPages.h"

#include <QList>
#include <QString>

class QWidget;

// Where laid-out reports go: a modal preview window, the default printer
// (no dialog, every page), or a PDF file.
//
// A program or test may send every print to PDF files in a folder instead of
// the printer (setPrintFolder); each printed document then becomes
// "<n>.pdf" there and is listed by printedDocuments().
namespace ReportOutput
{

// Opens the preview window of the pages, captioned caption, and returns
// when the operator closes it.
void preview(const ReportPages &pages, const QString &caption, QWidget *parent = nullptr);

// Prints all pages on the default printer without a dialog. Returns an
// empty text on success, else why nothing was printed (no printer
// installed, the printer would not start).
QString print(const ReportPages &pages, const QString &documentName);

// Writes the pages to a PDF file; an empty text on success, else the reason.
QString writePdf(const ReportPages &pages, const QString &path, const QString &documentName);

// Redirects print() to PDF files in folder; an empty folder goes back to the
// printer.
void setPrintFolder(const QString &folder);
QString printFolder();

struct PrintedDocument {
    QString name;
    QString path;
    int pages = 0;
};
// Documents print() wrote since the folder was set.
QList<PrintedDocument> printedDocuments();

QString noPrinterText();

} // namespace ReportOutput
