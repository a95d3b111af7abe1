/*
 * Carries one tblSystem row between the database and the panel. An upload builds read requests,
 * gives the batch builder the length of each reply, and turns the replies into queued updates of
 * the row. A download packs the row's items, the account number and the settings into write bodies
 * and then queues the two last-load updates. Both directions let the item table fill the batches
 * first and then resume the last body, so the item step has to come before the builder.
 */
#include "SystemGroup.h"

#include "BatchBuilder.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblSystem");
const uint8_t kBlock = 0x11;
// An upload requests each id listed here and ReplyLength accepts it; without a case in
// ParseReplies its reply would be passed over.
const uint8_t kGroupIds[] = { 17, 18, 19, 22, 23, 24 };
// Free request bytes a body keeps for the account number element (its head
// and up to 16 digits), and for the settings written after it (volumes,
// cadence, bus device and code length: at most 30 bytes).
constexpr int kAccountNumberRoom = 20;
constexpr int kSettingsRoom = 39;
} // namespace

SystemGroup::SystemGroup()
    : SystemGroup(ItemTable::systemItems())
{
}

// The table is kept by address, so it has to outlive the group.
SystemGroup::SystemGroup(const ItemTable &items)
    : DataGroup({ QStringLiteral("Uploading System Data From Panel"),
        QStringLiteral("Downloading System Data To Panel") })
    , m_items(&items)
{
}

// Sizes a reply for the batch builder: item 56 counts as 12 bytes, item 58 as 6 and group 17 as 8.
// The result 0 marks an element this group does not know.
int SystemGroup::ReplyLength(uint8_t first, uint16_t id) const
{
    if (first == kBlock)
        return (id == 56 || id == 57 || id >= 102) ? 12 : 6;
    if (first == 0x2F) {
        for (uint8_t g : kGroupIds)
            if (id == g)
                return 8;
    }
    return 0;
}

bool SystemGroup::BuildUploadRequests(BatchList &batches)
{
    int total = AppendItemReads(batches, *m_items, kBlock);
    if (batches.isEmpty())
        return false;
    // The group reads join the item reads' last body, filled to the limits.
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit(), BatchBuilder::kNoMargin);
    // The total from the item reads is handed on so that the builder continues their count instead
    // of starting at zero.
    builder.resume(total);
    for (uint8_t g : kGroupIds)
        builder.add(QByteArray().append(char(0x2F)).append(char(g)).append(char(0)), ReplyLength(0x2F, g));
    builder.finish();
    return true;
}

// Item values that follow one another are gathered into a single update, while each known group
// record gets its own. An item value that cannot be taken or a group record that is too short ends
// the parse with false; unknown ids are skipped.
bool SystemGroup::ParseReplies(const UploadRecord *records, int count)
{
    const QPair<QString, QVariant> account(QStringLiteral("AccountId"), qint64(accountId()));
    SqlStatements::Assignments items;
    const auto flushItems = [&] {
        if (!items.isEmpty())
            queue(SqlStatements::update(kTable, items, { account }));
        items.clear();
    };
    const auto set = [&](const SqlStatements::Assignments &values) {
        queue(SqlStatements::update(kTable, values, { account }));
    };
    for (int i = 0; i < count; ++i) {
        const UploadRecord &r = records[i];
        // Flushing before a group record keeps the updates in the order of the replies.
        if (r.first != kBlock)
            flushItems();
        if (r.first == kBlock) {
            if (!appendItemValue(*m_items, r, items))
                return false;
        } else if (r.first == 0x2F) {
            switch (r.id) {
            case 17:
                set({ { QStringLiteral("StatusVoiceVolume"), int(r.data[0]) } });
                break;
            case 18:
                set({ { QStringLiteral("PhoneVoiceVolume"), int(r.data[0]) } });
                break;
            case 19: {
                if (r.length < 3) {
                    Log(QStringLiteral("Buddy transmit Id data size is to small"));
                    return false;
                }
                // The three bytes are reversed for the text: data 01 02 03 goes to hexText as 03
                // 02 01. Group 23 below is passed on in the order received.
                const uint8_t id[3] = { r.data[2], r.data[1], r.data[0] };
                set({ { QStringLiteral("BuddyTransmitId"), hexText(id, 3) } });
                break;
            }
            case 22:
                if (r.length < 4) {
                    Log(QStringLiteral("Programmable Cadence data size is to small"));
                    return false;
                }
                set({ { QStringLiteral("ProgCadenceByte1"), int(r.data[0]) },
                    { QStringLiteral("ProgCadenceByte2"), int(r.data[1]) },
                    { QStringLiteral("ProgCadenceByte3"), int(r.data[2]) },
                    { QStringLiteral("ProgCadenceByte4"), int(r.data[3]) } });
                break;
            case 23:
                if (r.length < 3) {
                    Log(QStringLiteral("Bus Transmit Device Id data size is to small"));
                    return false;
                }
                set({ { QStringLiteral("BusTransmitDeviceId"), hexText(r.data.data(), 3) } });
                break;
            case 24:
                set({ { QStringLiteral("AccessCodeLength"), int(r.data[0]) } });
                break;
            default:
                break;
            }
        }
    }
    // The loop flushes only when another kind of record arrives, so a run of items at the end is
    // still waiting here.
    flushItems();
    return true;
}

