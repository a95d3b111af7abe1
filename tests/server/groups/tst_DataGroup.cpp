/*
 * Feeds hand-written panel bytes to the data groups and checks the SQL they queue, with no
 * database behind them. A reply body passes through ReplySplitter into UploadRecords, a group
 * attached to a local queue parses those, and the tests compare statement text and bound values.
 * In the other direction they look at the request bodies, where the request and reply limits
 * decide when a new body starts. Attaching comes before building or parsing, because the context
 * carries the account, the queue and the limits.
 */
#include "server/groups/AccessCodeGroup.h"
#include "server/groups/BuddyGroup.h"
#include "server/groups/ClearHistoryGroup.h"
#include "server/groups/PartitionGroup.h"
#include "server/groups/PhoneGroup.h"
#include "server/groups/ReplySplitter.h"
#include "server/groups/SensorGroup16.h"
#include "server/groups/SetTimeGroup.h"
#include "server/groups/SystemGroup13.h"
#include "server/groups/SystemGroup16.h"

#include <QDateTime>
#include <QtTest>

namespace
{
// The system group with the base's item operations opened up.
class ItemReader : public SystemGroup
{
public:
    using DataGroup::AppendItemReads;
};

// A failed split is only logged, and the records collected up to then are still returned. Callers
// therefore have to check the record count or the parse result themselves.
QList<UploadRecord> recordsOf(const QByteArray &body)
{
    QList<UploadRecord> records;
    const auto result = ReplySplitter::split(body, [&](const UploadRecord &r) {
        records << r;
        return true;
    });
    if (!result.ok)
        qWarning() << result.errorString;
    return records;
}

// Parses a reply body with a group attached to a queue of its own.
struct Parsed {
    bool ok = false;
    QueuedSqlList statements;
};

// Attaches the group anew on each call, so one group can parse several bodies in a row, each with
// its own statement list. The default account 7 is the value the tests look for among the bound
// values.
Parsed parse(DataGroup &group, const QByteArray &body, quint32 accountId = 7)
{
    Parsed parsed;
    DataGroupContext context;
    context.accountId = accountId;
    // The group queues through this pointer, so its statements land directly in the result.
    context.queuedSql = &parsed.statements;
    group.Attach(context);
    const QList<UploadRecord> records = recordsOf(body);
    parsed.ok = group.ParseReplies(records.constData(), int(records.size()));
    return parsed;
}

// Low limits force a split into several bodies, while 8192 leaves room for a whole system upload
// in one. The account id stays at the context's default, as the tests using this helper do not
// check it.
DataGroupContext limited(BatchList *, QueuedSqlList *queue, int request, int reply)
{
    DataGroupContext context;
    context.queuedSql = queue;
    context.requestLimit = request;
    context.replyLimit = reply;
    return context;
}
} // namespace

