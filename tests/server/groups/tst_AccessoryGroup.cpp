/*
 * Checks how bus modules, plug-in cards, the modules' settings and the bus texts are turned into
 * panel requests and back into table rows. The tests set the limits on a GroupBench, attach a
 * group and compare the bodies it builds byte for byte, or feed it made-up reply records and look
 * at the rows, the log and the queued statements. On upload the settings are read in a second
 * pass: the module replies tell the dependent group what to ask for, so the main group has to
 * parse first. On download the main group writes the settings itself, right behind their module.
 */
#include "GroupBench.h"
#include "server/groups/AccessoryDependentGroup.h"
#include "server/groups/AccessoryGroup.h"
#include "server/groups/BusModuleTextGroup.h"

#include <QtTest>

using namespace GroupTestAccount;

namespace
{
// A bus module row with no dependent settings but those the capability
// bytes announce.
void insertModule(
    DbConnection &db, qint32 account, int unit, const QString &deviceId, int cap2, int cap3, int receiver)
{
    // The settings columns are filled whatever the capability bytes are, so a module with cap2 and
    // cap3 zero shows that stored settings alone do not get sent. The flag ResetSmokePower is
    // stored as -1 and goes out as 1.
    const TableDef *def = TableCatalog::table(QStringLiteral("tblAccessoryModules"));
    const QStringList columns { "AccountId", "FamilyType", "UnitNumber", "BusNumber", "DeviceID", "Partition",
        "CapabilityByte1", "CapabilityByte2", "CapabilityByte3", "CapabilityByte4", "NumberInputs",
        "ResetSmokePower", "NumberRelayOutputs", "ReceiverNumber", "TouchPadBrightness" };
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, 2, ?, 3, ?, 1, ?, ?, ?, ?, 6, -1, 4, ?, 9)")
                .arg(q(def->name), TableCatalog::quotedList(columns)),
        { account, unit, deviceId, 0x11, cap2, cap3, 0x44, receiver });
}

void insertCard(DbConnection &db, qint32 account, int unit, int type)
{
    // Cards share the table with the bus modules and differ by FamilyType: 1 for a card, 2 for a
    // module. Card 2 and module 2 can therefore both exist.
    db.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, 1, ?, ?)")
                .arg(q(QStringLiteral("tblAccessoryModules")), q(QStringLiteral("AccountId")),
                    q(QStringLiteral("FamilyType")), q(QStringLiteral("UnitNumber")),
                    q(QStringLiteral("DockettType"))),
        { account, unit, type });
}

void setRevision(DbConnection &db, qint32 account, int revision)
{
    // The revision is taken from the customer row, not from the bench. An UPDATE does nothing
    // without a matching row, so the account must exist before this call.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(q(QStringLiteral("tblCustomer")), q(QStringLiteral("PanelRevision")),
                    q(QStringLiteral("AccountId"))),
        { revision, account });
}
} // namespace

