/*
 * Checks the text report of programmable outputs, both as whole files and as single condition
 * sentences. Tests insert statements and conditions, open a data source and a ReportContext over
 * them, and compare what ProgrammableOutputReport returns or writes. Making a database is costly,
 * so init() keeps the last one until a test marks it with m_dirty, and cleanup() then drops it.
 * cleanup() also fails a test during which a message box was shown. In the file tests emptyFile()
 * comes before write() where old content must go, because write() appends.
 */
#include "ReportsTestSupport.h"
#include "common/BusDeviceData.h"
#include "downloader/reports/ProgrammableOutputReport.h"
#include "support/ScriptedMessageBoxService.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

// ReportTemp.txt: the programmable outputs, byte for byte, and the
// condition sentences it is made of.
class tst_ReportTextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void goldenFile();
    void noStatementsGivesTheHeaderAlone();
    void writeAppendsAfterEmptying();
    void unwritableFileIsReportedWithItsPath();
    void reportFileIsTheUsersAlone_data();
    void reportFileIsTheUsersAlone();
    void conditionSentences_data();
    void conditionSentences();
    void busDeviceConditionNamesTheModule();

private:
    // The mapping must hold exactly five values, for OutputMappingByte1 to OutputMappingByte5;
    // otherwise values and columns no longer match in number.
    void addStatement(
        int number, int response, int op, int delayed, int toggle, QList<int> mapping, const QVariant &notes);
    // The list must hold exactly seven values, for ConditionByte2 to ConditionByte8.
    void addCondition(
        int statement, int number, int type, QList<int> bytes, int inverted, const QVariant &notes);

    // Made anew for each test, so a text found in it at cleanup belongs to the test that has just
    // run.
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<ReportAccountDatabase> m_db;
    bool m_dirty = true; // the next test needs a fresh database
};

void tst_ReportTextFile::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_ReportTextFile::init()
{
    // Comes before the early return below, because cleanup() uses the box service after every
    // test, shared database or not.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Making a database is slow: tests that only read share one.
    if (m_db && !m_dirty)
        return;
    // Releases the old database before the new one is made; assigning directly would build the
    // second while the first still exists.
    m_db.reset();
    m_db = std::make_unique<ReportAccountDatabase>();
    m_db->clear(QStringLiteral("tblOutputConditions"));
    m_db->clear(QStringLiteral("tblOutputStatement"));
    // Set last, so a setup that fails halfway leaves the flag up and the next test starts again.
    m_dirty = false;
}

// The comparison stands at the end because a failing QCOMPARE returns at once. Placed earlier, it
// would leave a changed database or the old box service behind for the next test.
void tst_ReportTextFile::cleanup()
{
    if (m_dirty)
        m_db.reset();
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    QCOMPARE(boxes, QStringList());
}

void tst_ReportTextFile::addStatement(
    int number, int response, int op, int delayed, int toggle, QList<int> mapping, const QVariant &notes)
{
    // The values go in by position: five here, five mapping bytes and the notes make the eleven
    // columns named below.
    QVariantList values { number, response, op, delayed, toggle };
    for (int b : mapping)
        values.append(b);
    values.append(notes);
    m_db->insert(QStringLiteral("tblOutputStatement"),
        { "OutputStatementNumber", "Response", "Operator", "Delayed", "Toggle", "OutputMappingByte1",
            "OutputMappingByte2", "OutputMappingByte3", "OutputMappingByte4", "OutputMappingByte5", "Notes" },
        values);
}

void tst_ReportTextFile::addCondition(
    int statement, int number, int type, QList<int> bytes, int inverted, const QVariant &notes)
{
    // Inverted goes in before the bytes, as in the column list below, although it comes after them
    // in the parameters. Four values, seven bytes and the notes fill twelve columns.
    QVariantList values { statement, number, type, inverted };
    for (int b : bytes)
        values.append(b);
    values.append(notes);
    m_db->insert(QStringLiteral("tblOutputConditions"),
        { "OutputStatementNumber", "ConditionNumber", "ConditionType", "Inverted", "ConditionByte2",
            "ConditionByte3", "ConditionByte4", "ConditionByte5", "ConditionByte6", "ConditionByte7",
            "ConditionByte8", "Notes" },
        values);
}