class tst_DataGroup : public QObject
{
    Q_OBJECT

private slots:
    void itemTables()
    {
        // FindEntry looks up by item number, EntryAt by position. The numbers have gaps, so the
        // two differ: item 63 sits at position 40.
        const ItemTable &partition = ItemTable::partitionItems();
        QCOMPARE(partition.Count(), 88);
        // A lookup that finds nothing gives an empty entry, and that entry still has a kind, 10,
        // which callers can read.
        QVERIFY(partition.FindEntry(16).isEmpty());
        QCOMPARE(int(partition.FindEntry(16).kind()), 10);
        QCOMPARE(partition.FindEntry(63).column, QStringLiteral("KeyfobDirArmLevel3Assign"));
        QCOMPARE(partition.EntryAt(40).column, QStringLiteral("KeyfobDirArmLevel3Assign"));
        // With 88 entries the last position is 87, and one past it gives an empty entry instead of
        // failing.
        QVERIFY(partition.EntryAt(88).isEmpty());
        QCOMPARE(partition.EntryAt(87).column, QStringLiteral("AgentManReleaseDelayTime"));
        QCOMPARE(partition.FindEntry(116).width, 8);

        QCOMPARE(ItemTable::systemItems().Count(), 111);
        QCOMPARE(ItemTable::systemItems13().Count(), 112);
        QCOMPARE(ItemTable::systemItems16().Count(), 119);
        // Item 58 changes its kind between layouts: one byte in the base table, five digits in the
        // 1.6 table. The same reply bytes must therefore be read with the table of the matching
        // layout.
        QCOMPARE(ItemTable::systemItems().FindEntry(58).kind(), ItemKind::Byte);
        QCOMPARE(ItemTable::systemItems16().FindEntry(58).kind(), ItemKind::Digits);
        QCOMPARE(ItemTable::systemItems16().FindEntry(58).width, 5);
        // The layouts are not plain extensions of one another: item 35 is missing from the 1.3
        // table but present in the 1.6 one, and item 128 is missing from the base table.
        QVERIFY(ItemTable::systemItems13().FindEntry(35).isEmpty());
        QCOMPARE(ItemTable::systemItems16().FindEntry(35).column, QStringLiteral("KeypadRedirectTime"));
        QVERIFY(ItemTable::systemItems().FindEntry(128).isEmpty());
        QCOMPARE(ItemTable::systemItems13().FindEntry(128).column, QStringLiteral("EarliestFireAlarmFirst"));
        // The three system tables run from item 4 to item 129 in strictly rising order, which also
        // rules out duplicates. Items 1 to 3 are outside them; SetTimeGroup writes those.
        for (const ItemTable *t :
            { &ItemTable::systemItems(), &ItemTable::systemItems13(), &ItemTable::systemItems16() }) {
            QCOMPARE(t->EntryAt(0).number(), uint16_t(4));
            QCOMPARE(t->EntryAt(t->Count() - 1).number(), uint16_t(129));
            for (int i = 1; i < t->Count(); ++i)
                QVERIFY(t->EntryAt(i).number() > t->EntryAt(i - 1).number());
        }
        // The same item number means different columns in the phone and pager tables, so a number
        // is only meaningful together with its table.
        QCOMPARE(ItemTable::phoneItems().FindEntry(5).column, QStringLiteral("SpecialPanicReport"));
        QCOMPARE(ItemTable::pagerItems().FindEntry(5).column, QStringLiteral("CharacterFormat"));
        QCOMPARE(ItemTable::pagerItems().Count(), 16);
    }

    void itemReadBatching_data()
    {
        QTest::addColumn<int>("requestLimit");
        QTest::addColumn<int>("replyLimit");
        QTest::addColumn<int>("firstBatchItems");
        // A read takes 3 bytes and 8 are set aside: 8 + 3 * 14 is exactly 50, and a fifteenth read
        // would make 53.
        QTest::newRow("request limit 50") << 50 << 100000 << 14;
        // 6 bytes of reply per item: 8 + 6k may not pass 64.
        QTest::newRow("reply limit 64") << 100000 << 64 << 9;
    }

    void itemReadBatching()
    {
        QFETCH(int, requestLimit);
        QFETCH(int, replyLimit);
        QFETCH(int, firstBatchItems);
        ItemReader group;
        QueuedSqlList queue;
        group.Attach(limited(nullptr, &queue, requestLimit, replyLimit));
        BatchList batches;
        group.AppendItemReads(batches, ItemTable::systemItems(), 0x11);
        // Both limits apply to the same body and the tighter one ends it. With the reply limit of
        // 64, nine items give 8 + 54 = 62 and a tenth would give 68.
        QCOMPARE(batches.first().size(), firstBatchItems * 3);
        int items = 0;
        for (const QByteArray &b : batches)
            items += int(b.size()) / 3;
        // The sum over the bodies shows that no read is lost or repeated where one body ends and
        // the next begins.
        QCOMPARE(items, 111);

        // An empty table adds no reads, yet the list ends up holding one empty body, so a list
        // that is not empty does not prove there is something to send.
        BatchList empty;
        QCOMPARE(group.AppendItemReads(empty, ItemTable(QList<ItemEntry>()), 0x11), 0);
        QCOMPARE(empty, BatchList { QByteArray() });
    }