class tst_AccessoryGroup : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once before the tests, and a skip or failure raised here keeps the
    // tests from running.
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    // Every card up to the panel's count is read, so that the next download
    // (which writes them all) does not clear cards 3 and up.
    void uploadReadsEveryCard_data()
    {
        QTest::addColumn<int>("cards");
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
        QTest::newRow("eight") << 8;
    }

    void uploadReadsEveryCard()
    {
        QFETCH(int, cards);
        GroupBench bench;
        bench.limits.setWord(PanelLimits::BusModules, 2);
        bench.limits.setWord(PanelLimits::PlugInCards, quint16(cards));
        AccessoryGroup group;
        bench.attach(group, 7);
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        // A read is four bytes: 0x2F, the sub category (0x0E for a module, 0x19 for a card) and
        // the number with its high byte first. With no cards the two module reads are all that is
        // left.
        QByteArray expected = b({ 0x2F, 0x0E, 0, 1, 0x2F, 0x0E, 0, 2 });
        for (int c = 1; c <= cards; ++c)
            expected += b({ 0x2F, 0x19, 0, c });
        QCOMPARE(GroupBench::joined(batches), expected);
    }

    void cardReadsThatNoLongerFitGoInABodyOfTheirOwn()
    {
        GroupBench bench;
        bench.limits.setWord(PanelLimits::BusModules, 2);
        bench.limits.setWord(PanelLimits::PlugInCards, 2);
        AccessoryGroup group;
        // The 28 bytes are two module records of 14: four address bytes, a length byte and nine
        // data bytes. The other 16 are kept for the frame, so the first card read has no room
        // left.
        bench.attach(group, 7, 16 + 28); // two module reads fill the reply limit
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        QCOMPARE(batches,
            (BatchList {
                b({ 0x2F, 0x0E, 0, 1, 0x2F, 0x0E, 0, 2 }), b({ 0x2F, 0x19, 0, 1, 0x2F, 0x19, 0, 2 }) }));
    }

    void moduleRepliesQueueTheirSettingsReads()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::BusModules, 4);
        bench.limits.setWord(PanelLimits::PlugInCards, 2);
        AccessoryGroup group;
        AccessoryDependentGroup dependent;
        // The link must be in place before the replies are parsed, since parsing is what hands the
        // settings reads to the dependent group.
        group.setDependentGroup(&dependent);
        bench.attach(group, account);
        bench.attach(dependent, account);
        BatchList batches;
        QVERIFY(group.BuildUploadRequests(batches));
        // An empty reply means nothing is installed, so module 1 and card 2 get no row. Module 3
        // carries bus number 5, device id 2C7B9A, partition 2 and four capability bytes. Module 4
        // is present, but its capability bytes are zero.
        const UploadRecord records[] = {
            GroupBench::record(0x2F, 14, b({ 1 }), QByteArray()),
            GroupBench::record(0x2F, 14, b({ 3 }), b({ 5, 0x2C, 0x7B, 0x9A, 2, 0x11, 0x98, 0x40, 0x33 })),
            GroupBench::record(0x2F, 14, b({ 4 }), b({ 6, 1, 2, 3, 1, 0, 0x00, 0x00, 0 })),
            GroupBench::record(0x2F, 25, b({ 1 }), b({ 7 })),
            GroupBench::record(0x2F, 25, b({ 2 }), QByteArray()),
        };
        QVERIFY(group.ParseReplies(records, 5));
        // The four reads all belong to module 3, whose second and third capability bytes are 0x98
        // and 0x40. Module 4 adds none.
        QCOMPARE(dependent.pendingReads(), 4);
        BatchList reads;
        QVERIFY(dependent.BuildUploadRequests(reads));
        // A settings read is five bytes, the module number being followed by the setting: 8, 11,
        // 12 or 17.
        QCOMPARE(GroupBench::joined(reads),
            b({ 0x2F, 0x0F, 0, 3, 8, 0x2F, 0x0F, 0, 3, 11, 0x2F, 0x0F, 0, 3, 12, 0x2F, 0x0F, 0, 3, 17 }));
        // Building the requests uses up the pending reads, so a second build would not ask for
        // them again.
        QCOMPARE(dependent.pendingReads(), 0);
        // Setting 8 answers with two bytes, the number of inputs and the smoke power reset; 11 is
        // the relay outputs, 12 the receiver number and 17 the brightness.
        const UploadRecord settings[] = {
            GroupBench::record(0x2F, 15, b({ 3, 8 }), b({ 12, 1 })),
            GroupBench::record(0x2F, 15, b({ 3, 11 }), b({ 4 })),
            GroupBench::record(0x2F, 15, b({ 3, 12 }), b({ 5 })),
            GroupBench::record(0x2F, 15, b({ 3, 17 }), b({ 9 })),
        };
        QVERIFY(dependent.ParseReplies(settings, 4));
        // Parsing leaves its changes queued, so they must be written before the rows are read
        // back.
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblAccessoryModules"), account);
        // The rows are card 1, module 3 and module 4, in that order, which the fixed positions
        // below rely on.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).value(QStringLiteral("FamilyType")).toInt(), 1);
        QCOMPARE(rows.at(0).value(QStringLiteral("DockettType")).toInt(), 7);
        const QVariantMap &module = rows.at(1);
        QCOMPARE(module.value(QStringLiteral("UnitNumber")).toInt(), 3);
        QCOMPARE(module.value(QStringLiteral("DeviceID")).toString(), QStringLiteral("2C7B9A"));
        QCOMPARE(module.value(QStringLiteral("BusNumber")).toInt(), 5);
        QCOMPARE(module.value(QStringLiteral("Partition")).toInt(), 2);
        QCOMPARE(module.value(QStringLiteral("CapabilityByte4")).toInt(), 0x33);
        QCOMPARE(module.value(QStringLiteral("NumberInputs")).toInt(), 12);
        QCOMPARE(module.value(QStringLiteral("ResetSmokePower")).toInt(), 1);
        QCOMPARE(module.value(QStringLiteral("NumberRelayOutputs")).toInt(), 4);
        QCOMPARE(module.value(QStringLiteral("ReceiverNumber")).toInt(), 5);
        QCOMPARE(module.value(QStringLiteral("TouchPadBrightness")).toInt(), 9);
        // Module 4 was not asked for settings, so its column stays null rather than zero.
        QVERIFY(rows.at(2).value(QStringLiteral("NumberInputs")).isNull());
    }

    void noModulesNoSettingsBody()
    {
        // A dependent group that was told of no modules succeeds without a body, so having nothing
        // to read does not count as a failure.
        GroupBench bench;
        AccessoryDependentGroup dependent;
        bench.attach(dependent, 7);
        BatchList reads;
        QVERIFY(dependent.BuildUploadRequests(reads));
        QVERIFY(reads.isEmpty());
        QVERIFY(bench.queue.isEmpty());
    }

    void badRepliesFailTheGroup_data()
    {
        // The column "dependent" picks the group that parses the record. A module needs nine
        // bytes, a card one and setting 8 two; the rows miss these by one byte, or use sub
        // category 16, which the main group does not know.
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("dependent");
        QTest::addColumn<QString>("logText");
        QTest::newRow("module of 8 bytes")
            << 14 << b({ 1 }) << QByteArray(8, '\1') << false
            << "Panel returned incorrect data length for Trannel Accessory Group.";
        QTest::newRow("card of 2 bytes")
            << 25 << b({ 1 }) << QByteArray(2, '\1') << false
            << "Panel returned incorrect data length for Dockett Accessory Group..";
        QTest::newRow("other group") << 16 << b({ 1 }) << QByteArray(4, '\1') << false
                                     << "Panel returned unrecoginized sub category for Accessory Group..";
        QTest::newRow("inputs of 1 byte") << 15 << b({ 1, 8 }) << QByteArray(1, '\1') << true
                                          << "Panel returned incorrect data length for Accessory Group.";
    }

    void badRepliesFailTheGroup()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, index);
        QFETCH(QByteArray, data);
        QFETCH(bool, dependent);
        QFETCH(QString, logText);
        GroupBench bench;
        AccessoryGroup group;
        AccessoryDependentGroup settings;
        group.setDependentGroup(&settings);
        bench.attach(group, 7);
        bench.attach(settings, 7);
        const UploadRecord r = GroupBench::record(0x2F, uint8_t(id), index, data);
        QVERIFY(dependent ? !settings.ParseReplies(&r, 1) : !group.ParseReplies(&r, 1));
        // The text must match letter for letter, punctuation included, and be the only row logged.
        // The empty queue shows that a failed reply leaves nothing to be written.
        QCOMPARE(bench.log.rows(), QStringList { logText });
        QVERIFY(bench.queue.isEmpty());
    }

    // An account of revision 1.4 or older sends the receiver number less
    // one; the upload stores what the panel says.
    void receiverNumberFollowsTheAccountsRevision_data()
    {
        // The stored number is 5 in all rows. Revision 4 sends 4, while 5 and 6 send it unchanged.
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("sent");
        QTest::newRow("1.4") << 4 << 4;
        QTest::newRow("1.5") << 5 << 5;
        QTest::newRow("1.6") << 6 << 5;
    }

    void receiverNumberFollowsTheAccountsRevision()
    {
        QFETCH(int, revision);
        QFETCH(int, sent);
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        setRevision(bench.db(), account, revision);
        // Module 2 is left out on purpose, and so are cards 1, 3 and 4, to show what the download
        // writes for a gap below the panel's count.
        insertModule(bench.db(), account, 1, QStringLiteral("2C7B9A"), 0x98, 0x40, 5);
        insertModule(bench.db(), account, 3, QStringLiteral("0A0B0C"), 0x00, 0x00, 5);
        insertCard(bench.db(), account, 2, 9);
        bench.limits.setWord(PanelLimits::BusModules, 3);
        bench.limits.setWord(PanelLimits::PlugInCards, 4);
        AccessoryGroup group;
        bench.attach(group, account);
        BatchList batches;
        QVERIFY(group.BuildDownload(batches));
        // After the address comes a length byte, then the data. Module 1 is followed by its
        // settings 8, 11, 12 and 17, module 3 by none. The missing module 2 is written with length
        // 0, but a missing card with length 1 and type 0.
        const QByteArray expected
            = b({ 0x2F, 0x0E, 0, 1, 9, 3, 0x2C, 0x7B, 0x9A, 1, 0x11, 0x98, 0x40, 0x44, 0x2F, 0x0F, 0, 1, 8, 2,
                6, 1, 0x2F, 0x0F, 0, 1, 11, 1, 4, 0x2F, 0x0F, 0, 1, 12, 1, sent, 0x2F, 0x0F, 0, 1, 17, 1, 9,
                0x2F, 0x0E, 0, 2, 0, 0x2F, 0x0E, 0, 3, 9, 3, 0x0A, 0x0B, 0x0C, 1, 0x11, 0, 0, 0x44, 0x2F,
                0x19, 0, 1, 1, 0, 0x2F, 0x19, 0, 2, 1, 9, 0x2F, 0x19, 0, 3, 1, 0, 0x2F, 0x19, 0, 4, 1, 0 });
        // Both sides are compared as spaced hex, so that a mismatch prints readable bytes.
        QCOMPARE(GroupBench::joined(batches).toHex(' '), expected.toHex(' '));
    }

    void busTextsTravelWithTheirDeviceIds()
    {
        GroupBench bench;
        const qint32 account = createEmpty(bench.db(), QStringLiteral("00000042"));
        bench.limits.setWord(PanelLimits::BusTextIds, 5);
        BusModuleTextGroup group;
        bench.attach(group, account);
        BatchList reads;
        QVERIFY(group.BuildUploadRequests(reads));
        QCOMPARE(GroupBench::joined(reads).size(), 5 * 4);
        // A reply holds three bytes of device id, then the text. Entry 1 has an id but no text,
        // entry 2 a text of 16 bytes, entry 4 is empty, and entry 3 gets no reply at all.
        const UploadRecord records[] = {
            GroupBench::record(0x31, 2, b({ 1 }), b({ 1, 2, 3 })),
            GroupBench::record(0x31, 2, b({ 2 }), b({ 0xAA, 0xBB, 0xCC, 0x41 }) + QByteArray(15, 'x')),
            GroupBench::record(0x31, 2, b({ 4 }), QByteArray()),
            GroupBench::record(0x31, 2, b({ 5 }), b({ 0x2C, 0x7B, 0x9A, 0x41, 0x42 })),
        };
        QVERIFY(group.ParseReplies(records, 4));
        bench.write();
        const auto rows = GroupTestAccount::rows(bench.db(), QStringLiteral("tblBusModuleText"), account);
        // Entries 1, 2 and 5 are stored. The text is kept as hex digits, so the bytes 0x41 0x42
        // become 4142.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(2).value(QStringLiteral("Index")).toInt(), 5);
        QCOMPARE(rows.at(2).value(QStringLiteral("DeviceId")).toString(), QStringLiteral("2C7B9A"));
        QCOMPARE(rows.at(2).value(QStringLiteral("Text")).toString(), QStringLiteral("4142"));
        // A text of 32 digits writes 19 bytes; an empty text, or none, writes
        // an empty entry even with its device id.
        BatchList writes;
        QVERIFY(group.BuildDownload(writes));
        QCOMPARE(GroupBench::joined(writes).toHex(' '),
            (b({ 0x31, 2, 0, 1, 0, 0x31, 2, 0, 2, 19, 0xAA, 0xBB, 0xCC, 0x41 }) + QByteArray(15, 'x')
                + b({ 0x31, 2, 0, 3, 0, 0x31, 2, 0, 4, 0, 0x31, 2, 0, 5, 5, 0x2C, 0x7B, 0x9A, 0x41, 0x42 }))
                .toHex(' '));
        // Two bytes cannot hold the device id, so the reply fails, whereas the empty reply and the
        // bare id above were accepted.
        const UploadRecord shortText = GroupBench::record(0x31, 2, b({ 1 }), b({ 1, 2 }));
        QVERIFY(!group.ParseReplies(&shortText, 1));
        QCOMPARE(bench.log.rows(),
            QStringList { QStringLiteral("Panel returned incorrect data length for Bus Group.") });
    }
};

QTEST_MAIN(tst_AccessoryGroup)
#include "tst_AccessoryGroup.moc"
