/*
 * Shows a text file in a dialog and lets the user print it or save it as rich text. setFileName()
 * has to come before either button is used, since it loads the text and keeps the name that both
 * handlers need. Printing reads the file again, so it prints what is on disk, while saving takes
 * the text in the box with any edits made there. The window title also serves as the proposed name
 * for saving.
 */
#include "frmShowtext.h"

#include "Cp1252.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ReportOutput.h"
#include "platform/ui/ReportPages.h"
#include "platform/ui/StandardIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

namespace
{

// 15 twips to the pixel is 96 pixels to the inch. The division drops the fraction, so 165 twips
// give 11.
int px(int twips)
{
    return twips / 15;
}

} // namespace

frmShowtext::frmShowtext(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowtext"));
    m_cmdPrint
        = new QPushButton(StandardIcons::icon(QStyle::SP_DialogSaveButton), QStringLiteral("Print"), this);
    m_cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_cmdPrint->setGeometry(px(240), px(60), px(615) + 20, px(495));
    m_cmdSave = new QPushButton(StandardIcons::icon(QStyle::SP_DriveFDIcon), QStringLiteral("Save"), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Print is widened by 20 pixels and ends at 77, so Save is moved along by 20 as well, from 72
    // to 92; otherwise the two would overlap.
    m_cmdSave->setGeometry(px(1080) + 20, px(60), px(615) + 20, px(495));
    m_rtbTempFileData = new QTextEdit(this);
    m_rtbTempFileData->setObjectName(QStringLiteral("rtbTempFileData"));
    m_rtbTempFileData->setAcceptRichText(false);
    m_rtbTempFileData->setLineWrapMode(QTextEdit::NoWrap);
    m_rtbTempFileData->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops are eight spaces wide in the box's own fixed font, so the font has to be set
    // first.
    m_rtbTempFileData->setTabStopDistance(
        8 * QFontMetricsF(m_rtbTempFileData->font()).horizontalAdvance(QLatin1Char(' ')));
    m_rtbTempFileData->move(0, px(600));
    connect(m_cmdPrint, &QPushButton::clicked, this, &frmShowtext::printClicked);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmShowtext::saveClicked);
    setTabOrder(m_cmdPrint, m_cmdSave);
    setTabOrder(m_cmdSave, m_rtbTempFileData);

    // Sized before it is centred, because rect() below supplies the half width and height.
    resize(px(11880), px(5595));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmShowtext::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    QString error;
    const QStringList lines = Cp1252::readLines(fileName, &error);
    // Shown before any error is reported, so the box never keeps the text of an earlier file.
    m_rtbTempFileData->setPlainText(lines.join(QLatin1Char('\n')));
    if (!error.isEmpty())
        MessageBoxService::instance()->messageBox(error, MessageBoxService::Critical, windowTitle());
}

void frmShowtext::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // At 66 pixels or less the box keeps its height, so the subtraction can't reach zero or below.
    // A height of 373 leaves 333.
    const int h = height() > px(1000) ? height() - px(600) : m_rtbTempFileData->height();
    m_rtbTempFileData->resize(width() - px(165) + 10, h);
}

void frmShowtext::printClicked()
{
    QString error;
    const QStringList lines = Cp1252::readLines(m_fileName, &error);
    // Printing is tried only if the file could be read; one message serves both failures, and the
    // dialog stays open after it.
    if (error.isEmpty())
        error = ReportOutput::print(ReportPages::textLines(lines), QFileInfo(m_fileName).fileName());
    if (!error.isEmpty()) {
        MessageBoxService::instance()->messageBox(QStringLiteral("Error :") + error,
            MessageBoxService::Critical, QStringLiteral("Printing File..."));
        return;
    }
    accept();
}

void frmShowtext::saveClicked()
{
    const QString proposed = QDir(QFileInfo(m_fileName).absolutePath()).filePath(windowTitle());
    const QString path = MessageBoxService::instance()->saveFileName(
        QStringLiteral("Save account data"), proposed, QStringLiteral("Word (*.doc)"));
    if (path.isEmpty())
        return; // cancelled: nothing saved
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(richText(m_rtbTempFileData->toPlainText()));
}

QByteArray frmShowtext::richText(const QString &text)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20\r\n";
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        for (const QChar c : lines.at(n)) {
            const char16_t u = c.unicode();
            // These three characters are RTF syntax and need a backslash to print as themselves.
            if (u == '\\' || u == '{' || u == '}') {
                rtf += '\\';
                rtf += char(u);
            } else if (u == '\t') {
                // The space ends the control word and isn't printed. Control characters other than
                // the tab are dropped.
                rtf += "\\tab ";
            } else if (u >= 0x20 && u < 0x80) {
                rtf += char(u);
            } else if (u >= 0x80) {
                // \u takes a signed 16-bit number, followed by a fallback.
                rtf += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
        // The break goes between lines only, so the last one adds no empty paragraph.
        if (n + 1 < lines.size())
            rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}
