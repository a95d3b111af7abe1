/*
 * Builds request bodies for several data groups and compares them with stored expectations, so a
 * change in how elements are joined or cut shows up as a failed row. Both tests follow one path:
 * create an account in a GroupBench database, adjust its values, attach a group to a context with
 * size limits, build into a BatchList and compare. bodies() compares a short summary of the list,
 * while setTime() compares the bodies themselves. Account values and limits have to be in place
 * before the build call, since the expected bytes were taken with them.
 */
#include "GroupBench.h"
#include "server/groups/PartitionGroup.h"
#include "server/groups/PhoneGroup.h"
#include "server/groups/SetTimeGroup.h"
#include "server/groups/SystemGroup.h"
#include "server/groups/SystemGroup16.h"
#include "tests/controls/datasource/AccountFixture.h"

#include <QCryptographicHash>
#include <QtTest>

// The request bodies the groups that join their own element runs send, to
// the byte, across the buffer sizes where their bodies are cut: how many
// bodies, how many bytes, and a digest of all of them in order with their
// boundaries.
namespace
{

QString fingerprint(const BatchList &batches)
{
    // Counts body bytes alone, without the separators hashed below, so the total stays the same
    // however the bodies are cut.
    qsizetype bytes = 0;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QByteArray &body : batches) {
        bytes += body.size();
        hash.addData(body);
        // The separator makes the digest depend on where the cuts fall. Without it, "ab" + "c" and
        // "a" + "bc" would hash alike.
        hash.addData(QByteArrayView("|"));
    }
    // Sixteen hex digits are the first 8 of the 20 SHA-1 bytes, enough to notice a change and
    // short enough for a table row.
    return QStringLiteral("%1 bodies %2 bytes #%3")
        .arg(batches.size())
        .arg(bytes)
        .arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

// A kind chooses both the group class and the direction; bodies() takes the two download kinds to
// BuildDownload and the others to BuildUploadRequests.
enum class Kind {
    SystemUpload,
    System16Upload,
    SystemDownload,
    System16Download,
    PartitionUpload,
    PhoneUpload
};
} // namespace

// Lets Kind travel as a test data column. It has to stay at global scope because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(Kind)

