/*
 * Describes the zone records and their texts as a layout that RecordGroup walks, with a
 * constructor choice for the two extra fields at the end. A download is sparse by default, so a
 * zone whose sensor id is not six characters long, NULL included, is written as an empty slot.
 */
#include "SensorGroup.h"

#include "RowValues.h"

namespace
{
RecordLayout zones(bool longTail)
{
    RecordLayout l;
    l.table = QStringLiteral("tblSensor");
    l.id = 1;
    l.keyColumns = QStringList { QStringLiteral("SensorNumber") };
    // The zone number takes two bytes, low byte first, so numbers above 255 fit.
    l.segments = { { { 2, IndexBound::fixed(1), IndexBound::count(PanelLimits::Sensors) } } };
    RecordField id = RecordField::hexText(QStringLiteral("SensorId"), 3, 6);
    // The id's bytes travel last first: the text 123456 goes out as 56 34 12.
    id.reversed = true;
    l.fields = RecordField::bytes({ QStringLiteral("PartitionNumber"), QStringLiteral("Group"),
                   QStringLiteral("SensorType") })
        + QList<RecordField> { id, RecordField::byte(QStringLiteral("DeviceType")),
              RecordField::bits(1,
                  { { QStringLiteral("AnalogSmokeLEDDisable"), 5, 1, true },
                      { QStringLiteral("HardwireSmokeVerify"), 4, 1, true },
                      { QStringLiteral("DelayedSensor"), 3, 1, true },
                      { QStringLiteral("SupervisoryTimeB"), 2, 1, true },
                      { QStringLiteral("CriticalSensor"), 1, 1, true },
                      { QStringLiteral("NormallyOpen"), 0, 1, true } }) }
        + RecordField::bytes({ QStringLiteral("FaultThreshold"), QStringLiteral("AnalogSmokeSensitivity"),
            QStringLiteral("Floor"), QStringLiteral("ZoneFunction"), QStringLiteral("AnalogSmokeGroup"),
            QStringLiteral("AnalogBusDeviceUnitNum"), QStringLiteral("AnalogSensorAddress") });
    if (longTail)
        l.fields
            += RecordField::bytes({ QStringLiteral("MessageNumber"), QStringLiteral("ZoneBypassGroup") });
    // A zone is sent only with its whole sensor id.
    l.writable
        = [](const RecordSet &row) { return RowValues::text(row, QStringLiteral("SensorId")).size() == 6; };
    l.replyLength = longTail ? 22 : 21;
    // The 32 digits are 16 data bytes, which with three header bytes, two index bytes and the
    // length byte make the 22 of the reply.
    l.text = RecordLayout::Text { 1, QStringLiteral("SensorText"), 22, 32, true };
    // This replaces the default that keeps notes: they go with the old rows.
    l.oldRows = RecordLayout::OldRows::Cleared;
    l.lengthCheck = RecordLayout::LengthCheck::AtLeast;
    // The fields without the long tail add up to 15 bytes; a minimum instead of an exact length
    // lets longer records pass as well.
    l.checkedLength = 15;
    l.lengthName = QStringLiteral("Sensor");
    // This pairing needs a single key column, which SensorNumber is.
    l.pairing = RecordLayout::Pairing::OneRowPerSlot;
    l.uploadTitle = QStringLiteral("Uploading Zone Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Zone Data To Panel");
    return l;
}
} // namespace

SensorGroup::SensorGroup()
    : SensorGroup(Tail::Short)
{
}

SensorGroup::SensorGroup(Tail tail)
    : RecordGroup(zones(tail == Tail::Long))
{
}