// Compares a complete file with a fixed text. The three statements cover 'Or' and 'And', instant
// and delayed, toggled or not, panel and X-10 outputs, and one statement that leaves no trace.
void tst_ReportTextFile::goldenFile()
{
    // Set before the first insert, so the database is dropped even when a later check fails.
    m_dirty = true;
    // The third mapping byte, 1, gives panel outputs here. The last byte is a set of bits: 3 has
    // bits 1 and 2 set, which prints as "1 2".
    addStatement(1, 34, 0, 0, 0, { 0, 0, 1, 2, 3 }, QVariant());
    addCondition(1, 1, 2, { 1, 12, 0, 255, 255, 255, 255 }, 0, QString());
    // The first two bytes form the output number, low byte first: 5 + 1 x 256 = 261. Inverted is
    // stored as -1 for true.
    addCondition(1, 2, 22, { 5, 1, 255, 255, 255, 255, 255 }, -1, QString::fromUtf8("caf\u00e9 door"));
    // This statement gets no block, and the next one is still headed 3: the printed number is the
    // stored one, not a running count.
    addStatement(2, 0, 0, 0, 0, { 0, 0, 0, 1, 0 }, QStringLiteral("never printed"));
    // With 2 as the third mapping byte the location is an X-10 device: the fourth byte is device 7
    // and the fifth partition 3.
    addStatement(3, 17, 1, -1, -1, { 0, 0, 2, 7, 3 }, QStringLiteral("Stairs"));
    // The second byte is a set of levels: 5 is binary 101, so levels 1 and 3 are printed. The 255
    // before it stands for any partition.
    addCondition(3, 1, 16, { 255, 5, 255, 255, 255, 255, 255 }, 0, QStringLiteral("levels"));
    // Null notes print like empty ones: the label stays and nothing follows it.
    addCondition(3, 2, 14, { 2, 255, 255, 25, 255, 255, 255 }, 0, QVariant());
    addCondition(3, 3, 127, { 255, 255, 255, 255, 255, 255, 255 }, 0, QStringLiteral("Not programmed"));

    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    const QString path = m_db->home.filePath(QStringLiteral("ReportTemp.txt"));
    // Both calls return an error text, so an empty string means success.
    QCOMPARE(ProgrammableOutputReport::emptyFile(path), QString());
    QCOMPARE(ProgrammableOutputReport::write(context, path), QString());

    // Lines end in CR LF, and the accented letter is one byte, E9, as in Windows-1252. The space
    // after that escape matters in the source: a hex digit there would be read as part of it.
    const QByteArray expected
        = "\t\t\t\t\t\t\t   Account # 00001234\r\n"
          "\r\n\r\n"
          "\t\t\t\t\t\t\tProgrammable Output 1\r\n"
          "\r\n\r\n"
          "\tResponse : Turn on\tOutput Instant\tOutput not Toggled\t  'Or' Conditions\r\n"
          "\tOutput location : Panel output(s)  1 2\r\n"
          "\tNotes : \r\n"
          "\r\n\r\n"
          "\t   Condition 1  Alarm: from zone 12 in partition 1\r\n"
          "\t     Not Inverted    Notes : \r\n"
          "\r\n\r\n"
          "\t   Condition 2  Output state:  Output 261's state\r\n"
          "\t     Inverted        Notes : caf\xe9 door\r\n"
          "\r\n\r\n"
          "\r\n\r\n\r\n"
          "\t\t\t\t\t\t\tProgrammable Output 3\r\n"
          "\r\n\r\n"
          "\tResponse : Strobe partition 1\tOutput Delayed\tOutput Toggled\t  'And' Conditions\r\n"
          "\tOutput location : X-10: Partition 3 Device 7\r\n"
          "\tNotes : Stairs\r\n"
          "\r\n\r\n"
          "\t   Condition 1  Arming level(s): 1  3   in any partitions\r\n"
          "\t     Not Inverted    Notes : levels\r\n"
          "\r\n\r\n"
          "\t   Condition 2  Key press: from any zone/bus device in partition 2\r\n"
          "\t     Not Inverted    Notes : \r\n"
          "\r\n\r\n"
          "\t   Condition 3  Not set\r\n"
          "\t     Not Inverted    Notes : Not programmed\r\n"
          "\r\n\r\n"
          "\r\n\r\n\r\n";
    QFile file(path);
    // Opened without the Text flag, so Qt does not turn CR LF into LF before the comparison.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray actual = file.readAll();
    // The first comparison shows a readable difference when it fails; the second holds the raw
    // bytes to the same content.
    QCOMPARE(QString::fromLatin1(actual), QString::fromLatin1(expected));
    QCOMPARE(actual, expected);
}