    void systemUploadEndsWithTheGroupReads_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("items");
        QTest::newRow("1.1") << 1 << 111;
        QTest::newRow("1.4") << 13 << 112;
        QTest::newRow("1.6") << 16 << 119;
    }

    void systemUploadEndsWithTheGroupReads()
    {
        QFETCH(int, layout);
        QFETCH(int, items);
        std::unique_ptr<SystemGroup> group;
        if (layout == 1)
            group = std::make_unique<SystemGroup>();
        else if (layout == 13)
            group = std::make_unique<SystemGroup13>();
        else
            group = std::make_unique<SystemGroup16>();
        QueuedSqlList queue;
        group->Attach(limited(nullptr, &queue, 8192, 8192));
        BatchList batches;
        QVERIFY(group->BuildUploadRequests(batches));
        // Even the largest layout, 119 * 3 + 18 = 375 bytes, is far below the limit of 8192.
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches.first().size(), items * 3 + 18);
        // Six group reads of three bytes follow the item reads. Groups 0x14 and 0x15 are left out
        // of the run; they are read per partition by other groups.
        QVERIFY(batches.first().endsWith(
            QByteArray("\x2F\x11\x00\x2F\x12\x00\x2F\x13\x00\x2F\x16\x00\x2F\x17\x00\x2F\x18\x00", 18)));
        QVERIFY(queue.isEmpty()); // the system row is only ever updated
    }

    void systemReplies()
    {
        // Consecutive items are gathered into one UPDATE. A group record gets a statement of its
        // own, so an item arriving after it starts a new UPDATE.
        SystemGroup16 group;
        QByteArray body;
        body += QByteArray("\x11\x04\x00\x01\x1E", 5); // STime, one byte: 00:30
        // Numbers arrive low byte first, so 34 12 is 0x1234.
        body += QByteArray("\x11\x13\x00\x02\x34\x12", 6); // MinRingletTime 0x1234
        body += QByteArray("\x11\x6B\x00\x00", 4); // DealerAccessCode, empty
        // The literal is split after the length byte because the digit 4 would otherwise be taken
        // as part of the hex escape.
        body += QByteArray("\x11\x3A\x00\x03"
                           "4'2",
            7); // PagerId with a quote
        body += QByteArray("\x2F\x13\x00\x03\x9A\x7B\x2C", 7); // BuddyTransmitId
        body += QByteArray("\x2F\x17\x00\x03\x9A\x7B\x2C", 7); // BusTransmitDeviceId
        body += QByteArray("\x2F\x14\x00\x01\x01\x05", 6); // group 20: not the system's
        body += QByteArray("\x11\x04\x00\x02\x19\x00", 6); // STime 25:00 cannot be stored
        const Parsed parsed = parse(group, body);
        QVERIFY(parsed.ok);
        // One statement for the first four items, one for each of the two device ids and one for
        // the late STime. The record of group 20 adds none and does not fail the parse.
        QCOMPARE(parsed.statements.size(), 4);
        const QueuedStatement &items = parsed.statements.at(0);
        QVERIFY(items.sql.startsWith(
            QLatin1String("UPDATE \"tblSystem\" SET \"STime\" = ?, \"MinRingletTime\" = ?")));
        QCOMPARE(items.values.at(0).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 30)));
        QCOMPARE(items.values.at(1).toInt(), 0x1234);
        // A reply of length zero is stored as null, which differs from an empty text or a zero.
        QVERIFY(items.values.at(2).isNull());
        // The quote arrives unescaped because the value is bound and never becomes part of the SQL
        // text.
        QCOMPARE(items.values.at(3).toString(), QStringLiteral("4'2"));
        QCOMPARE(items.values.last().toLongLong(), 7);
        // The two ids come from the same three bytes, 9A 7B 2C, but the buddy id is written in
        // reverse byte order and the bus device id in the order received.
        QCOMPARE(parsed.statements.at(1).values.at(0).toString(), QStringLiteral("2C7B9A"));
        QCOMPARE(parsed.statements.at(2).values.at(0).toString(), QStringLiteral("9A7B2C"));
        const QueuedStatement &late = parsed.statements.at(3);
        QVERIFY(late.values.at(0).isNull());
        // The null keeps the date and time type, so the bound parameter still matches its column.
        QCOMPARE(late.values.at(0).typeId(), QMetaType::QDateTime);
    }

    void timeItemOfThreeBytesFails()
    {
        // A wrong length fails the whole parse, unlike a time of valid length but impossible
        // value, such as 25:00, which is stored as null. The system and partition items follow the
        // same rule.
        SystemGroup group;
        QVERIFY(!parse(group, QByteArray("\x11\x04\x00\x03\x01\x02\x03", 7)).ok);
        PartitionGroup partition;
        QVERIFY(!parse(partition, QByteArray("\x01\x01\x00\x03\x01\x02\x03", 7)).ok);
        QVERIFY(parse(partition, QByteArray("\x01\x01\x00\x02\x07\x2D", 6)).ok);
    }

    void partitionReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // The bytes after the group id are the partition, 2, and the length, 0x50 = 80. Each text
        // byte becomes two hex characters, so the stored text is 160 characters long.
        const QByteArray text80 = QByteArray("\x31\x05\x00\x02\x50", 5) + QByteArray(80, '\xAB');
        QTest::newRow("static text of 80")
            << text80 << "StaticText" << QVariant(QString(QStringLiteral("AB")).repeated(80));
        // One byte over the limit gives null for the whole text, not a text cut to 80 bytes.
        QTest::newRow("static text of 81")
            << QByteArray("\x31\x05\x00\x02\x51", 5) + QByteArray(81, '\xAB') << "StaticText" << QVariant();
        QTest::newRow("partition text of 17")
            << QByteArray("\x31\x04\x00\x02\x11", 5) + QByteArray(17, '\x01') << "PartitionText"
            << QVariant();
        // The latch key time needs both hour and minute. A single byte gives null here, although a
        // system time item accepts one byte as minutes.
        QTest::newRow("latch key of one byte")
            << QByteArray("\x2F\x14\x00\x02\x01\x07", 6) << "LatchKeyTime" << QVariant();
        QTest::newRow("latch key 7:30") << QByteArray("\x2F\x14\x00\x02\x02\x07\x1E", 7) << "LatchKeyTime"
                                        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(7, 30)));
        QTest::newRow("chime") << QByteArray("\x2F\x1A\x00\x02\x01\x01", 6) << "Chime" << QVariant(1);
    }

    void partitionReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        PartitionGroup group;
        const Parsed parsed = parse(group, body);
        // Values that cannot be stored, such as the overlong texts, still count as a successful
        // parse and still queue their statement, so the old column value is overwritten with null.
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.statements.size(), 1);
        const QueuedStatement &s = parsed.statements.first();
        QVERIFY2(s.sql.contains(QStringLiteral("SET \"%1\" = ?").arg(column)), qPrintable(s.sql));
        // Nullness is compared on its own because a bound null may carry a type, which the plain
        // QVariant() of the data rows lacks.
        QCOMPARE(s.values.at(0).isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(s.values.at(0), value);
        QCOMPARE(s.values.at(2).toInt(), 2); // partition 2
    }

    void accessCodeReplies()
    {
        AccessCodeGroup group;
        QByteArray body;
        // The index takes two bytes here, low byte first, followed by the length 8: four leading
        // bytes and the four code digits. The literal is split so that the digits are not read as
        // part of the hex escape.
        body += QByteArray("\x2F\x02\x00\x05\x00\x08\x01\x00\x00\x02"
                           "9876",
            14);
        body += QByteArray("\x31\x06\x00\x05\x00\x02\x41\x42", 8);
        body += QByteArray("\x2F\x02\x00\x06\x00\x00", 6); // empty slot
        body += QByteArray("\x31\x06\x00\x06\x00\x02\x41\x42", 8); // its text is not stored
        Parsed parsed = parse(group, body);
        QVERIFY(parsed.ok);
        // Two records for slot 5 give two statements, while slot 6 gives none. The group remembers
        // which slots were empty, so the code record has to come before the text record of its
        // slot.
        QCOMPARE(parsed.statements.size(), 2);
        const QueuedStatement &insert = parsed.statements.at(0);
        QVERIFY(insert.sql.startsWith(QLatin1String("INSERT INTO \"tblAccess\"")));
        QCOMPARE(insert.values.mid(1, 6), (QVariantList { 5, 1, QStringLiteral("9876"), 2, 0, 0 }));
        QCOMPARE(parsed.statements.at(1).values.at(0).toString(), QStringLiteral("4142"));

        // Seven bytes leave only three digits for the code, and the group refuses the record
        // instead of storing a shortened code.
        AccessCodeGroup shortCode;
        QVERIFY(!parse(shortCode,
            QByteArray("\x2F\x02\x00\x01\x00\x07\x01\x00\x00\x02"
                       "987",
                13))
                     .ok);
    }

    void sensorReplies()
    {
        SensorGroup16 group;
        // Zone 3 with a length of 0x11 = 17 bytes, the size this layout expects.
        QByteArray zone("\x2F\x01\x00\x03\x00\x11", 6);
        zone += QByteArray("\x01\x02\x03\x9A\x7B\x2C\x04\xFF\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 17);
        const Parsed parsed = parse(group, zone + QByteArray("\x31\x01\x00\x03\x00\x00", 6));
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.statements.size(), 2);
        const QueuedStatement &insert = parsed.statements.at(0);
        QCOMPARE(insert.values.size(), 22);
        QCOMPARE(insert.values.at(1).toInt(), 3);
        // The three id bytes are stored in reverse order, as for the buddy id.
        QCOMPARE(insert.values.at(5).toString(), QStringLiteral("2C7B9A"));
        // The byte 0xFF sets each flag, and its six low bits fill six values in a row.
        for (int flag = 7; flag <= 12; ++flag)
            QCOMPARE(insert.values.at(flag).toInt(), 1); // bits 6 and 7 are ignored
        QCOMPARE(insert.values.at(20).toInt(), 0x0F);
        QCOMPARE(insert.values.at(21).toInt(), 0x10);
        // An empty zone text still queues a statement, which sets the text to null.
        QVERIFY(parsed.statements.at(1).values.at(0).isNull());

        // The base layout expects a different record length, and 14 bytes fail it.
        SensorGroup base;
        QVERIFY(!parse(base, QByteArray("\x2F\x01\x00\x01\x00\x0E", 6) + QByteArray(14, '\x01')).ok);
    }

    void buddyReplies()
    {
        BuddyGroup group;
        // Two records back to back: buddy 2 with four bytes, then buddy 3 with length zero. The
        // empty one queues nothing, so only one row results.
        const Parsed parsed
            = parse(group, QByteArray("\x2F\x10\x00\x02\x04\x01\x9A\x7B\x2C\x2F\x10\x00\x03\x00", 14));
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.statements.size(), 1);
        QCOMPARE(parsed.statements.at(0).values, (QVariantList { 7, 2, 1, QStringLiteral("2C7B9A") }));
    }

    void setTimeItems_data()
    {
        QTest::addColumn<QDateTime>("panelTime");
        QTest::addColumn<QByteArray>("items");
        // The three items are month, day and two-digit year, then hour, minute and second, then
        // the weekday. The weekday counts from Monday as 0, one less than Qt's number, so Sunday
        // is 6.
        QTest::newRow("Sunday")
            << QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9))
            << QByteArray("\x11\x01\x00\x03\x03\x0A\x18\x11\x02\x00\x03\x0E\x05\x09\x11\x03\x00\x01\x06", 19);
        // The year is sent modulo 100, so 2000 goes out as 0.
        QTest::newRow("year 2000, Saturday")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
            << QByteArray("\x11\x01\x00\x03\x01\x01\x00\x11\x02\x00\x03\x00\x00\x00\x11\x03\x00\x01\x05", 19);
    }

    void setTimeItems()
    {
        QFETCH(QDateTime, panelTime);
        QFETCH(QByteArray, items);
        QCOMPARE(SetTimeGroup::clockItems(panelTime), items);
    }

    void clearHistoryJoinsTheLastBody()
    {
        ClearHistoryGroup group;
        QueuedSqlList queue;
        group.Attach(limited(nullptr, &queue, 10, 10));
        // Seven bytes plus the three of the command are exactly the limit of 10, so the command
        // joins the last body.
        BatchList batches { QByteArray(7, 'x') };
        QVERIFY(group.BuildCommands(batches));
        QCOMPARE(batches, (BatchList { QByteArray(7, 'x') + QByteArray("\x32\x01\x00", 3) }));
        // Eight bytes plus three would be 11, so the command opens a second body and the first
        // stays as it was.
        batches = { QByteArray(8, 'x') };
        QVERIFY(group.BuildCommands(batches));
        QCOMPARE(batches, (BatchList { QByteArray(8, 'x'), QByteArray("\x32\x01\x00", 3) }));
        // Clearing is a command only, and asking this group for an upload is refused.
        QVERIFY(!group.BuildUploadRequests(batches));
        QCOMPARE(group.GetCommandTitle(), QStringLiteral("Clearing History Buffer"));
    }

    void hexHelpers()
    {
        QCOMPARE(DataGroup::ParseHexNumber(u'4', u'1'), uint8_t(0x41));
        QCOMPARE(DataGroup::ParseHexNumber(u'f', u'F'), uint8_t(0xFF));
        // Only the low four bits count: 0x1C gives C.
        QCOMPARE(DataGroup::HexDigit(0x1C), QChar(u'C'));
        // A last digit without a partner is dropped, so seven digits give three bytes.
        QCOMPARE(DataGroup::hexBytes(QStringLiteral("0102030"), 32), QByteArray("\x01\x02\x03", 3));
        // The limit counts hex digits, not bytes: 32 of the 40 digits are used and give 16 bytes.
        QCOMPARE(DataGroup::hexBytes(QString(40, u'A'), 32).size(), 16);
    }

    // The number of index bytes between the id and the length depends on the first byte and the id
    // together. A wrong count would make the splitter read an index byte as the length and lose
    // its place in the rest of the body.
    void splitterIndexBytes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("indexBytes");
        QTest::newRow("system value 17") << QByteArray("\x2F\x11\x00\x01\x05", 5) << 0;
        QTest::newRow("partition text") << QByteArray("\x31\x04\x00\x02\x00", 5) << 1;
        QTest::newRow("zone text") << QByteArray("\x31\x01\x00\x02\x00\x00", 6) << 2;
        QTest::newRow("holiday") << QByteArray("\x2F\x0C\x00\x01\x02\x03\x00", 7) << 3;
        QTest::newRow("action") << QByteArray("\x2F\x06\x00\x01\x02\x03\x04\x00", 8) << 4;
        QTest::newRow("item") << QByteArray("\x05\x2C\x01\x01\x09", 5) << 0;
    }

    void splitterIndexBytes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, indexBytes);
        const QList<UploadRecord> records = recordsOf(body);
        QCOMPARE(records.size(), 1);
        QCOMPARE(ReplySplitter::indexBytes(records.at(0).first, records.at(0).id), indexBytes);
        // An item number above 255 reaches the group as its low byte.
        if (records.at(0).first == 0x05)
            QCOMPARE(records.at(0).id, uint8_t(0x2C));
    }
};

QTEST_MAIN(tst_DataGroup)
#include "tst_DataGroup.moc"
