/*
 * Checks that CDoc's CSV export leaves an empty file and its import adds no ports, although both
 * report success and remember the path. Around each test, init and cleanup install and remove a
 * presenter that turns message boxes into lines in m_messages, so a test can compare their text
 * without anyone clicking. The tests share one temporary folder, so each uses its own path in it.
 */
#include "server/core/CDoc.h"
#include "server/core/ServerMessageBox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The document's CSV commands, reached through CDoc: they carry no data.
class tst_CDocCsv : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportCreatesTheFileEmpty();
    void exportThatCannotCreateTheFile();
    void importReadsNothing();

private:
    QTemporaryDir m_dir;
    QStringList m_messages;
};

void tst_CDocCsv::init()
{
    m_messages.clear();
    ServerMessageBox::setPresenter([this](ServerMessageBox::Icon, const QString &caption, const QString &text,
                                       ServerMessageBox::Buttons) {
        m_messages << caption + QStringLiteral(": ") + text;
        return ServerMessageBox::AnswerOk;
    });
}

void tst_CDocCsv::cleanup()
{
    ServerMessageBox::setPresenter({});
}

void tst_CDocCsv::exportCreatesTheFileEmpty()
{
    const QString path = m_dir.filePath(QStringLiteral("ports.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Old content makes the size check below prove truncation, not just creation.
    old.write("com1,old data\n");
    old.close();
    CDoc doc;
    QVERIFY(doc.exportCsv(path));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(doc.lastCsvPath(), path);
    QVERIFY(m_messages.isEmpty());
}

void tst_CDocCsv::exportThatCannotCreateTheFile()
{
    // QFile does not create missing folders, so the open must fail here.
    const QString path = m_dir.filePath(QStringLiteral("no such folder/ports.csv"));
    CDoc doc;
    QVERIFY(!doc.exportCsv(path));
    QCOMPARE(m_messages, QStringList { QStringLiteral("KorvelServer: Unable to create file.") });
    QVERIFY(!QFile::exists(path));
    QVERIFY(doc.lastCsvPath().isEmpty());
}

void tst_CDocCsv::importReadsNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("in.csv"));
    QFile in(path);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("com7,9600\n");
    in.close();
    CDoc doc;
    QVERIFY(doc.importCsv(path));
    // The tree is as it was: no port came from the file.
    QVERIFY(doc.ports().isEmpty());
    QVERIFY(!doc.findPort(QStringLiteral("com7")));
    // "com7,9600\n" is 4 + 1 + 4 + 1 = 10 bytes, so the import left its source untouched.
    QCOMPARE(QFileInfo(path).size(), 10);
    QCOMPARE(doc.lastCsvPath(), path);
}

// No GUI application exists in this test, so messages have to go through the presenter.
QTEST_GUILESS_MAIN(tst_CDocCsv)
#include "tst_CDocCsv.moc"