void tst_ReportTextFile::noStatementsGivesTheHeaderAlone()
{
    m_dirty = true;
    // The table is not empty: this one statement is of the kind that gets no block, so the account
    // header and its blank lines are the whole output.
    addStatement(1, 0, 0, 0, 0, { 0, 0, 0, 1, 0 }, QVariant());
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    QCOMPARE(ProgrammableOutputReport::content(context),
        QByteArray("\t\t\t\t\t\t\t   Account # 00001234\r\n\r\n\r\n"));
}

void tst_ReportTextFile::writeAppendsAfterEmptying()
{
    m_dirty = true;
    const QString path = m_db->home.filePath(QStringLiteral("ReportTemp.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Leaves old content in place, so the final comparison fails if emptying did nothing.
    old.write("left from an earlier account\r\n");
    old.close();
    QCOMPARE(ProgrammableOutputReport::emptyFile(path), QString());
    QCOMPARE(QFileInfo(path).size(), 0);
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    QCOMPARE(ProgrammableOutputReport::write(context, path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Besides proving that nothing old remains, this builds the content a second time from the
    // same context, which must give the same bytes as the write did.
    QCOMPARE(file.readAll(), ProgrammableOutputReport::content(context));
}

void tst_ReportTextFile::unwritableFileIsReportedWithItsPath()
{
    m_dirty = true;
    // A folder in the file's place cannot be opened for writing, whoever runs
    // the test (a read-only folder does not stop the superuser).
    const QString path = m_db->home.filePath(QStringLiteral("ReportTemp.txt"));
    QVERIFY(QDir(m_db->home.path()).mkdir(QStringLiteral("ReportTemp.txt")));
    const QString error = ProgrammableOutputReport::emptyFile(path);
    // The message shows the path in the platform's own notation, so the expected path is converted
    // before the search.
    QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    // Appending must report the failure by itself, since a caller may get here without having
    // emptied the file.
    QVERIFY(ProgrammableOutputReport::write(context, path).contains(QDir::toNativeSeparators(path)));
}

void tst_ReportTextFile::reportFileIsTheUsersAlone_data()
{
    QTest::addColumn<int>("existingMode"); // 0: no file yet
    QTest::addColumn<bool>("emptiedFirst"); // else only appended to
    QTest::addColumn<int>("expected");
    // A file the report creates is readable and writable by its owner alone.
    QTest::newRow("new, emptied") << 0 << true << 0600;
    // Here write() creates the file, so the restriction cannot rest on emptyFile() having run.
    QTest::newRow("new, appended") << 0 << false << 0600;
    // The mode of an existing file is kept: emptying it must neither narrow nor widen 0640.
    QTest::newRow("shared with a group") << 0640 << true << 0640;
}

void tst_ReportTextFile::reportFileIsTheUsersAlone()
{
    QFETCH(int, existingMode);
    QFETCH(bool, emptiedFirst);
    QFETCH(int, expected);
    m_dirty = true;
    const QString path = m_db->home.filePath(QStringLiteral("ReportTemp.txt"));
    if (existingMode) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // The mode is set explicitly because the one a new file gets depends on the umask of
        // whoever runs the test.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)) == 0);
    }
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    // With a umask of 0 the system masks nothing, so a result of 0600 has to come from the report
    // code. Under a umask such as 077 the check would pass by itself.
    const mode_t umaskBefore = ::umask(0);
    const QString emptied = emptiedFirst ? ProgrammableOutputReport::emptyFile(path) : QString();
    const QString written = ProgrammableOutputReport::write(context, path);
    ::umask(umaskBefore);
    // The results are compared after the umask is back: it belongs to the whole process, and a
    // failing QCOMPARE returns at once and would leave it at 0.
    QCOMPARE(emptied, QString());
    QCOMPARE(written, QString());
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permission, set-id
    // and sticky bits.
    QCOMPARE(int(info.st_mode & 07777), expected);
}

void tst_ReportTextFile::conditionSentences_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("bytes"); // ConditionByte2 to ConditionByte8
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("text");
    // The value 255 in a byte stands for "any" or "not given", depending on the condition type.
    const QList<int> any { 255, 255, 255, 255, 255, 255, 255 };
    QTest::newRow("true") << 0 << any << 6 << "Condition True";
    QTest::newRow("false") << 1 << any << 6 << "Condition False";
    QTest::newRow("zone 12") << 2 << QList<int> { 1, 12, 0, 255, 255, 255, 255 } << 6
                             << "Alarm: from zone 12 in partition 1";
    // The zone is stored low byte first: 0 + 1 x 256 = 256. A low byte of 0 alone therefore does
    // not mean "any zone".
    QTest::newRow("zone 256") << 3 << QList<int> { 1, 0, 1, 255, 255, 255, 255 } << 6
                              << "Fire alarm: from zone 256 in partition 1";
    QTest::newRow("zone 0") << 4 << QList<int> { 255, 0, 0, 255, 255, 255, 255 } << 6
                            << "Police alarm: from any zone in any partitions";
    // With 200 in the high byte the pair names no zone, and the sentence falls back to "any zone"
    // rather than printing a huge number.
    QTest::newRow("high B4") << 5 << QList<int> { 255, 3, 200, 255, 255, 255, 255 } << 6
                             << "Medical alarm: from any zone in any partitions";
    // The fourth value of the list is the zone type, where 0 means any type.
    QTest::newRow("any zone type") << 10 << QList<int> { 2, 255, 255, 0, 255, 255, 255 } << 6
                                   << "Zone Trip: from any zone type in partition 2";
    QTest::newRow("zone type 4") << 11 << QList<int> { 2, 255, 255, 4, 255, 255, 255 } << 6
                                 << "Zone Bypass: from zone type 4 in partition 2";
    // With both the zone and the zone type at 255, type 12 names both kinds of source, while type
    // 13 below mentions the zone or device alone.
    QTest::newRow("any of both") << 12 << any << 6
                                 << "Zone Trouble: from any zone type or zone/bus device in any partitions";
    QTest::newRow("no zone type") << 13 << any << 6
                                  << "Fire trouble: from any zone/bus device in any partitions";
    // Key 25 has no name, so the sentence leaves the key out; key 10 below prints as a star.
    QTest::newRow("key 25") << 14 << QList<int> { 255, 255, 255, 25, 255, 255, 255 } << 6
                            << "Key press: from any zone/bus device in any partitions";
    QTest::newRow("key star") << 14 << QList<int> { 1, 255, 255, 10, 255, 255, 255 } << 6
                              << "Key press: * from any zone/bus device in partition 1";
    QTest::newRow("cancel") << 8 << QList<int> { 3, 0, 0, 0, 0, 0, 0 } << 6 << "Alarm cancel partition 3";
    QTest::newRow("duress any") << 9 << any << 6 << "Duress code any partition";
    QTest::newRow("zone test") << 16 << QList<int> { 1, 0, 0, 0, 0, 0, 0 } << 6
                               << "Arming level(s): Zone test   in partition 1";
    // A level byte of 255 lists no levels, although all its bits are set. The two spaces where the
    // list would stand are part of the text.
    QTest::newRow("level 255") << 16 << any << 6 << "Arming level(s):  in any partitions";
    QTest::newRow("exit") << 17 << QList<int> { 1, 2, 0, 0, 0, 0, 0 } << 6
                          << "Exit Delay: true at start of twice-extended exit delay in partition 1";
    // No phase text exists for 4, so the sentence goes straight to the partition.
    QTest::newRow("entry 4") << 18 << QList<int> { 1, 4, 0, 0, 0, 0, 0 } << 6
                             << "Entry Delay: in partition 1";
    QTest::newRow("schedule") << 19 << QList<int> { 255, 7, 0, 0, 0, 0, 0 } << 6
                              << "Schedule 7 in any partition";
    QTest::newRow("output 261") << 22 << QList<int> { 5, 1, 0, 0, 0, 0, 0 } << 6
                                << "Output state:  Output 261's state";
    // As with zones, a high byte of 200 names nothing, and the sentence says that no output is
    // selected.
    QTest::newRow("no output") << 22 << QList<int> { 5, 200, 0, 0, 0, 0, 0 } << 6
                               << "Output state:  with no output selected ";
    QTest::newRow("pre-arm") << 25 << QList<int> { 2, 0, 0, 0, 0, 0, 0 } << 6
                             << "Auto pre-arm in partition 2";
    QTest::newRow("agent 1") << 27 << QList<int> { 255, 1, 0, 0, 0, 0, 0 } << 6
                             << "Agent release: when agent is released in any partition";
    // Basement floors are numbered by panel revision: at revision 2 they follow 20, so 25 is
    // Sub-5. At revision 6 the same 25 is an ordinary floor, and at revision 3 the value 95 gives
    // Sub-5, counted from 90.
    QTest::newRow("floor old") << 28 << QList<int> { 1, 25, 0, 0, 0, 0, 0 } << 2
                               << "Fire on floor Sub-5 in partition 1";
    QTest::newRow("floor new") << 28 << QList<int> { 1, 25, 0, 0, 0, 0, 0 } << 6
                               << "Fire on floor 25 in partition 1";
    QTest::newRow("floor 3") << 28 << QList<int> { 1, 95, 0, 0, 0, 0, 0 } << 3
                             << "Fire on floor Sub-5 in partition 1";
    QTest::newRow("floor none") << 28 << any << 6 << "Fire on floor Not Programmed in any partition";
    QTest::newRow("29") << 29 << any << 6 << "Unknown";
    QTest::newRow("not set") << 127 << any << 6 << "Not set";
}

void tst_ReportTextFile::conditionSentences()
{
    QFETCH(int, type);
    QFETCH(QList<int>, bytes);
    QFETCH(int, revision);
    QFETCH(QString, text);
    // The revision is written before the data source is opened. Each case sets its own, since the
    // cases share one database and would otherwise inherit the previous value.
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelRevision\" = ? WHERE \"AccountId\" = ?"),
        { revision, m_db->accountId });
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    int b[7];
    // The decoder takes a plain array in which b[0] is ConditionByte2; the list must have at least
    // seven entries.
    for (int i = 0; i < 7; ++i)
        b[i] = bytes.at(i);
    QCOMPARE(ProgrammableOutputReport::outputConditionText(context, type, b), text);
}

