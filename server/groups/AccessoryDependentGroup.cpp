/*
 * Reads the optional settings of the bus modules in a second step, after the modules themselves.
 * AccessoryGroup::ParseReplies() calls QueueModuleReads() for each module it finds,
 * BuildUploadRequests() turns the waiting reads into bodies, and ParseReplies() puts each answer
 * into the module's row. The order matters: if the bodies are built before the modules are parsed,
 * the list is still empty and no body comes out.
 */
#include "AccessoryDependentGroup.h"

#include "BatchBuilder.h"

namespace
{
const QString kTable = QStringLiteral("tblAccessoryModules");
}

AccessoryDependentGroup::AccessoryDependentGroup()
    : DataGroup({ QStringLiteral("Uploading Accessory Modules Dependent Data From Panel"),
        QStringLiteral("Downloading Dependent Data To Panel (Not Used!)") })
{
}

QList<int> AccessoryDependentGroup::settingKinds(uint8_t capability2, uint8_t capability3)
{
    // Each bit stands for one setting: bytes 0x90 and 0x40 give the kinds 8, 11 and 17.
    QList<int> kinds;
    if (capability2 & 0x80)
        kinds << 8;
    if (capability2 & 0x10)
        kinds << 11;
    if (capability2 & 0x08)
        kinds << 12;
    if (capability3 & 0x40)
        kinds << 17;
    return kinds;
}

void AccessoryDependentGroup::QueueModuleReads(uint8_t capability2, uint8_t capability3, int unit)
{
    for (int kind : settingKinds(capability2, capability3))
        m_pending.append(QByteArray()
                             .append(char(0x2F))
                             .append(char(0x0F))
                             .append(char(0))
                             .append(char(unit))
                             .append(char(kind)));
}

bool AccessoryDependentGroup::BuildUploadRequests(BatchList &batches)
{
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    for (const QByteArray &read : std::as_const(m_pending))
        builder.add(read, ReplyLength(0x2F, 0x0F));
    builder.finish();
    // Emptied so that the next upload does not ask for these modules again.
    m_pending.clear();
    return true;
}

bool AccessoryDependentGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        SqlStatements::Assignments set;
        switch (r.index[1]) {
        case 8:
            // Only kind 8 reads two bytes; for the others the test for length 0 is enough.
            if (r.length < 2) {
                Log(QStringLiteral("Panel returned incorrect data length for Accessory Group."));
                return false;
            }
            set = { { QStringLiteral("NumberInputs"), int(r.data[0]) },
                { QStringLiteral("ResetSmokePower"), int(r.data[1]) } };
            break;
        case 11:
            set = { { QStringLiteral("NumberRelayOutputs"), int(r.data[0]) } };
            break;
        case 12:
            set = { { QStringLiteral("ReceiverNumber"), int(r.data[0]) } };
            break;
        case 17:
            set = { { QStringLiteral("TouchPadBrightness"), int(r.data[0]) } };
            break;
        default:
            continue;
        }
        // An UPDATE, because AccessoryGroup has already queued the INSERT of this row; it has to
        // stay behind that INSERT in the queue.
        queue(SqlStatements::update(kTable, set,
            { { QStringLiteral("AccountId"), qint64(accountId()) }, { QStringLiteral("FamilyType"), 2 },
                { QStringLiteral("UnitNumber"), int(r.index[0]) } }));
    }
    return true;
}
