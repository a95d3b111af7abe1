/*
 * Copies each regular file at the top of the program folder into a temporary folder and checks
 * that the copy stands on its own. The set-up makes the copy and records which files are ELF; both
 * tests after it read that state and change nothing in it. One test reads each ELF file's embedded
 * search paths with readelf, then asks ldd where its libraries really resolve. The other starts
 * the copied korvel-newdb and looks for the files it writes.
 */
#include "support/ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The program folder as an office copies it to its other computers: every
// program and library of the build's bin folder, somewhere else. The copy
// finds its libraries beside it and never in the build folder, and runs.
namespace
{

// Compares the first four bytes with the ELF magic number. A file that cannot be opened or is
// shorter than four bytes counts as not ELF. The literal is in two parts because E is a hex digit
// and would otherwise be read as part of the \x7f escape.
bool isElf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        && file.read(4)
        == QByteArray("\x7f"
                      "ELF",
            4);
}

// The RUNPATH and RPATH entries of an ELF file, as readelf shows them.
QStringList searchPaths(const QString &path, QString *failure)
{
    // Sets failure only when readelf fails, so the caller must pass an empty string. An empty list
    // without a failure means the file has no such entries.
    const ProgramRun run = ProgramRun::of(QStringLiteral("readelf"), { QStringLiteral("-d"), path });
    if (run.exitCode != 0) {
        *failure = QStringLiteral("readelf -d %1: %2").arg(path, run.err);
        return {};
    }
    QStringList entries;
    // A line ending in "(RUNPATH) Library runpath: [$ORIGIN:$ORIGIN/../lib]" gives two entries,
    // $ORIGIN and $ORIGIN/../lib.
    static const QRegularExpression line(QStringLiteral(R"(\((?:RUNPATH|RPATH)\).*\[(.*)\])"));
    for (auto match = line.globalMatch(run.out); match.hasNext();)
        entries += match.next().captured(1).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return entries;
}

} // namespace

class tst_ProgramFolderCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsItsLibrariesBesideIt();
    void copiedProgramRuns();

private:
    QString m_buildFolder;
    QTemporaryDir m_copyRoot;
    QString m_copy;
    QStringList m_elfFiles; // file names in the copy
};

void tst_ProgramFolderCopy::initTestCase()
{
    const QString programFolder = qEnvironmentVariable("KORVEL_PROGRAM_FOLDER");
    m_buildFolder = QDir(qEnvironmentVariable("KORVEL_BUILD_FOLDER")).canonicalPath();
    QVERIFY2(QFile::exists(QDir(programFolder).filePath(QStringLiteral("korvel-newdb"))),
        "KORVEL_PROGRAM_FOLDER names no program folder");
    // canonicalPath() is empty for a folder that does not exist. Every string contains the empty
    // string, so the search path check would then reject even good entries.
    QVERIFY2(!m_buildFolder.isEmpty(), "KORVEL_BUILD_FOLDER names no folder");
    QVERIFY(m_copyRoot.isValid());

    // A folder name with a blank, as a copy by hand may well have.
    m_copy = m_copyRoot.filePath(QStringLiteral("Korvel programs"));
    QVERIFY(QDir().mkpath(m_copy));
    QDirIterator files(programFolder, QDir::Files);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = QDir(m_copy).filePath(files.fileName());
        QVERIFY2(QFile::copy(source, target), qPrintable(source));
        if (isElf(target))
            m_elfFiles << files.fileName();
    }
    // Guards the next test, which loops over this list and would pass without checking anything if
    // it were empty.
    for (const char *expected : { "KorvelDL", "KorvelServer", "Kolvat", "Kestrum", "korvel-newdb" })
        QVERIFY2(m_elfFiles.contains(QLatin1String(expected)), expected);
    QVERIFY2(m_elfFiles.contains(QStringLiteral("libkorvel_dl_shell.so")), qPrintable(m_elfFiles.join(u' ')));
}

void tst_ProgramFolderCopy::findsItsLibrariesBesideIt()
{
    for (const QString &name : std::as_const(m_elfFiles)) {
        const QString path = QDir(m_copy).filePath(name);
        QString failure;
        const QStringList entries = searchPaths(path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        for (const QString &entry : entries) {
            QVERIFY2(entry.startsWith(QLatin1String("$ORIGIN")) && !entry.contains(m_buildFolder),
                qPrintable(name + QStringLiteral(": search path ") + entry));
        }

        // Every library it needs is found; ours in the copy, not elsewhere.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With this variable set the loader could find a library elsewhere and hide that the copy
        // alone does not suffice.
        environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
        QProcess ldd;
        ldd.setProcessEnvironment(environment);
        ldd.start(QStringLiteral("ldd"), { path });
        QVERIFY(ldd.waitForFinished(60000));
        QCOMPARE(ldd.exitCode(), 0);
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(!libraries.contains(QLatin1String("not found")), qPrintable(name + u'\n' + libraries));
        // The path is matched up to the blank before "(0x", not up to the first blank, since the
        // copy's folder name holds one itself.
        static const QRegularExpression ours(QStringLiteral(R"((libkorvel\S*\.so)\s*=>\s*(.+?)\s+\(0x)"),
            QRegularExpression::CaseInsensitiveOption);
        for (auto match = ours.globalMatch(libraries); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            QCOMPARE(QFileInfo(found.captured(2)).canonicalFilePath(),
                QFileInfo(QDir(m_copy).filePath(found.captured(1))).canonicalFilePath());
        }
    }
}

// The copy makes a database, with no KORVEL_HOME: its program folder is the
// copy itself.
void tst_ProgramFolderCopy::copiedProgramRuns()
{
    QTemporaryDir office;
    QTemporaryDir config;
    const QString folder = office.filePath(QStringLiteral("office"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KORVEL_HOME"));
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QDir(m_copy).filePath(QStringLiteral("korvel-newdb")), { folder });
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(err));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("panels.db"))));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("panels.udl"))));
}

QTEST_GUILESS_MAIN(tst_ProgramFolderCopy)
#include "tst_ProgramFolderCopy.moc"
