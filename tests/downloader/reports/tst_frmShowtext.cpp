/*
 * Loads small report files into frmShowtext and checks what its text box, print button, save
 * button and RTF conversion make of them. init() gives each test a new message box script and home
 * and sets the print folder; cleanup() takes these down and fails the test if an unexpected
 * message box is on record. Two sources of text have to be kept apart: printing goes back to the
 * file on disk, while saving takes the current content of the box. richText() is also tested
 * without a window, on a table of characters that need escaping.
 */
#include "downloader/reports/frmShowtext.h"
#include "platform/ui/ReportOutput.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestHome.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// The text window of the programmable-output report.
class tst_frmShowtext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loadsTheFileInTheWesternCodePage();
    void printPrintsTheFileNotTheBox();
    void printFailureKeepsTheWindowOpen();
    void saveWritesTheBoxAsRichText();
    void cancelledSaveWritesNothing();
    void richText_data();
    void richText();
    void boxFollowsTheWindow();

private:
    QString writeFile(const QByteArray &bytes);

    // Rebuilt by init() before each test and each data row, so queued answers and recorded boxes
    // do not carry over.
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<TestHome> m_home;
    // Made once and shared by the whole run. printFailureKeepsTheWindowOpen() expects an empty
    // print record although an earlier test has printed, so setting the folder again must not
    // bring old documents back.
    QTemporaryDir m_printed;
};

void tst_frmShowtext::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    m_home = std::make_unique<TestHome>();
    ReportOutput::setPrintFolder(m_printed.path());
}

void tst_frmShowtext::cleanup()
{
    ReportOutput::setPrintFolder({});
    // The texts are copied before reset() destroys the service. The comparison waits until the end
    // because a failing QCOMPARE returns at once and would skip the rest of the teardown.
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    m_home.reset();
    QCOMPARE(boxes, QStringList());
}

QString tst_frmShowtext::writeFile(const QByteArray &bytes)
{
    const QString path = m_home->filePath(QStringLiteral("ReportTemp.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void tst_frmShowtext::loadsTheFileInTheWesternCodePage()
{
    frmShowtext window;
    // Byte 0xE9 is the same letter in Latin-1 and Windows-1252, but 0x80 is the euro sign only in
    // the latter, so it proves which code page is used. The expected text also shows CR LF
    // becoming one line feed and the last line end adding no empty line.
    window.setFileName(writeFile("\tAccount # 1\r\n\tNotes : caf\xe9 \x80\r\n"));
    QCOMPARE(window.textBox()->toPlainText(), QString::fromUtf8("\tAccount # 1\n\tNotes : caf\u00e9 \u20ac"));
    QVERIFY(!window.textBox()->isReadOnly());
}

void tst_frmShowtext::printPrintsTheFileNotTheBox()
{
    frmShowtext window;
    window.setFileName(writeFile("line 1\r\nline 2\r\n"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Edits in the box (here three pages of them) never reach the printer.
    window.textBox()->setPlainText(
        QString(200, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("edit\n")));
    QSignalSpy accepted(&window, &QDialog::accepted);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    const QList<ReportOutput::PrintedDocument> printed = ReportOutput::printedDocuments();
    QCOMPARE(printed.size(), 1);
    // The file's two lines fit on one page; the 200 edited lines would not.
    QCOMPARE(printed.first().pages, 1);
    QCOMPARE(printed.first().name, QStringLiteral("ReportTemp.txt"));
}

void tst_frmShowtext::printFailureKeepsTheWindowOpen()
{
    frmShowtext window;
    const QString path = writeFile("text\r\n");
    window.setFileName(path);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The file is removed after loading, so the box still has its text and only the second read,
    // made for printing, can fail.
    QFile::remove(path);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QVERIFY(window.isVisible());
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("Error :")));
    QVERIFY(m_boxes->last().text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Printing File..."));
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Critical);
    QVERIFY(ReportOutput::printedDocuments().isEmpty());
    // This box was expected; without clearing it, cleanup() would fail the test.
    m_boxes->clear();
}

void tst_frmShowtext::saveWritesTheBoxAsRichText()
{
    frmShowtext window;
    window.setWindowTitle(QStringLiteral("Account 00001234 Programable outputs"));
    window.setFileName(writeFile("from the file\r\n"));
    window.textBox()->setPlainText(QString::fromUtf8("edited {x} caf\u00e9"));
    const QString target = m_home->filePath(QStringLiteral("saved"));
    m_boxes->queueFileName(target);
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    const ScriptedMessageBoxService::Request request = m_boxes->requests().last();
    QCOMPARE(request.kind, ScriptedMessageBoxService::Kind::SaveFile);
    QCOMPARE(request.text, QStringLiteral("Save account data"));
    QCOMPARE(request.filter, QStringLiteral("Word (*.doc)"));
    QVERIFY(request.defaultText.endsWith(QStringLiteral("Account 00001234 Programable outputs")));
    QFile file(target); // the name as chosen: no extension added
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // Braces are RTF syntax and need a backslash. The accented letter is U+00E9, decimal 233,
    // followed by a question mark for readers without Unicode support.
    QVERIFY(rtf.contains("edited \\{x\\} caf\\u233?"));
    QVERIFY(!rtf.contains("from the file"));
}

void tst_frmShowtext::cancelledSaveWritesNothing()
{
    frmShowtext window;
    window.setFileName(writeFile("x\r\n"));
    // An empty name is the scripted answer for a cancelled file dialog.
    m_boxes->queueFileName(QString());
    QTest::mouseClick(window.saveButton(), Qt::LeftButton);
    QCOMPARE(QDir(m_home->path()).entryList(QDir::Files), QStringList { "ReportTemp.txt" });
}

void tst_frmShowtext::richText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("escapes") << "a\\b{c}" << QByteArray("a\\\\b\\{c\\}");
    // The space after \tab ends the control word and is not part of the text; after \par the line
    // break does the same.
    QTest::newRow("tab and lines") << "\tA\nB" << QByteArray("\\tab A\\par\r\nB");
    QTest::newRow("non-ASCII") << QString::fromUtf8("\u20ac\u00e9") << QByteArray("\\u8364?\\u233?");
    QTest::newRow("above 32767") << QString::fromUtf8("\uFB01") << QByteArray("\\u-1279?");
}

void tst_frmShowtext::richText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    const QByteArray rtf = frmShowtext::richText(text);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
    QVERIFY2(rtf.contains(body), rtf.constData());
    QVERIFY(rtf.endsWith("}\r\n"));
}

void tst_frmShowtext::boxFollowsTheWindow()
{
    frmShowtext window;
    window.setFileName(writeFile("x\r\n"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.width() <= 1024 && window.height() <= 768);
    const QRect before = window.textBox()->geometry();
    QVERIFY(before.right() < window.width());
    QVERIFY(before.bottom() < window.height());
    window.resize(window.width() + 100, window.height() + 50);
    // A shown window may get its new size only after events are processed, so the width is polled.
    // Once it matches, the height can be compared directly.
    QTRY_COMPARE(window.textBox()->width(), before.width() + 100);
    QCOMPARE(window.textBox()->height(), before.height() + 50);
}

QTEST_MAIN(tst_frmShowtext)
#include "tst_frmShowtext.moc"