// The number has to be stored as text: a null or a value of another type gives an empty text, on
// which BuildDownload gives up.
QString SystemGroup::ReadAccountNumber()
{
    auto customer = openAccountRows(QStringLiteral("tblCustomer"), EmptyRows::Refused);
    if (!customer)
        return QString();
    customer->moveFirst();
    const QVariant number = customer->value(QStringLiteral("DownloaderAccountNumber"));
    if (number.isNull() || number.typeId() != QMetaType::QString)
        return QString();
    return number.toString();
}

// Both codes are taken from the row the download was built from, not read again.
bool SystemGroup::QueueLastLoadUpdates(const RecordSet &system)
{
    const QPair<QString, QVariant> account(QStringLiteral("AccountId"), qint64(accountId()));
    queue(SqlStatements::update(kTable,
        { { QStringLiteral("DLCodeLastLoad"), system.value(QStringLiteral("DownLoaderAccessCode")) } },
        { account }));
    queue(SqlStatements::update(kTable,
        { { QStringLiteral("DealerCodeLastLoad"), system.value(QStringLiteral("DealerAccessCode")) } },
        { account }));
    return true;
}

bool SystemGroup::BuildDownload(BatchList &batches)
{
    auto system = openAccountRows(kTable, EmptyRows::Refused);
    if (!system)
        return false;
    system->moveFirst();
    // An empty batch list is a failure too, since the builder below needs a last body to resume.
    if (!AppendItemWrites(batches, *m_items, kBlock, *system) || batches.isEmpty())
        return false;
    // The account number and the settings join the item writes' last body,
    // each where the body has room for it.
    BatchBuilder builder(
        batches, BatchBuilder::Writes, replyLimit(), requestLimit(), BatchBuilder::kNoMargin);
    builder.resume();
    builder.makeRoom(kAccountNumberRoom);
    // Cut to 255 characters because the length goes out in a single byte.
    const QByteArray accountNumber = ReadAccountNumber().toLatin1().left(255);
    if (accountNumber.isEmpty())
        return false;
    // Account 1234 goes out as 11 6D 00 04 31 32 33 34: block, item 109, a zero, the length and
    // the characters.
    builder.append(QByteArray()
                       .append(char(kBlock))
                       .append(char(109))
                       .append(char(0))
                       .append(char(accountNumber.size()))
                       .append(accountNumber));
    builder.makeRoom(kSettingsRoom);
    QByteArray batch;

    // A null or unconvertible column clears the flag and yields a zero byte, so the batch can be
    // built to its end and judged once. The flag is never set back to true here.
    const auto byteOf = [&](const char *column, bool *ok) -> char {
        const QVariant v = system->value(QString::fromLatin1(column));
        bool converted = false;
        const int n = v.isNull() ? 0 : v.toInt(&converted);
        if (v.isNull() || !converted)
            *ok = false;
        return char(n & 0xFF);
    };
    bool ok = true;
    // Each head is 2F, the group id, a zero and the data length. The explicit size 4 is needed
    // because the zero inside the literal would otherwise end the string.
    batch.append("\x2F\x11\x00\x01", 4).append(byteOf("StatusVoiceVolume", &ok));
    batch.append("\x2F\x12\x00\x01", 4).append(byteOf("PhoneVoiceVolume", &ok));
    batch.append("\x2F\x16\x00\x04", 4)
        .append(byteOf("ProgCadenceByte1", &ok))
        .append(byteOf("ProgCadenceByte2", &ok))
        .append(byteOf("ProgCadenceByte3", &ok))
        .append(byteOf("ProgCadenceByte4", &ok));
    const QVariant device = system->value(QStringLiteral("BusTransmitDeviceId"));
    const QString deviceText = device.isNull() ? QString() : device.toString();
    // Three characters are enough to send an id, with missing digits filled by zeros: 123 is read
    // as the pairs 12, 03 and 00. A shorter or null text sends the group with a data length of 0.
    if (deviceText.size() >= 3) {
        batch.append("\x2F\x17\x00\x03", 4);
        for (int pair = 0; pair < 3; ++pair) {
            const QChar high = pair * 2 < deviceText.size() ? deviceText.at(pair * 2) : QLatin1Char('0');
            const QChar low = pair * 2 + 1 < deviceText.size() ? deviceText.at(pair * 2 + 1) : QChar();
            // A pair cut short by the end of the text is read from the digit present.
            batch.append(
                char(low.isNull() ? ParseHexNumber(QLatin1Char('0'), high) : ParseHexNumber(high, low)));
        }
    } else {
        batch.append("\x2F\x17\x00\x00", 4);
    }
    batch.append("\x2F\x18\x00\x01", 4).append(byteOf("AccessCodeLength", &ok));
    // Checked before the append, so settings with a bad value never enter a body.
    if (!ok)
        return false;
    builder.append(batch);
    builder.finish();
    // Queued last, so a build that failed above records no loaded codes.
    return QueueLastLoadUpdates(*system);
}