void tst_ReportTextFile::busDeviceConditionNamesTheModule()
{
    m_dirty = true;
    m_db->clear(QStringLiteral("tblAccessoryModules"));
    // The device ID is stored as six hex digits, while a condition holds it as three separate
    // bytes.
    m_db->insert(QStringLiteral("tblAccessoryModules"),
        { "FamilyType", "UnitNumber", "BusNumber", "DeviceID", "CapabilityByte1", "CapabilityByte2",
            "CapabilityByte3", "CapabilityByte4", "NumberInputs" },
        { 2, 1, 0, "010203", 4, 0, 0, 0, 8 });
    auto ds = m_db->openDataSource();
    ReportContext context(ds.get());
    // The last three values are the device ID, high byte first: 1 x 65536 + 2 x 256 + 3 = 66051,
    // which matches the stored "010203".
    const int known[7] = { 1, 255, 255, 255, 0x01, 0x02, 0x03 };
    // The expected name is worked out from the same capability bytes and input count as the
    // inserted row, so the test does not depend on the wording of the device name.
    QCOMPARE(ProgrammableOutputReport::outputConditionText(context, 3, known),
        QStringLiteral("Fire alarm: from bus device 66051: ") + BusDeviceData::getDeviceName(4, 0, 0, 0, 8)
            + QStringLiteral(" in partition 1"));
    // One more in the last byte gives 66052, which is not in the table. The sentence keeps the
    // number and says so instead of leaving the device out.
    const int unknown[7] = { 1, 255, 255, 255, 0x01, 0x02, 0x04 };
    QCOMPARE(ProgrammableOutputReport::outputConditionText(context, 3, unknown),
        QStringLiteral("Fire alarm: from bus device 66052: ID not found in Bus Device list in partition 1"));
}

// As the class is defined in this source file, its generated meta-object code must be included
// below it.
QTEST_MAIN(tst_ReportTextFile)
#include "tst_ReportTextFile.moc"
