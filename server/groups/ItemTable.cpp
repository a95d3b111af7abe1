/*
 * Holds the fixed tables that tie a database column to a panel item number, kind and width. The
 * rows are written in a compact form and turned into ItemEntry values when a table is first asked
 * for. The system tables of the three layouts come from one master list filtered by a layout mask,
 * while the partition, phone and pager tables each have their own list. Callers walk a table by
 * index or look up an item by its number.
 */
#include "ItemTable.h"

namespace
{
// One-letter names keep the rows below readable: flag, byte, word, time and digit string.
constexpr ItemKind F = ItemKind::Flag, B = ItemKind::Byte, W = ItemKind::Word, T = ItemKind::Time,
                   D = ItemKind::Digits;

// Only digit strings take their width from the row: a Digits item of 24 has width 24, while flags
// and bytes are always 1 and words and times 2, whatever the digits argument says.
int widthOf(ItemKind kind, int digits)
{
    switch (kind) {
    case ItemKind::Flag:
    case ItemKind::Byte:
        return 1;
    case ItemKind::Word:
    case ItemKind::Time:
        return 2;
    default:
        return digits;
    }
}

// The compact form of an entry as written in the lists. The column is the name the item has in the
// database, so editing that string changes which column is used.
struct Row {
    const char *column;
    uint16_t number;
    ItemKind kind;
    // Has to be given for a digit string, because the default would make its width 0. The other
    // kinds leave it out.
    int digits = 0;
};

// Packs kind and number into one 32-bit value, the kind in the upper 16 bits and the item number
// in the lower 16. PagerId as a byte and PagerId as digits therefore share the number 58 but
// differ in the packed value. The kind is widened to 32 bits before the shift so that its bits
// have room.
ItemEntry entry(const Row &row)
{
    return ItemEntry { QString::fromLatin1(row.column), (uint32_t(row.kind) << 16) | row.number,
        widthOf(row.kind, row.digits) };
}

// Keeps the rows in the order they are written, which is also the order that EntryAt counts in.
QList<ItemEntry> entries(std::initializer_list<Row> rows)
{
    QList<ItemEntry> list;
    for (const Row &r : rows)
        list.append(entry(r));
    return list;
}

// Which system layouts hold a row.
enum Layouts { All = 7, From13 = 6, Only16 = 4 };
// One bit for each layout, so that a mask can name several: All is 1 + 2 + 4 = 7, From13 is 2 + 4
// = 6, and the byte form of PagerId uses kBase | k13 = 3. These values must stay in step with the
// Layouts enum.
constexpr int kBase = 1, k13 = 2, k16 = 4;

// An item row together with the layouts it belongs to.
struct SystemRow {
    Row row;
    // A row without a mask belongs to all three layouts, so a new item that only some revisions
    // have must name them.
    int layouts = All;
};

// Every system item of the three layouts, ascending by item number. PagerId
// is a byte before 1.6 and a digit string from it on.
const SystemRow kSystemRows[] = {
    { { "STime", 4, T } },
    { { "GeneralInput1ResponseTime", 6, B } },
    { { "GeneralInput2ResponseTime", 7, B } },
    { { "GeneralInput3ResponseTime", 8, B } },
    { { "GeneralInput4ResponseTime", 9, B } },
    { { "GeneralInput5ResponseTime", 10, B } },
    { { "GeneralInput6ResponseTime", 11, B } },
    { { "ExpansionInput1ResponseTime", 12, B } },
    { { "ExpansionInput2ResponseTime", 13, B } },
    { { "ExpansionInput3ResponseTime", 14, B } },
    { { "ExpansionInput4ResponseTime", 15, B } },
    { { "ExpansionInput5ResponseTime", 16, B } },
    { { "ExpansionInput6ResponseTime", 17, B } },
    { { "MaximumDingTime", 18, B } },
    { { "MinRingletTime", 19, W } },
    { { "MaxRingletTime", 20, W } },
    { { "MinRingletPause", 21, W } },
    { { "MaxRingletPause", 22, W } },
    { { "MinRingPause", 23, W } },
    { { "MaxRingPause", 24, W } },
    { { "MinRingPauseRingSilentTime", 25, B } },
    { { "MaxRingPauseRingSilentTime", 26, B } },
    { { "HangupTime", 27, B } },
    { { "LocalPhoneConnectTime", 28, B } },
    { { "LocalPhoneAnswerTime", 29, B } },
    { { "LocalPhonePanicTime", 30, B } },
    { { "DtmfOnTime", 31, W } },
    { { "DtmfOffTime", 32, W } },
    { { "PhoneTestFrequency", 34, B } },
    { { "KeypadRedirectTime", 35, B }, Only16 },
    { { "AcLostTime", 36, B } },
    { { "BatteryThresholdLow", 37, B } },
    { { "BatteryThresholdOk", 38, B } },
    { { "BatteryThresholdShutDown", 39, B } },
    { { "BatteryThresholdShutDownCancel", 40, B } },
    { { "AcReportDelay", 41, B } },
    { { "HistoryBufferFullThreshold", 43, B } },
    { { "ReportBufferFullThreshold", 44, B } },
    { { "MedicalAlarmCadence", 46, B } },
    { { "PoliceAlarmCadence", 47, B } },
    { { "AuxAlarmCadence", 48, B } },
    { { "SupervisoryTime1", 49, B } },
    { { "SupervisoryTime2", 50, B } },
    { { "SmokeResetTime", 51, B } },
    { { "RingCountPickUp", 52, B } },
    { { "RingPauseRingRingCount", 53, B } },
    { { "MinDingsInARing", 54, B } },
    { { "RingletCount", 55, B } },
    { { "LocalPhoneLineSeizeSeq", 56, D, 4 } },
    { { "PhoneDeviceOverRideSeq", 57, D, 4 } },
    { { "PagerId", 58, B }, kBase | k13 },
    { { "PagerId", 58, D, 5 }, Only16 },
    { { "MicVolume", 59, B } },
    { { "JTechPID1", 60, D, 7 }, Only16 },
    { { "JTechPID2", 61, D, 7 }, Only16 },
    { { "StrobeSyncType", 62, B } },
    { { "GeneralIo1Ouput", 63, F } },
    { { "GeneralIo2Ouput", 64, F } },
    { { "GeneralIo3Ouput", 65, F } },
    { { "GeneralIo4Ouput", 66, F } },
    { { "GeneralIo5Ouput", 67, F } },
    { { "GeneralIo6Ouput", 68, F } },
    { { "PhoneAttached", 69, F } },
    { { "DayLightSavingsEnabled", 70, F } },
    { { "RfJamDetectEnabled", 72, F } },
    { { "BatteryTestInterval4Hour", 73, F } },
    { { "AllowSensorFloorAttributes", 74, F } },
    { { "LongRangeRadioEnabled", 75, F } },
    { { "ResidentialOption", 76, F } },
    { { "GlobalFire", 77, F } },
    { { "DetectReceiverFailure", 78, F } },
    { { "PlayVoiceAlarmsAtHighVolume", 79, F } },
    { { "PhonePolicePanicEnabled", 80, F } },
    { { "PhoneAuxPanicEnabled", 81, F } },
    { { "PhoneFirePanicEnabled", 82, F } },
    { { "PlayEvacMessageDuringFire", 83, F } },
    { { "FirstCodeFireSilence", 84, F } },
    { { "LocalPhoneAccessEnabled", 85, F } },
    { { "RemotePhoneAccessEnabled", 86, F } },
    { { "RemotePhoneRingCountEnabled", 87, F } },
    { { "RemotePhoneRingPauseRingEnabled", 88, F } },
    { { "RemotePhoneOverRideEnabled", 89, F } },
    { { "TollSaverEnabled", 90, F } },
    { { "RingValidBeginningOfCycle", 91, F } },
    { { "PhoneOffHookIsActivity", 92, F } },
    { { "GlobalAccount", 93, F }, Only16 },
    { { "Line1DtmfEnabled", 94, F } },
    { { "Line2DtmfEnabled", 95, F } },
    { { "ReportSystemEventsEnabled", 96, F } },
    { { "LineFeedCarriageReturn", 97, F } },
    { { "AllowRemotePhoneSensorTest", 98, F } },
    { { "SystemPrintingEnables", 99, F } },
    { { "24HourTime", 100, F }, Only16 },
    { { "FTCAttempts", 101, B } },
    { { "SystemAccountNumber1", 102, D, 8 } },
    { { "SystemAccountNumber2", 103, D, 8 } },
    { { "EvacMessageCount", 104, B } },
    { { "Line1DialPrefix", 105, D, 4 } },
    { { "Line2DialPrefix", 106, D, 4 } },
    { { "DealerAccessCode", 107, D, 6 } },
    { { "DownLoaderAccessCode", 108, D, 5 } },
    { { "Latitude", 110, B }, Only16 },
    { { "FireAlarmSirenSilenceTime", 111, W } },
    { { "OutputActivationDelay", 112, W } },
    { { "OutputOneShotTimeA", 113, W } },
    { { "OutputOneShotTimeB", 114, W } },
    { { "OutputOneShotTimeC", 115, W } },
    { { "OutputOneShotTimeD", 116, W } },
    { { "SensorTrip2AlarmDelay", 117, B } },
    { { "GeneralInput7ResponseTime", 118, B } },
    { { "ExpansionInput7ResponseTime", 119, B } },
    { { "ExpansionInput8ResponseTime", 120, B } },
    { { "PanelRetDLJobCall", 122, F } },
    { { "ACFreq", 123, F } },
    { { "PrinterEpsonEscP", 124, F } },
    { { "PartitionTextDisplayedSpoken", 125, F } },
    { { "FireUnsilence", 126, F } },
    { { "PartitionArea", 127, F }, Only16 },
    { { "EarliestFireAlarmFirst", 128, F }, From13 },
    { { "NonUL864System", 129, F } },
};

// Expects a single layout bit. A combined mask such as 6 would let in both PagerId rows, and the
// table would then hold number 58 twice.
QList<ItemEntry> systemRows(int layout)
{
    QList<ItemEntry> list;
    // The test is a bitwise overlap: a From13 row (6) is kept for k13 (2) and k16 (4) but dropped
    // for kBase (1). The order of the master list carries over to each table.
    for (const SystemRow &r : kSystemRows)
        if (r.layouts & layout)
            list.append(entry(r.row));
    return list;
}
} // namespace

