/*
 * Builds a small dialog whose read-only fields are filled once, at construction, from static
 * helpers that query the disk and the memory. The figures do not change while the box is open.
 */
#include "CAboutBox.h"

#include "platform/base/ProgramFolder.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <unistd.h>

CAboutBox::CAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About KorvelServer"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("KorvelServer Version 2.0"), this));
    for (const QString &text : { freeSpaceText(), memoryText() }) {
        auto *field = new QLineEdit(text, this);
        field->setReadOnly(true);
        layout->addWidget(field);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString CAboutBox::freeSpaceText()
{
    const QStorageInfo storage(programFolder());
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return QStringLiteral("Unavailable");
    // The path is inserted last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("%1 KB Free on %2").arg(storage.bytesAvailable() / 1024).arg(storage.rootPath());
}

QString CAboutBox::memoryText()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return QStringLiteral("Unavailable");
    // Widened before multiplying, as the byte total can exceed a 32-bit long: 4194304 pages of
    // 4096 bytes give 16777216 KB.
    return QStringLiteral("%1 KB").arg(qint64(pages) * pageSize / 1024);
}
