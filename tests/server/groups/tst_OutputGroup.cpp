/*
 * Tests OutputGroup, which spreads one 71-byte panel record over a statement row and its eight
 * condition rows, and builds the record again from them on download. Each test attaches a group to
 * a GroupBench, feeds it records and calls write() before it looks at the tables. A separate
 * OutputGroup handles the download, so what it sends comes from the database. The other tests
 * cover a record that is too short, a statement that lacks a condition, and notes carried over an
 * upload.
 */
#include "GroupBench.h"
#include "server/groups/OutputGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// A statement record: operator 1, the response byte, conditions whose
// headers are given (parameters 2..8 = k * 10 + byte), mapping 1..5.
QByteArray statement(int response, const QList<int> &headers)
{
    QByteArray v = b({ 1, response });
    for (int k = 0; k < 8; ++k) {
        v.append(char(headers.value(k, 0x01)));
        for (int p = 2; p <= 8; ++p)
            v.append(char(k * 10 + p));
    }
    return v + b({ 1, 2, 3, 4, 5 });
}

// The statement number goes low byte first: 300 is 0x012C and gives 2C 01. The length byte is left
// out, so the same bytes serve as an upload request and as the start of a download record.
QByteArray head(int n)
{
    return b({ 0x2F, 7, 0, n & 0xFF, n >> 8 });
}
} // namespace