// Takes the list by value and moves it into place, so a temporary list is not copied.
ItemTable::ItemTable(QList<ItemEntry> entries)
    : m_entries(std::move(entries))
{
}

// An index below 0 or past the end yields a default ItemEntry instead of an out-of-range access.
// Valid indexes run from 0 to the size less one.
ItemEntry ItemTable::EntryAt(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return ItemEntry();
    return m_entries.at(index);
}

// Compares the item number alone, not the kind, and returns the first match; this is why a number
// may occur only once in a table. A number without an entry yields a default ItemEntry, just as a
// bad index does in EntryAt.
ItemEntry ItemTable::FindEntry(uint16_t number) const
{
    // A plain scan from the front does not depend on sorted numbers. A binary search would not do
    // here, because the partition table is not fully ascending.
    for (const ItemEntry &e : m_entries)
        if (e.number() == number)
            return e;
    return ItemEntry();
}

// The numbers have gaps, 16 and 24 among them, so an index is not an item number: index 0 is item
// 1, and index 15 is already item 17. The table is built on the first call and then shared by
// reference; the language makes that first construction safe when several threads arrive at once.
const ItemTable &ItemTable::partitionItems()
{
    // The item numbers ascend except that 64 stands before 63.
    static const ItemTable table(entries({
        { "LTime", 1, T },
        { "SirenTimeOut", 2, W },
        { "StandardEntryDelay", 3, B },
        { "StandardExitDelay", 4, B },
        { "ExtendedDelay", 5, W },
        { "FastBeepTime", 6, B },
        { "ScheduledArmingPeriod", 7, B },
        { "ExtendedPeriod", 8, B },
        { "NoActivityThreshold", 9, W },
        { "NoActivityPreAlarmDelay", 10, W },
        { "SensorTestTimeOut", 11, B },
        { "PanicAlarm2CommDelay", 12, W },
        { "StandardAlarm2CommDelay", 13, W },
        { "FireAlarm2CommDelay", 14, W },
        { "SuspicionDelayTime", 15, W },
        { "SensorBypassLimit", 17, W },
        { "SamThreshold1", 18, B },
        { "SamThreshold2", 19, B },
        { "SamThreshold3", 20, B },
        { "SwingCountB4Bypass", 21, B },
        { "X10HouseCode1", 22, B },
        { "X10HouseCode2", 23, B },
        { "ArmingLevel2Enabled", 25, F },
        { "ArmingLevel3Enabled", 26, F },
        { "ArmingLevel4Enabled", 27, F },
        { "ArmingLevel5Enabled", 28, F },
        { "MenuItem33OutputMap", 49, W },
        { "MenuItem34OutputMap", 50, W },
        { "MenuItem35OutputMap", 51, W },
        { "MenuItem36OutputMap", 52, W },
        { "MenuItem37OutputMap", 53, W },
        { "MenuItem38OutputMap", 54, W },
        { "MenuItem39OutputMap", 55, W },
        { "MenuItem40OutputMap", 56, W },
        { "KeyfobDisarmKeyAssign", 57, B },
        { "KeyfobArmKeyAssign", 58, B },
        { "KeyfobLightsKeyAssign", 59, B },
        { "KeyfobStarKeyAssign", 60, B },
        { "KeyfobLightStarAssign", 61, B },
        { "KeyfobDirArmLevel2Assign", 64, B },
        { "KeyfobDirArmLevel3Assign", 63, B },
        { "KeyfobArmStarAssign", 65, B },
        { "KeyfobDisarmLightsAssign", 66, B },
        { "PartitionEnabled", 68, F },
        { "AccessCodeRequired4LightControl", 69, F },
        { "AccessCodeRequired4DeviceControl", 70, F },
        { "AccessCodeRequired4Latchkey", 71, F },
        { "KeystrokeViolationEnabled", 76, F },
        { "Intrusion1stTripLocal", 77, F },
        { "SuspicionAlarmDelayed", 78, F },
        { "24HourSensorTamper", 79, F },
        { "2TripGroup1stTripLocal", 80, F },
        { "FireSirenTimeoutDisabled", 81, F },
        { "CodeRequiredSpecialFireTPKeys", 82, F },
        { "FireZoneTamperIsAlarm", 83, F },
        { "AuxMedPanicAssignIsAux", 84, F },
        { "TouchPadPolicePanicEnabled", 85, F },
        { "TouchPadAuxPanicEnabled", 86, F },
        { "TouchPadFirePanicEnabled", 87, F },
        { "PartitionEventReportingEnabled", 88, F },
        { "CancelEventAbortsReport", 89, F },
        { "2ndFireAlarmEndsReportingDelay", 90, F },
        { "PrintingPartitionEventsEnabled", 91, F },
        { "AutoForceArmEnable", 92, F },
        { "QuickArmingEnabled", 93, F },
        { "ScheduledArmingEnabled", 94, F },
        { "SwingerBypassEnabled", 95, F },
        { "AutomaticUnbypassEnabled", 96, F },
        { "ExteriorSirenArmingVerificationEnabled", 97, F },
        { "LocalVerificationClosingReport", 98, F },
        { "ExitBeepsDelayEndOnly", 100, F },
        { "EarlyTermStdExitDelayEnabled", 101, F },
        { "ResetStdExitDelayEnabled", 102, F },
        { "BeepsStdEntryDelayOnly", 103, F },
        { "LTimeAnnunciationEnabled", 108, F },
        { "AnnounceSensorTextOnChime", 110, F },
        { "ChimeOnSensorRestoral", 111, F },
        { "RestoralReports4AllGroups", 112, F },
        { "InstantExteriorSiren", 113, F },
        { "InstantAnnunciationRFLowBattery", 114, F },
        { "PartitionAccountNumber1", 116, D, 8 },
        { "PartitionAccountNumber2", 117, D, 8 },
        { "KeyfobCloseLevel", 118, B },
        { "KeyswitchCloseLevel", 120, B },
        { "AgentReleaseZone1", 122, W },
        { "AgentReleaseZone2", 123, W },
        { "AgentAutoReleaseDelayTime", 124, B },
        { "AgentManReleaseDelayTime", 125, B },
    }));
    return table;
}

