/*
 * Transfers bus modules and plug-in cards, which share one table and are told apart by FamilyType.
 * An upload queues the deletion of the account's rows, asks for every unit the panel can have and
 * inserts a row for each one that answers with data; the capability bytes of a module then decide
 * which further reads go to the linked AccessoryDependentGroup. A download walks the same unit
 * numbers and writes each of them, with or without a row, and sends a module's dependent settings
 * along with it.
 */
#include "AccessoryGroup.h"

#include "AccessoryDependentGroup.h"
#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblAccessoryModules");
const QString kUnit = QStringLiteral("UnitNumber");
const QString kCapability = QStringLiteral("CapabilityByte%1");
constexpr uint8_t kModule = 0x0E;
constexpr uint8_t kSetting = 0x0F;
constexpr uint8_t kCard = 0x19;

// The four bytes that open each element: module 5 gives 2F 0E 00 05.
QByteArray head(uint8_t id, int unit)
{
    return QByteArray().append(char(0x2F)).append(char(id)).append(char(0)).append(char(unit));
}
} // namespace

AccessoryGroup::AccessoryGroup()
    : DataGroup({ QStringLiteral("Uploading Accessory Module Data From Panel"),
        QStringLiteral("Downloading Accessory Module Data To Panel") })
{
}

int AccessoryGroup::ReplyLength(uint8_t, uint16_t id) const
{
    if (id == kModule)
        return 14;
    if (id == kCard)
        return 6;
    return 0;
}

bool AccessoryGroup::BuildUploadRequests(BatchList &batches)
{
    // Queued before ParseReplies() queues its inserts, so the new rows go into a table already
    // cleared of both families.
    queue(SqlStatements::deleteAccountRows(kTable, accountId()));
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int modules = limit(PanelLimits::BusModules);
    for (int n = 1; n <= modules; ++n)
        builder.add(head(kModule, n), ReplyLength(0x2F, kModule));
    // Every card the panel has: a download writes them all, so an upload
    // that read fewer would clear the others at the next download.
    const int cards = limit(PanelLimits::PlugInCards);
    for (int c = 1; c <= cards; ++c)
        builder.add(head(kCard, c), ReplyLength(0x2F, kCard));
    builder.finish();
    return true;
}

bool AccessoryGroup::ParseReplies(const UploadRecord *records, int count)
{
    // Without the linked group the dependent settings could not be read, so the upload fails
    // before a row is queued.
    if (!m_dependent)
        return false;
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        const int unit = r.index[0];
        if (r.id == kModule) {
            // An empty answer means that there is no such module; it gets no row.
            if (r.length == 0)
                continue;
            // One byte of bus number, three of device id, one of partition and four of
            // capabilities make nine.
            if (r.length < 9) {
                Log(QStringLiteral("Panel returned incorrect data length for Trannel Accessory Group."));
                return false;
            }
            SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
                { QStringLiteral("FamilyType"), 2 }, { kUnit, unit },
                { QStringLiteral("BusNumber"), int(r.data[0]) },
                { QStringLiteral("DeviceID"), hexText(r.data.data() + 1, 3) },
                { QStringLiteral("Partition"), int(r.data[4]) } };
            // CapabilityByte1 to CapabilityByte4 are bytes 5 to 8 of the record.
            for (int i = 1; i <= 4; ++i)
                row.append({ kCapability.arg(i), int(r.data[size_t(4 + i)]) });
            queue(SqlStatements::insert(kTable, row));
            // Bytes 6 and 7 are capability bytes 2 and 3, the two that settingKinds() tests.
            m_dependent->QueueModuleReads(r.data[6], r.data[7], unit);
        } else if (r.id == kCard) {
            if (r.length == 0)
                continue;
            if (r.length != 1) {
                Log(QStringLiteral("Panel returned incorrect data length for Dockett Accessory Group.."));
                return false;
            }
            queue(SqlStatements::insert(kTable,
                { { QStringLiteral("AccountId"), qint64(accountId()) }, { QStringLiteral("FamilyType"), 1 },
                    { kUnit, unit }, { QStringLiteral("DockettType"), int(r.data[0]) } }));
        } else {
            Log(QStringLiteral("Panel returned unrecoginized sub category for Accessory Group.."));
            return false;
        }
    }
    return true;
}