class tst_RequestBodies : public QObject
{
    Q_OBJECT

private slots:
    void bodies_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("requestLimit");
        QTest::addColumn<int>("replyLimit");
        QTest::addColumn<int>("partitions");
        QTest::addColumn<QString>("expected");
        // The expected text is converted to QString here because Qt Test requires the streamed
        // type to match the type given to addColumn.
        const auto row = [](const char *name, Kind kind, int request, int reply, int partitions,
                             const char *expected) {
            QTest::newRow(name) << kind << request << reply << partitions << QString::fromLatin1(expected);
        };
        row("system upload 8192", Kind::SystemUpload, 8192, 8192, 0, "1 bodies 351 bytes #a55194e3694effb5");
        row("system upload 256", Kind::SystemUpload, 256, 256, 0, "4 bodies 351 bytes #085dcf3f739bae1b");
        row("system upload 64", Kind::SystemUpload, 64, 64, 0, "17 bodies 351 bytes #9d4e6114da77d9e0");
        // Just the request limit is tight here. Nine full bodies of 40 bytes could hold 351 bytes,
        // yet 12 are expected, so bodies are not packed to the last byte.
        row("system upload request 40", Kind::SystemUpload, 40, 8192, 0,
            "12 bodies 351 bytes #52e43409b77b1a1c");
        // The whole request would fit one body, so these 31 bodies come from the reply limit
        // alone: a body is also cut by the size of the answer it asks for.
        row("system upload reply 40", Kind::SystemUpload, 8192, 40, 0,
            "31 bodies 351 bytes #ee364c2349014f79");
        row("system 1.6 upload 8192", Kind::System16Upload, 8192, 8192, 0,
            "1 bodies 375 bytes #9eb1eb195e3a4705");
        row("system 1.6 upload 100", Kind::System16Upload, 100, 100, 0,
            "11 bodies 375 bytes #00cf10a0e9bf4e01");
        row("system download 8192", Kind::SystemDownload, 8192, 8192, 0,
            "1 bodies 647 bytes #7a6b498def769c70");
        row("system download 256", Kind::SystemDownload, 256, 256, 0, "3 bodies 647 bytes #2afa14642e02bc08");
        row("system download 80", Kind::SystemDownload, 80, 80, 0, "14 bodies 647 bytes #1c1e43a267bfdbe7");
        row("system download 50", Kind::SystemDownload, 50, 50, 0, "40 bodies 647 bytes #7c24d7fa63e6bd7c");
        row("system 1.6 download 8192", Kind::System16Download, 8192, 8192, 0,
            "1 bodies 703 bytes #3cd7c264bb041a91");
        row("system 1.6 download 120", Kind::System16Download, 120, 120, 0,
            "8 bodies 703 bytes #f40d3438c66691da");
        // Partition totals grow with the count at 280 bytes each: 8 give 2240, 4 give 1120 and 2
        // give 560.
        row("partition upload 8192", Kind::PartitionUpload, 8192, 8192, 8,
            "1 bodies 2240 bytes #d835a4f9142418c2");
        row("partition upload 512", Kind::PartitionUpload, 512, 512, 8,
            "11 bodies 2240 bytes #1d8d163b5282b75f");
        row("partition upload 256", Kind::PartitionUpload, 256, 256, 4,
            "11 bodies 1120 bytes #dbec47c31bd21133");
        row("partition upload request 100", Kind::PartitionUpload, 100, 8192, 2,
            "7 bodies 560 bytes #0d86610c5e41d453");
        row("partition upload reply 150", Kind::PartitionUpload, 8192, 150, 2,
            "10 bodies 560 bytes #49ab83e6a72cd8d5");
        row("phone upload 8192", Kind::PhoneUpload, 8192, 8192, 0, "1 bodies 858 bytes #14740f52a349db43");
        row("phone upload 256", Kind::PhoneUpload, 256, 256, 0, "38 bodies 858 bytes #798d9c95d3030d9d");
        row("phone upload 64", Kind::PhoneUpload, 64, 64, 0, "146 bodies 858 bytes #7309ccf15f958a62");
        // With 858 bytes in 286 bodies, the average is down to 3 bytes a body.
        row("phone upload reply 40", Kind::PhoneUpload, 8192, 40, 0,
            "286 bodies 858 bytes #45e942b7d108b312");
    }

    void bodies()
    {
        QFETCH(Kind, kind);
        QFETCH(int, requestLimit);
        QFETCH(int, replyLimit);
        QFETCH(int, partitions);
        QFETCH(QString, expected);
        GroupBench bench;
        const qint32 account = AccountFixture::create(bench.db(), QStringLiteral("00001234"));
        // Written before the group is attached, so the digests are taken with this device id in
        // the account.
        bench.db().exec(
            QStringLiteral(R"(UPDATE "tblSystem" SET "BusTransmitDeviceId" = ? WHERE "AccountId" = ?)"),
            { QStringLiteral("2C7B9A"), account });
        // System and phone rows pass 0 here; their expected bodies are taken with no partitions
        // configured.
        bench.limits.setWord(PanelLimits::Partitions, quint16(partitions));
        std::unique_ptr<DataGroup> group;
        // A new Kind needs a case here. Otherwise group stays null and the Attach call below goes
        // through a null pointer.
        switch (kind) {
        case Kind::SystemUpload:
        case Kind::SystemDownload:
            group = std::make_unique<SystemGroup>();
            break;
        case Kind::System16Upload:
        case Kind::System16Download:
            group = std::make_unique<SystemGroup16>();
            break;
        case Kind::PartitionUpload:
            group = std::make_unique<PartitionGroup>();
            break;
        case Kind::PhoneUpload:
            group = std::make_unique<PhoneGroup>();
            break;
        }
        // Filled field by field so that the reply and request limits can differ, as the "request
        // 40" and "reply 40" rows need.
        DataGroupContext context;
        context.connection = bench.db();
        context.accountId = quint32(account);
        // The context points into the bench. The bench is declared before the group, so it is
        // destroyed after it and the pointers stay valid for the group's whole life.
        context.limits = &bench.limits;
        context.queuedSql = &bench.queue;
        context.replyLimit = replyLimit;
        context.requestLimit = requestLimit;
        context.portName = QStringLiteral("com1");
        group->Attach(context);
        BatchList batches;
        const bool download = kind == Kind::SystemDownload || kind == Kind::System16Download;
        QVERIFY(download ? group->BuildDownload(batches) : group->BuildUploadRequests(batches));
        QCOMPARE(fingerprint(batches), expected);
    }

    void setTime_data()
    {
        QTest::addColumn<int>("requestLimit");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArrayList>("expected");
        // The clock is set to 2024-03-10 14:05:09 and TimeOffset to 3, so the first run ends in 3,
        // 10, 24 (03 0A 18) and the second in 17, 5, 9 (11 05 09). The length 19 is given because
        // the text contains zero bytes, which would otherwise end it early.
        const QByteArray clock
            = QByteArray("\x11\x01\x00\x03\x03\x0A\x18\x11\x02\x00\x03\x11\x05\x09\x11\x03\x00\x01\x06", 19);
        QTest::newRow("first body") << 64 << QByteArray() << QByteArrayList { clock };
        QTest::newRow("joins the last body")
            << 64 << QByteArray(10, 'x') << QByteArrayList { QByteArray(10, 'x') + clock };
        // 45 + 19 = 64, exactly the limit, so the run still joins the body.
        QTest::newRow("fills the last body to the limit")
            << 64 << QByteArray(45, 'x') << QByteArrayList { QByteArray(45, 'x') + clock };
        // 46 + 19 = 65 exceeds the limit. The clock bytes then move as a whole into a new body,
        // and the earlier body stays as it was.
        QTest::newRow("one byte too many")
            << 64 << QByteArray(46, 'x') << QByteArrayList { QByteArray(46, 'x'), clock };
    }

    void setTime()
    {
        QFETCH(int, requestLimit);
        QFETCH(QByteArray, before);
        QFETCH(QByteArrayList, expected);
        GroupBench bench;
        const qint32 account = AccountFixture::create(bench.db(), QStringLiteral("00001234"));
        bench.db().exec(QStringLiteral(R"(UPDATE "tblSystem" SET "TimeOffset" = ? WHERE "AccountId" = ?)"),
            { 3, account });
        SetTimeGroup group;
        // A fixed clock keeps the expected bytes the same on each run.
        group.setClock([] { return QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)); });
        bench.attach(group, account, requestLimit);
        BatchList batches;
        // An empty value leaves the list empty instead of adding an empty body, so the group has
        // to start the first body itself.
        if (!before.isEmpty())
            batches << before;
        QVERIFY(group.BuildDownload(batches));
        QCOMPARE(batches, BatchList(expected));
    }
};

QTEST_GUILESS_MAIN(tst_RequestBodies)
#include "tst_RequestBodies.moc"