class tst_OutputGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    // The bytes the panel gets back are the record's own conversions: the
    // response keeps its six bits with the delayed and toggle flags, and a
    // condition never programmed (255) comes back as type 127, not inverted.
    void statementTravelsAsItsBytesSay()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::OutputStatements, 300);
        OutputGroup group;
        bench.attach(group, account);
        BatchList reads;
        QVERIFY(group.BuildUploadRequests(reads));
        QCOMPARE(bench.queue.size(), 2); // both DELETEs
        QVERIFY(GroupBench::joined(reads).endsWith(head(300)));
        QVERIFY(GroupBench::joined(reads).contains(b({ 0x2F, 7, 0, 0x2C, 0x01 })));
        // Statement 1 is reported empty and gets no row. Statement 300 carries two bytes more than
        // the 71 needed, and they are ignored.
        const UploadRecord records[] = {
            GroupBench::record(0x2F, 7, b({ 1, 0 }), QByteArray()),
            GroupBench::record(
                0x2F, 7, b({ 0x2C, 1 }), statement(0xA2, { 0x85, 0xFF, 0x7F, 0x00 }) + b({ 9, 9 })),
        };
        QVERIFY(group.ParseReplies(records, 2));
        bench.write();
        const auto statements
            = GroupTestAccount::rows(bench.db(), QStringLiteral("tblOutputStatement"), account);
        QCOMPARE(statements.size(), 1);
        const QVariantMap &s = statements.first();
        QCOMPARE(s.value(QStringLiteral("OutputStatementNumber")).toInt(), 300);
        // 0xA2 is 1010 0010 in binary. The low six bits give 34, the top bit sets Delayed, and the
        // clear bit below it leaves Toggle at 0.
        QCOMPARE(s.value(QStringLiteral("Response")).toInt(), 34);
        QCOMPARE(s.value(QStringLiteral("Delayed")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("Toggle")).toInt(), 0);
        QCOMPARE(s.value(QStringLiteral("OutputMappingByte5")).toInt(), 5);
        const auto conditions
            = GroupTestAccount::rows(bench.db(), QStringLiteral("tblOutputConditions"), account);
        QCOMPARE(conditions.size(), 8);
        // Header 0x85 splits into type 5 and a set top bit, which means inverted. 0xFF would split
        // into 127 and inverted by the same rule, but is stored as not inverted.
        QCOMPARE(conditions.at(0).value(QStringLiteral("ConditionType")).toInt(), 5);
        QCOMPARE(conditions.at(0).value(QStringLiteral("Inverted")).toInt(), 1);
        QCOMPARE(conditions.at(1).value(QStringLiteral("ConditionType")).toInt(), 127);
        QCOMPARE(conditions.at(1).value(QStringLiteral("Inverted")).toInt(), 0);
        QCOMPARE(conditions.at(1).value(QStringLiteral("ConditionByte8")).toInt(), 18);

        bench.limits.setWord(PanelLimits::OutputStatements, 300);
        OutputGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(download.BuildDownload(writes));
        const QByteArray all = GroupBench::joined(writes);
        // The bytes before this point belong to statements 1 to 299, which have no rows; each is
        // sent with length 0, as the check of statement 1 below shows.
        const QByteArray sent = all.mid(all.indexOf(head(300)));
        // The unprogrammed header 255 goes back as 127.
        QCOMPARE(
            sent.toHex(' '), (head(300) + char(71) + statement(0xA2, { 0x85, 0x7F, 0x7F, 0x00 })).toHex(' '));
        QCOMPARE(all.left(6), head(1) + char(0));
    }

    void shortStatementFailsTheGroup()
    {
        GroupBench bench;
        OutputGroup group;
        bench.attach(group, 7);
        // 70 bytes is one short of a full statement, the nearest length that has to be refused.
        const UploadRecord r = GroupBench::record(0x2F, 7, b({ 1, 0 }), statement(1, {}).left(70));
        QVERIFY(!group.ParseReplies(&r, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Output Group.") });
    }

    void statementWithoutItsEightConditionsFailsTheDownload()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::OutputStatements, 3);
        OutputGroup upload;
        bench.attach(upload, account);
        BatchList reads;
        QVERIFY(upload.BuildUploadRequests(reads));
        // Statement 2 is not reported, so statements 1 and 3 are stored with eight conditions
        // each. Taking condition 8 from statement 3 leaves statement 1 complete, and the download
        // must still fail as a whole.
        const UploadRecord records[] = { GroupBench::record(0x2F, 7, b({ 1, 0 }), statement(1, {})),
            GroupBench::record(0x2F, 7, b({ 3, 0 }), statement(2, {})) };
        QVERIFY(upload.ParseReplies(records, 2));
        bench.write();
        bench.db().exec(
            QStringLiteral("DELETE FROM %1 WHERE %2 = 3 AND %3 = 8")
                .arg(q(QStringLiteral("tblOutputConditions")), q(QStringLiteral("OutputStatementNumber")),
                    q(QStringLiteral("ConditionNumber"))));
        OutputGroup download;
        bench.attach(download, account);
        BatchList writes;
        QVERIFY(!download.BuildDownload(writes));
        // This failure shows in the return value alone; unlike a short reply, it writes no log
        // row.
        QVERIFY(bench.log.rows().isEmpty());
    }

    void notesOfStatementsAndConditionsSurvive()
    {
        GroupBench bench;
        const qint32 account = AccountFixture::create(bench.db(), QStringLiteral("00004321"));
        // The note holds quotes, a comma and brackets, which would break a statement that had the
        // text pasted into it instead of bound.
        bench.db().exec(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = 2 AND %4 = 4")
                .arg(q(QStringLiteral("tblOutputConditions")), q(QStringLiteral("Notes")),
                    q(QStringLiteral("OutputStatementNumber")), q(QStringLiteral("ConditionNumber"))),
            { QStringLiteral("door 'B', (north)") });
        bench.limits.setWord(PanelLimits::OutputStatements, 2);
        OutputGroup group;
        bench.attach(group, account);
        BatchList reads;
        QVERIFY(group.BuildUploadRequests(reads));
        const UploadRecord records[] = { GroupBench::record(0x2F, 7, b({ 1, 0 }), QByteArray()),
            GroupBench::record(0x2F, 7, b({ 2, 0 }), statement(1, {})) };
        QVERIFY(group.ParseReplies(records, 2));
        bench.write();
        const auto statements
            = GroupTestAccount::rows(bench.db(), QStringLiteral("tblOutputStatement"), account);
        QCOMPARE(statements.size(), 1);
        QCOMPARE(statements.first().value(QStringLiteral("Notes")).toString(),
            QStringLiteral("Notes of row 2, it's \"quoted\""));
        const auto conditions
            = GroupTestAccount::rows(bench.db(), QStringLiteral("tblOutputConditions"), account);
        QCOMPARE(conditions.size(), 8);
        // Conditions count from 1 and come back in order, so index 3 is condition 4, the one given
        // a note above. Its row was written anew by the upload, which means the note was carried
        // across by statement and condition number.
        QCOMPARE(
            conditions.at(3).value(QStringLiteral("Notes")).toString(), QStringLiteral("door 'B', (north)"));
    }
};

QTEST_MAIN(tst_OutputGroup)
#include "tst_OutputGroup.moc"