// The base layout has PagerId as a byte, and neither item 128 nor the rows marked Only16.
const ItemTable &ItemTable::systemItems()
{
    static const ItemTable table(systemRows(kBase));
    return table;
}

// The same as the base layout plus EarliestFireAlarmFirst, item 128.
const ItemTable &ItemTable::systemItems13()
{
    static const ItemTable table(systemRows(k13));
    return table;
}

// Adds the Only16 rows to the 1.3 layout and swaps the byte PagerId for the one of five digits.
// That gives eight Only16 rows for one row dropped, so the table is seven entries longer than that
// of 1.3.
const ItemTable &ItemTable::systemItems16()
{
    static const ItemTable table(systemRows(k16));
    return table;
}

// Item numbers are unique only within a table: number 1 is Enabled here but LTime in the partition
// table. A number must therefore be looked up in the table of the block it came from.
const ItemTable &ItemTable::phoneItems()
{
    static const ItemTable table(entries({
        { "Enabled", 1, F },
        { "Digits", 2, D, 24 },
        { "NumberOfAttempts", 3, B },
        { "Format", 4, B },
        { "SpecialPanicReport", 5, B },
    }));
    return table;
}

// Items 1 to 4 match the phone table, but item 5 is CharacterFormat here and SpecialPanicReport
// there, so the two tables cannot stand in for each other. The partition report flags sit at the
// partition number plus 6: partition 1 is item 7 and partition 8 is item 14.
const ItemTable &ItemTable::pagerItems()
{
    static const ItemTable table(entries({
        { "Enabled", 1, F },
        { "Digits", 2, D, 24 },
        { "NumberOfAttempts", 3, B },
        { "Format", 4, B },
        { "CharacterFormat", 5, B },
        { "SystemReports2Pager", 6, F },
        { "Partition1Reports2Pager", 7, F },
        { "Partition2Reports2Pager", 8, F },
        { "Partition3Reports2Pager", 9, F },
        { "Partition4Reports2Pager", 10, F },
        { "Partition5Reports2Pager", 11, F },
        { "Partition6Reports2Pager", 12, F },
        { "Partition7Reports2Pager", 13, F },
        { "Partition8Reports2Pager", 14, F },
        { "PagerPinNumber", 15, D, 15 },
        { "MaxMessageLength", 16, B },
    }));
    return table;
}
