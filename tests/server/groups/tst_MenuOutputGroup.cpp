/*
 * Tests MenuOutputGroup, where each output is a pair of records: 0x2F/8 holds the type and 0x31/3
 * the text. The download test lines up table rows with the 40 outputs of each partition; the
 * upload test feeds replies in two slices and checks which rows and notes remain. The last test
 * checks that a text too short to be one fails the group. Stored texts are hex digits, two for
 * each byte sent.
 */
#include "GroupBench.h"
#include "server/groups/MenuOutputGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// An invalid text is bound as a null of string type, so callers may pass {} for an output without
// text.
void insertOutput(DbConnection &db, qint32 account, int partition, int output, int type, const QVariant &text,
    const QVariant &notes = QVariant(QMetaType::fromType<QString>()))
{
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(q(QStringLiteral("tblMenuOutputControl")),
                    TableCatalog::quotedList(
                        { "AccountId", "PartitionNumber", "OutputNumber", "Type", "OutputText", "Notes" })),
        { account, partition, output, type, text.isValid() ? text : QVariant(QMetaType::fromType<QString>()),
            notes });
}

QByteArray output(int p, int o, int type)
{
    return b({ 0x2F, 8, 0, p, o, 1, type });
}

// An output without a row still sends both of its records, each with length 0, 12 bytes in all.
QByteArray emptyOutput(int p, int o)
{
    return b({ 0x2F, 8, 0, p, o, 0, 0x31, 3, 0, p, o, 0 });
}
} // namespace

class tst_MenuOutputGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    // Rows pair with outputs in key order: a row no output has (output 41)
    // does not blank the outputs after it.
    void strayRowDoesNotHoldBackTheRowsAfterIt()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        // The digits 4142 become the two bytes 0x41 0x42, so the text record has length 2.
        insertOutput(bench.db(), account, 1, 1, 5, QStringLiteral("4142"));
        // With 40 outputs for each partition this row sorts between output (1, 40) and output (2,
        // 1). It has to be passed over there, or the match with (2, 1) would be lost.
        insertOutput(bench.db(), account, 1, 41, 9, QStringLiteral("44"));
        insertOutput(bench.db(), account, 2, 1, 6, QStringLiteral("43"));
        insertOutput(bench.db(), account, 2, 40, 7, QString(33, u'A'));
        bench.limits.setWord(PanelLimits::Partitions, 2);
        MenuOutputGroup group;
        bench.attach(group, account);
        BatchList batches;
        QVERIFY(group.BuildDownload(batches));
        QByteArray expected = output(1, 1, 5) + b({ 0x31, 3, 0, 1, 1, 2, 0x41, 0x42 });
        for (int o = 2; o <= 40; ++o)
            expected += emptyOutput(1, o);
        expected += output(2, 1, 6) + b({ 0x31, 3, 0, 2, 1, 1, 0x43 });
        for (int o = 2; o <= 39; ++o)
            expected += emptyOutput(2, o);
        // A text of 33 digits cannot be one: the output goes without it.
        expected += output(2, 40, 7) + b({ 0x31, 3, 0, 2, 40, 0 });
        QCOMPARE(GroupBench::joined(batches).toHex(' '), expected.toHex(' '));
    }

    void uploadKeepsTheNotesOfReportedOutputs()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        // The three old rows cover three outcomes: (1, 3) is reported empty and goes, (1, 41) is
        // not an output and goes, and (2, 1) is reported and hands its notes to the new row.
        insertOutput(bench.db(), account, 1, 3, 5, {}, QStringLiteral("gone with the output"));
        insertOutput(bench.db(), account, 1, 41, 9, {}, QStringLiteral("stray"));
        insertOutput(bench.db(), account, 2, 1, 6, {}, QStringLiteral("porch light, it's 'on'"));
        bench.limits.setWord(PanelLimits::Partitions, 2);
        MenuOutputGroup group;
        bench.attach(group, account, 100);
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        // 80 pairs of 10 bytes asking for 29 reply bytes each, 2 per body.
        QCOMPARE(batches.size(), 40);
        QCOMPARE(
            batches.first(), b({ 0x2F, 8, 0, 1, 1, 0x31, 3, 0, 1, 1, 0x2F, 8, 0, 1, 2, 0x31, 3, 0, 1, 2 }));
        // The one-byte text of output (1, 3) would fail the group if the output existed, as the
        // last test shows. Here the empty type record before it makes the group skip it.
        const UploadRecord first[] = {
            GroupBench::record(0x2F, 8, b({ 1, 3 }), QByteArray()),
            GroupBench::record(0x31, 3, b({ 1, 3 }), b({ 0x41 })), // no output: its text is not read
            GroupBench::record(0x2F, 8, b({ 2, 1 }), b({ 8 })),
        };
        QVERIFY(group.ParseReplies(first, 3));
        // The text of output (2, 1) arrives in the next slice.
        const UploadRecord second[] = { GroupBench::record(0x31, 3, b({ 2, 1 }), b({ 0x41, 0x42 })),
            GroupBench::record(0x2F, 8, b({ 2, 2 }), b({ 3 })),
            GroupBench::record(0x31, 3, b({ 2, 2 }), QByteArray()) };
        QVERIFY(group.ParseReplies(second, 3));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblMenuOutputControl"), account);
        // The rows are outputs (2, 1) and (2, 2). The first has its new type 8 in place of 6 and
        // its old notes; the second had no row before, so its notes are null, and its empty text
        // record is stored as null.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("Type")).toInt(), 8);
        QCOMPARE(rows.at(0).value(QStringLiteral("OutputText")).toString(), QStringLiteral("4142"));
        QCOMPARE(
            rows.at(0).value(QStringLiteral("Notes")).toString(), QStringLiteral("porch light, it's 'on'"));
        QVERIFY(rows.at(1).value(QStringLiteral("OutputText")).isNull());
        QVERIFY(rows.at(1).value(QStringLiteral("Notes")).isNull());
    }

    void textOfOneByteFailsTheGroup()
    {
        GroupBench bench;
        MenuOutputGroup group;
        bench.attach(group, 7);
        // The type record makes output (1, 1) exist, so the one-byte text after it is read and
        // refused.
        const UploadRecord records[] = { GroupBench::record(0x2F, 8, b({ 1, 1 }), b({ 1 })),
            GroupBench::record(0x31, 3, b({ 1, 1 }), b({ 0x41 })) };
        QVERIFY(!group.ParseReplies(records, 2));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Menu Group.") });
    }
};

QTEST_MAIN(tst_MenuOutputGroup)
#include "tst_MenuOutputGroup.moc"
