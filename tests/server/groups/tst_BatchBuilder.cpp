/*
 * Checks how pieces of requests are packed into bodies under two limits, one for the request
 * itself and one for the reply it asks for. add() closes the open body when a piece would overrun
 * a limit, makeRoom() closes it ahead of time, and append() adds without looking at the limits.
 * resume() takes the last body of the list back to be filled further, and finish() must come last
 * to hand over the body still open.
 */
#include "server/groups/BatchBuilder.h"

#include <QtTest>

using Bodies = QList<QByteArray>;

class tst_BatchBuilder : public QObject
{
    Q_OBJECT

private slots:
    void addCutsAtTheLimitLessTheMargin_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("replyLength");
        QTest::addColumn<Bodies>("expected");
        // Three 4-byte pieces; with 16 bytes of frame kept a 28-byte limit takes three.
        QTest::newRow("frame margin, all fit")
            << BatchBuilder::kFrameMargin << 28 << 0 << Bodies { "aaaabbbbcccc" };
        QTest::newRow("frame margin, one byte short")
            << BatchBuilder::kFrameMargin << 27 << 0 << Bodies { "aaaabbbb", "cccc" };
        QTest::newRow("no margin, filled to the limit")
            << BatchBuilder::kNoMargin << 12 << 0 << Bodies { "aaaabbbbcccc" };
        // The request would fit exactly, but three replies of 5 bytes make 15, over the reply
        // limit of 12.
        QTest::newRow("no margin, reply limit cuts")
            << BatchBuilder::kNoMargin << 12 << 5 << Bodies { "aaaabbbb", "cccc" };
        // A piece larger than the limit is still sent, and no empty body is put before it.
        QTest::newRow("a piece over the limit alone travels alone")
            << BatchBuilder::kNoMargin << 3 << 0 << Bodies { "aaaa", "bbbb", "cccc" };
    }

    void addCutsAtTheLimitLessTheMargin()
    {
        QFETCH(int, margin);
        QFETCH(int, limit);
        QFETCH(int, replyLength);
        QFETCH(Bodies, expected);
        Bodies bodies;
        // Rows without a reply length get a reply limit of 1000, so that the request limit alone
        // decides.
        BatchBuilder builder(bodies, BatchBuilder::Reads, replyLength ? 12 : 1000, limit, margin);
        for (const char *piece : { "aaaa", "bbbb", "cccc" })
            builder.add(piece, replyLength);
        builder.finish();
        QCOMPARE(bodies, expected);
    }

    void resumeGoesOnFillingTheLastBody()
    {
        Bodies bodies { "first", "last" };
        BatchBuilder builder(bodies, BatchBuilder::Reads, 10, 100, BatchBuilder::kNoMargin);
        // The 6 are the reply bytes the resumed body already asks for; the builder cannot tell
        // them from the text.
        builder.resume(6);
        QVERIFY(!builder.isEmpty());
        builder.add("+a", 4); // 6 + 4 reply bytes: still within 10
        builder.add("+b", 1); // one more overruns the reply limit
        builder.finish();
        QCOMPARE(bodies, (Bodies { "first", "last+a", "+b" }));

        Bodies none;
        BatchBuilder fresh(none, BatchBuilder::Writes, 10, 100);
        // With no body to resume, the builder simply starts an empty one.
        fresh.resume();
        QVERIFY(fresh.isEmpty());
        fresh.add("xy");
        fresh.finish();
        QCOMPARE(none, Bodies { "xy" });
    }

    void makeRoomClosesOnlyWithoutRoom_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("requestRoom");
        QTest::addColumn<int>("replyRoom");
        QTest::addColumn<Bodies>("expected");
        // An open body of 6 bytes asking 6 reply bytes; limits 10 and 20.
        QTest::newRow("room enough") << int(BatchBuilder::Reads) << 4 << 14 << Bodies { "abcdefXY" };
        QTest::newRow("request room short")
            << int(BatchBuilder::Reads) << 5 << 0 << Bodies { "abcdef", "XY" };
        QTest::newRow("reply room short") << int(BatchBuilder::Reads) << 0 << 15 << Bodies { "abcdef", "XY" };
        QTest::newRow("writes ask no reply room")
            << int(BatchBuilder::Writes) << 0 << 15 << Bodies { "abcdefXY" };
    }

    void makeRoomClosesOnlyWithoutRoom()
    {
        QFETCH(int, rule);
        QFETCH(int, requestRoom);
        QFETCH(int, replyRoom);
        QFETCH(Bodies, expected);
        Bodies bodies { "abcdef" };
        // The frame margin of 16 exceeds the request limit of 10, yet the first row keeps one
        // body, so makeRoom() measures against the full limit.
        BatchBuilder builder(bodies, BatchBuilder::Rule(rule), 20, 10, BatchBuilder::kFrameMargin);
        builder.resume(6);
        builder.makeRoom(requestRoom, replyRoom);
        // Appended as it is, whatever the limits.
        builder.append("XY", 100);
        builder.finish();
        QCOMPARE(bodies, expected);
    }
};

QTEST_GUILESS_MAIN(tst_BatchBuilder)
#include "tst_BatchBuilder.moc"