bool AccessoryGroup::BuildDownload(BatchList &batches)
{
    // Opened for the panel revision alone; without the customer row the receiver number could not
    // be encoded, so the download stops.
    auto customer = openAccountRows(QStringLiteral("tblCustomer"), EmptyRows::Refused);
    if (!customer)
        return false;
    // Panels of revision 1.4 and older take the receiver number less one.
    const int revision = RowValues::number(*customer, QStringLiteral("PanelRevision"));
    // Sorted by unit within each family, the order in which the loops below ask for the units. An
    // account without modules or cards is allowed: every unit is then written as empty.
    auto rows = openAccountRows(
        kTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), QStringLiteral("FamilyType"), kUnit });
    if (!rows)
        return false;
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const auto family = [](int type) {
        return [type](const RecordSet::Row &row) {
            return row.value(QStringLiteral("FamilyType")).toInt() == type;
        };
    };

    rows->setFilter(family(2));
    {
        // The walk is made after the filter is set and ends with this block, before the filter
        // changes to the cards.
        KeyWalk walk(*rows, { kUnit });
        const int modules = limit(PanelLimits::BusModules);
        for (int n = 1; n <= modules; ++n) {
            QByteArray piece = head(kModule, n);
            // A module without a row is still written, with a data length of 0: unit 5 gives 2F 0E
            // 00 05 00.
            if (!walk.seek({ n })) {
                builder.add(piece.append(char(0)));
                continue;
            }
            QByteArray id = hexBytes(RowValues::text(*rows, QStringLiteral("DeviceID")), 6);
            // The id must fill three bytes or the partition and capability bytes would shift:
            // "A1B2" becomes A1 B2 00. hexBytes() returns at most three bytes here, so the count
            // is never negative.
            id.append(QByteArray(3 - id.size(), '\0'));
            // The length byte covers the same nine bytes, in the same order, that ParseReplies()
            // reads.
            piece.append(char(9))
                .append(char(RowValues::byte(*rows, QStringLiteral("BusNumber"))))
                .append(id)
                .append(char(RowValues::byte(*rows, QStringLiteral("Partition"))));
            for (int i = 1; i <= 4; ++i)
                piece.append(char(RowValues::byte(*rows, kCapability.arg(i))));
            // The upload uses the same function, so both directions agree on which settings a
            // module has.
            const auto kinds = AccessoryDependentGroup::settingKinds(
                RowValues::byte(*rows, kCapability.arg(2)), RowValues::byte(*rows, kCapability.arg(3)));
            for (int kind : kinds) {
                // The settings join the module's own piece, so that they travel in one body. With
                // all four kinds it has 14 + 8 + 7 + 7 + 7 = 43 bytes.
                piece.append(head(kSetting, n)).append(char(kind));
                switch (kind) {
                case 8:
                    piece.append(char(2))
                        .append(char(RowValues::byte(*rows, QStringLiteral("NumberInputs"))))
                        .append(char(RowValues::flag(*rows, QStringLiteral("ResetSmokePower")) ? 1 : 0));
                    break;
                case 11:
                    piece.append(char(1)).append(
                        char(RowValues::byte(*rows, QStringLiteral("NumberRelayOutputs"))));
                    break;
                case 12: {
                    int receiver = RowValues::number(*rows, QStringLiteral("ReceiverNumber"));
                    // Receiver 3 is sent as 2 to a panel of revision 4 or less, and as 3 to a
                    // later one.
                    if (revision <= 4)
                        --receiver;
                    piece.append(char(1)).append(char(receiver & 0xFF));
                    break;
                }
                // Kind 17, the only one left that settingKinds() returns.
                default:
                    piece.append(char(1)).append(
                        char(RowValues::byte(*rows, QStringLiteral("TouchPadBrightness"))));
                    break;
                }
            }
            builder.add(piece);
            walk.next();
        }
    }

    rows->setFilter(family(1));
    {
        KeyWalk walk(*rows, { kUnit });
        const int cards = limit(PanelLimits::PlugInCards);
        for (int c = 1; c <= cards; ++c) {
            // A card without a row is written as type 0 with a length of 1, unlike a missing
            // module, whose length is 0.
            int type = 0;
            if (walk.seek({ c })) {
                type = RowValues::byte(*rows, QStringLiteral("DockettType"));
                walk.next();
            }
            builder.add(head(kCard, c).append(char(1)).append(char(type)));
        }
    }
    builder.finish();
    return true;
}
