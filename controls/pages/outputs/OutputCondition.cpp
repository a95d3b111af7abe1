/*
 * Translates a stored condition into dialog values and back, without keeping any state. groupOf()
 * maps the condition type and panel revision to a group, and both show() and close() branch on
 * that group to know what each byte holds. show() first builds the group's lists, then extends
 * them with stored values they lack, so that such a value can still be selected. close() takes the
 * group from the fields that show() filled, starts with all bytes at 255 and writes the ones that
 * apply. Between the two, addBusDevice() may change the device list.
 */
#include "OutputCondition.h"

#include <algorithm>

namespace
{

// Condition types whose group is not the alarm-kind or no-data default.
enum ConditionType {
    AlarmType = 2,
    FireAlarm = 3,
    SilentAlarm = 7,
    AlarmCancel = 8,
    DuressCode = 9,
    ZoneTrip = 10,
    ZoneTrouble = 12,
    FireTrouble = 13,
    KeyPress = 14,
    ArmingLevel = 16,
    ExitDelay = 17,
    EntryDelay = 18,
    ScheduleType = 19,
    OutputState = 22,
    AutoPreArm = 25,
    OpenClose = 26,
    AgentRelease = 27,
    FireOnFloor = 28,
    FireAlarmNotSilent = 30,
};
// Types 29 and 30 came with the panels above this revision.
constexpr int NewTypesRevision = 5;
// Floors of panels up to this revision: 20 and 9 sub floors; above it, 90 and 9.
constexpr int FewFloorsRevision = 3;
constexpr quint8 Unused = 255;

bool offers(OutputCondition::Group group, OutputCondition::Source source)
{
    return OutputCondition::sourcesOf(group).contains(source);
}

// True for the four groups to which sourcesOf() gives a list. In close() they are finished before
// the switch over the other groups is reached.
bool hasTriggerSource(OutputCondition::Group group)
{
    return !OutputCondition::sourcesOf(group).isEmpty();
}

OutputCondition::List numbered(std::initializer_list<std::pair<int, const char *>> entries)
{
    OutputCondition::List list;
    for (const auto &[value, text] : entries)
        list.append({ value, QString::fromLatin1(text) });
    return list;
}

// Both value and text must match, because withBusDevice() can add an entry for device id 0, whose
// text is "00000000 - Programmed device not listed".
bool isAddId(const OutputCondition::ListEntry &entry)
{
    return entry.value == OutputCondition::AddIdValue && entry.text == QLatin1String("Add ID");
}

// Low byte first, the reverse of the device id: zone 300 becomes byte3 = 44 and byte4 = 1, which
// zoneOf() reads back as 1 * 256 + 44. Zone 0 becomes 0 and 0, so it is still read as a zone and
// not as unused.
void splitZone(int zone, OutputCondition::Bytes &bytes)
{
    bytes.byte3 = quint8(zone % 256);
    bytes.byte4 = quint8(zone / 256);
}

} // namespace

// With no schedules in the account, bounded(1, 5, 0) first goes down to 0 and then up to 1.
// std::clamp could not be used for this, as it is undefined when the minimum exceeds the maximum.
int OutputCondition::bounded(int minimum, int value, int maximum)
{
    // A box raises a value to its minimum last, so an empty range gives the minimum.
    return std::max(minimum, std::min(value, maximum));
}

// The switch settles the types that have a group of their own; the two ranges after it pick up
// their neighbours, including codes without a constant.
OutputCondition::Group OutputCondition::groupOf(int conditionType, int panelRevision)
{
    switch (conditionType) {
    case AlarmType:
        return Group::AlarmSource;
    case AlarmCancel:
    case DuressCode:
    case AutoPreArm:
    case OpenClose:
        return Group::PartitionOnly;
    case FireTrouble:
        return Group::FireTrouble;
    case KeyPress:
        return Group::KeyPress;
    case ArmingLevel:
        return Group::ArmingLevel;
    case ExitDelay:
        return Group::ExitDelay;
    case EntryDelay:
        return Group::EntryDelay;
    case ScheduleType:
        return Group::Schedule;
    case OutputState:
        return Group::OutputState;
    case AgentRelease:
        return Group::AgentRelease;
    case FireOnFloor:
        return Group::FireOnFloor;
    case FireAlarmNotSilent:
        // Revision 5 itself still counts as old: type 30 is an alarm kind from revision 6 on and
        // has no data before.
        return panelRevision > NewTypesRevision ? Group::AlarmKind : Group::NoData;
    default:
        break;
    }
    // Covers 3 to 7, and so also the police, medical and auxiliary alarms, 4 to 6.
    if (conditionType >= FireAlarm && conditionType <= SilentAlarm)
        return Group::AlarmKind;
    // Covers 10 to 12, with zone bypass (11) in between. Fire trouble (13) has already returned
    // above because it offers no choice of source.
    if (conditionType >= ZoneTrip && conditionType <= ZoneTrouble)
        return Group::ZoneEvent;
    // Types 0, 1, 15, 20, 21, 23, 24, 29 and 127 end here, as does a code outside the lists.
    return Group::NoData;
}

OutputCondition::List OutputCondition::typeList(int panelRevision, TypeWording wording)
{
    static const List pageTypes = numbered({
        { 0, "Condition False" },
        { 1, "Condition True" },
        { 2, "Alarm" },
        { 3, "Fire Alarm" },
        { 4, "Police Alarm" },
        { 5, "Medical Alarm" },
        { 6, "Auxiliary Alarm" },
        { 7, "Silent Alarm" },
        { 8, "Alarm Cancel" },
        { 9, "Duress Code" },
        { 10, "Zone Trip" },
        { 11, "Zone Bypass" },
        { 12, "Zone Trouble" },
        { 13, "Fire Trouble" },
        { 14, "Key Press" },
        { 15, "FTC" },
        { 16, "Arming Level" },
        { 17, "Exit Delay" },
        { 18, "Entry Delay" },
        { 19, "Schedule" },
        { 20, "System Trouble" },
        { 21, "AC Failure" },
        { 22, "Output State" },
        { 23, "Program Mode" },
        { 24, "Downloader Session" },
        { 25, "Auto Pre-Arm" },
        { 26, "Open/Close" },
        { 27, "Agent Release" },
        { 28, "Fire on Floor" },
        { 29, "Smoke Reset" },
        { 30, "Fire Alarm Not Silent" },
        { NotProgrammed, "Not Programmed" },
    });
    // Holds the same codes as the page list, but with 1 before 0, so a row's position must not be
    // taken for its code.
    static const List dialogTypes = numbered({
        { 1, "Condition True" },
        { 0, "Condition False" },
        { 2, "Alarm" },
        { 3, "Fire alarm" },
        { 4, "Police alarm" },
        { 5, "Medical alarm" },
        { 6, "Auxiliary alarm" },
        { 7, "Silent alarm" },
        { 8, "Alarm cancel" },
        { 9, "Duress code" },
        { 10, "Zone trip" },
        { 11, "Zone bypass" },
        { 12, "Zone trouble" },
        { 13, "Fire trouble" },
        { 14, "Key press" },
        { 15, "FTC" },
        { 16, "Arming level" },
        { 17, "Exit delay" },
        { 18, "Entry delay" },
        { 19, "Schedule" },
        { 20, "System trouble" },
        { 21, "AC failure" },
        { 22, "Output state" },
        { 23, "Program mode" },
        { 24, "Downloader session" },
        { 25, "Auto pre-arm" },
        { 26, "Open/Close" },
        { 27, "Agent release" },
        { 28, "Fire on floor" },
        { 29, "Smoke Reset" },
        { 30, "Fire Alarm Not Silent" },
        { NotProgrammed, "Not programmed" },
    });
    // A copy, so that removing types 29 and 30 for an older panel leaves the static tables
    // complete for the next call.
    List list = wording == TypeWording::Page ? pageTypes : dialogTypes;
    if (panelRevision <= NewTypesRevision)
        list.removeIf(
            [](const ListEntry &entry) { return entry.value == 29 || entry.value == FireAlarmNotSilent; });
    return list;
}

// Has to agree with typeList(): the highest code is 28 up to revision 5 and 30 above it, and 127
// passes in both cases. Negative codes and the gap from 31 to 126 are refused.
bool OutputCondition::isOfferedType(int conditionType, int panelRevision)
{
    const int highest = panelRevision > NewTypesRevision ? int(FireAlarmNotSilent) : int(FireOnFloor);
    return conditionType == NotProgrammed || (conditionType >= 0 && conditionType <= highest);
}

// The single table of trigger sources. show() and close() consult it through offers(), so a source
// missing here is neither picked from the bytes nor written to them. Each list that is not empty
// contains Any, the source close() falls back to.
QList<OutputCondition::Source> OutputCondition::sourcesOf(Group group)
{
    switch (group) {
    case Group::AlarmSource:
        return { Source::Any, Source::Zone, Source::BusDevice, Source::ZoneType };
    case Group::AlarmKind:
    case Group::KeyPress:
        return { Source::Any, Source::Zone, Source::BusDevice };
    case Group::ZoneEvent:
        return { Source::Any, Source::Zone, Source::ZoneType };
    default:
        return {};
    }
}

// For an output state byte 2 is the low half of the output number, so a partition written there
// would change the output.
bool OutputCondition::hasPartition(Group group)
{
    return group != Group::NoData && group != Group::OutputState;
}

// With a minimum of 1 an agent release cannot stay at "any": a stored 255 is shown as 1 and
// close() writes 1.
int OutputCondition::partitionMinimum(Group group)
{
    return group == Group::AgentRelease ? 1 : 0;
}

// A stored 0 is returned as 0 and not as none; show() starts from 0 in either case.
std::optional<int> OutputCondition::partitionOf(const Bytes &bytes)
{
    if (bytes.byte2 == Unused)
        return std::nullopt;
    return bytes.byte2;
}

std::optional<int> OutputCondition::zoneOf(const Bytes &bytes)
{
    // This test has to come before the one for a high byte above 127, which would turn the unused
    // pair into zone 0. One 255 alone is not unused: byte3 = 255 with byte4 = 0 is zone 255.
    if (bytes.byte3 == Unused && bytes.byte4 == Unused)
        return std::nullopt;
    if (bytes.byte4 > 127)
        return 0;
    return bytes.byte4 * 256 + bytes.byte3;
}

std::optional<qint32> OutputCondition::busDeviceOf(const Bytes &bytes)
{
    if (bytes.byte6 == Unused && bytes.byte7 == Unused && bytes.byte8 == Unused)
        return std::nullopt;
    // Byte 6 is the highest: 0, 3, 0 gives 768. Three bytes of 255 would give 16777215, which is
    // NoDevice, so closing with "Not programmed" selected leaves the same bytes as naming no
    // device.
    return qint32(bytes.byte6) << 16 | qint32(bytes.byte7) << 8 | qint32(bytes.byte8);
}

// The limit of 127 also catches the unused 255. Byte2 = 44 with byte3 = 1 is output 300.
std::optional<int> OutputCondition::outputOf(const Bytes &bytes)
{
    if (bytes.byte3 > 127)
        return std::nullopt;
    return bytes.byte3 * 256 + bytes.byte2;
}

// The first entry has the value of an unused byte, so an untouched byte 5 shows as any key. Codes
// 22 to 27 have no entry; show() adds one when such a code is stored.
OutputCondition::List OutputCondition::keyPressList()
{
    return numbered(
        { { 255, "Any key press" }, { 0, "0" }, { 1, "1" }, { 2, "2" }, { 3, "3" }, { 4, "4" }, { 5, "5" },
            { 6, "6" }, { 7, "7" }, { 8, "8" }, { 9, "9" }, { 10, "*" }, { 11, "#" }, { 12, "Police panic" },
            { 13, "Med/Aux panic" }, { 14, "Fire panic" }, { 15, "Command" }, { 16, "Lights on" },
            { 17, "Lights off" }, { 18, "Lights toggle" }, { 19, "Keyswitch on" }, { 20, "Keyswitch off" },
            { 21, "Keyswitch toggle" }, { 28, "Fire touchpad acknowledge" }, { 29, "Fire touchpad silence" },
            { 30, "Fire touchpad fire test" }, { 31, "Fire touchpad smoke reset" }, { 32, "Keyfob disarm" },
            { 33, "Keyfob arm" }, { 34, "Keyfob lights" }, { 35, "Keyfob star" }, { 36, "Keyfob arm/disarm" },
            { 37, "Keyfob lights/star" }, { 38, "Keyfob long lights" }, { 39, "Direct arm to level 3" },
            { 40, "Direct arm to level 2" }, { 41, "Keyfob arm/star" }, { 42, "Keyfob disarm/lights" } });
}

OutputCondition::List OutputCondition::zoneTypeList()
{
    // None is 254 and not the unused 255. Closing with it writes 254 to byte 5, which show() later
    // reads as a zone type source again.
    List list { { NoZoneType, QStringLiteral("None") } };
    const auto addRange = [&list](int first, int last) {
        for (int type = first; type <= last; ++type)
            list.append({ type, QString::number(type) });
    };
    // The ranges leave out 31 and 33 to 49; a stored type from these gaps gets its entry in
    // show().
    addRange(0, 30);
    addRange(32, 32);
    addRange(50, 96);
    return list;
}

OutputCondition::List OutputCondition::exitDelayList()
{
    return numbered({ { 255, "Not set" }, { 0, "End of Standard" }, { 1, "End of Extended" },
        { 2, "End of 2X Extended" } });
}

// The codes do not line up with the exit delay list: 2 is "End of 2X Extended" there and "Extended
// delay" here.
OutputCondition::List OutputCondition::entryDelayList()
{
    return numbered({ { 255, "Not set" }, { 0, "Any delay" }, { 1, "Standard delay" },
        { 2, "Extended delay" }, { 3, "2X Extended delay" } });
}

OutputCondition::List OutputCondition::agentReleaseList()
{
    return numbered({ { 255, "Not set" }, { 0, "During agent release delay" }, { 1, "Release occurs" } });
}

OutputCondition::List OutputCondition::floorList(int panelRevision)
{
    const int floors = panelRevision <= FewFloorsRevision ? 20 : 90;
    constexpr int subFloors = 9;
    List list;
    for (int floor = 1; floor <= floors; ++floor)
        list.append({ floor, QString::number(floor) });
    // Sub floors continue the floor numbers, so a code depends on the revision: 21 is Sub 1 on a
    // panel with 20 floors, but floor 21 on one with 90, where Sub 1 is 91. The highest code, 99,
    // stays clear of NotSet.
    for (int sub = 1; sub <= subFloors; ++sub)
        list.append({ floors + sub, QStringLiteral("Sub %1").arg(sub) });
    list.append({ NotSet, QStringLiteral("Not Programmed") });
    return list;
}

OutputCondition::List OutputCondition::busDeviceList(const QList<OutputBusModule> &modules, bool keypadsOnly)
{
    List list { { NoDevice, QStringLiteral("Not programmed") } };
    for (const OutputBusModule &module : modules) {
        if (!keypadsOnly || module.isKeypad())
            list.append({ module.deviceId, module.listText() });
    }
    // Comes last in a fresh list, so the place behind it is free for one device that the account
    // does not list.
    list.append({ AddIdValue, QStringLiteral("Add ID") });
    return list;
}

OutputCondition::List OutputCondition::withValue(List list, int value)
{
    return CodedValue::withValue(std::move(list), value);
}

OutputCondition::List OutputCondition::withBusDevice(List list, qint32 deviceId)
{
    // "Add ID" also carries 0: a stored id 0 is a device of its own, not a
    // request for a new id.
    const bool listed = std::any_of(list.cbegin(), list.cend(),
        [deviceId](const ListEntry &entry) { return entry.value == deviceId && !isAddId(entry); });
    // The new entry lands at the end, which in a list from busDeviceList() is right behind "Add
    // ID". addBusDevice() will overwrite it there with the next id added.
    if (!listed) {
        list.append({ deviceId,
            OutputBusModule::idText(deviceId) + QStringLiteral(" - Programmed device not listed") });
    }
    return list;
}

int OutputCondition::addBusDevice(List &list, qint32 deviceId)
{
    // A cancelled request leaves the list as it was.
    if (deviceId == 0)
        return NoDevice;
    const auto addId = std::find_if(list.cbegin(), list.cend(), isAddId);
    // The place behind "Add ID", or the end if there is no such entry. In a fresh list this equals
    // the size, so the first id is appended; a second id finds that place taken and replaces it.
    const qsizetype at = addId == list.cend() ? list.size() : addId - list.cbegin() + 1;
    const ListEntry added { deviceId, OutputBusModule::idText(deviceId) + QStringLiteral(" - Added Device") };
    if (at < list.size())
        list[at] = added;
    else
        list.append(added);
    return deviceId;
}

// The lists are filled before the switch because the switch extends them with the stored values.
// Numbers are forced into their boxes' ranges instead: partition 12 on a panel with 8 is shown as
// 8.
OutputCondition::Fields OutputCondition::show(
    int conditionType, const Bytes &bytes, const Limits &limits, const QList<OutputBusModule> &modules)
{
    Fields fields;
    const Group group = groupOf(conditionType, limits.panelRevision);
    fields.group = group;
    if (offers(group, Source::ZoneType))
        fields.zoneTypes = zoneTypeList();
    // For a key press the list is limited to modules with keys.
    if (offers(group, Source::BusDevice))
        fields.busDevices = busDeviceList(modules, group == Group::KeyPress);
    if (group == Group::KeyPress)
        fields.keyPresses = keyPressList();
    if (hasPartition(group)) {
        fields.partition
            = bounded(partitionMinimum(group), partitionOf(bytes).value_or(0), limits.partitionCount);
    }

    // Byte 3 may hold a code the list lacks; adding it keeps the choice selectable, and close()
    // then writes the same code back.
    const auto showChoice = [&fields](List list, int value) {
        fields.choices = withValue(std::move(list), value);
        fields.choice = value;
    };
    switch (group) {
    case Group::AlarmSource:
    case Group::AlarmKind:
    case Group::ZoneEvent:
    case Group::KeyPress:
        // The bytes could name several sources, so the order decides: zone, zone type, bus device,
        // then any. offers() matters for a key press, whose byte 5 is the key code and must not
        // pass for a zone type, and for a zone event, where an id in bytes 6 to 8 is ignored.
        if (const std::optional<int> zone = zoneOf(bytes)) {
            fields.source = Source::Zone;
            fields.zone = bounded(0, *zone, limits.zoneCount);
        } else if (offers(group, Source::ZoneType) && bytes.byte5 != Unused) {
            fields.source = Source::ZoneType;
            fields.zoneTypes = withValue(fields.zoneTypes, bytes.byte5);
            fields.zoneType = bytes.byte5;
        } else if (const std::optional<qint32> device = busDeviceOf(bytes);
                   device && offers(group, Source::BusDevice)) {
            fields.source = Source::BusDevice;
            fields.busDevices = withBusDevice(fields.busDevices, *device);
            fields.busDevice = *device;
        } else {
            fields.source = Source::Any;
        }
        // Outside the chain above, since the key code applies whichever source was found.
        if (group == Group::KeyPress) {
            fields.keyPresses = withValue(fields.keyPresses, bytes.byte5);
            fields.keyCode = bytes.byte5;
        }
        break;
    case Group::FireTrouble:
        fields.zone = bounded(0, zoneOf(bytes).value_or(0), limits.zoneCount);
        break;
    case Group::ArmingLevel:
        // Unused must not be taken as a mask, or 255 would show all levels as chosen.
        fields.levelMask = bytes.byte3 == Unused ? 0 : bytes.byte3;
        break;
    case Group::ExitDelay:
        showChoice(exitDelayList(), bytes.byte3);
        break;
    case Group::EntryDelay:
        showChoice(entryDelayList(), bytes.byte3);
        break;
    case Group::AgentRelease:
        showChoice(agentReleaseList(), bytes.byte3);
        break;
    case Group::FireOnFloor:
        // Floor 0 is no floor.
        showChoice(floorList(limits.panelRevision), bytes.byte3 == 0 ? NotSet : bytes.byte3);
        break;
    case Group::Schedule:
        // Unused goes in as 0 so that it ends at schedule 1; passed on as 255 it would show the
        // last schedule.
        fields.schedule = bounded(1, bytes.byte3 == Unused ? 0 : bytes.byte3, limits.scheduleCount);
        break;
    case Group::OutputState:
        fields.output = bounded(0, outputOf(bytes).value_or(0), limits.outputCount);
        break;
    case Group::PartitionOnly:
    case Group::NoData:
        break;
    }
    return fields;
}

// Limits are applied again because the fields may have been edited since show().
OutputCondition::Closed OutputCondition::close(const Fields &fields, const Limits &limits)
{
    Closed closed;
    Bytes &bytes = closed.bytes;
    const Group group = fields.group;
    if (hasPartition(group)) {
        const int partition = bounded(partitionMinimum(group), fields.partition, limits.partitionCount);
        // Partition 0 means any and is stored by leaving byte 2 at 255.
        if (partition > 0)
            bytes.byte2 = quint8(partition);
    }
    if (hasTriggerSource(group)) {
        // A source the group does not offer counts as Any, so a bus device chosen for a zone event
        // leaves bytes 6 to 8 at 255.
        const Source source = offers(group, fields.source) ? fields.source : Source::Any;
        switch (source) {
        case Source::Zone:
            splitZone(bounded(0, fields.zone, limits.zoneCount), bytes);
            break;
        case Source::BusDevice: {
            // Each cast keeps one byte of the id: 768 becomes 0, 3, 0. Bits above the lower 24 are
            // dropped.
            const quint32 id = quint32(fields.busDevice);
            bytes.byte6 = quint8(id >> 16);
            bytes.byte7 = quint8(id >> 8);
            bytes.byte8 = quint8(id);
            break;
        }
        case Source::ZoneType:
            bytes.byte5 = quint8(fields.zoneType);
            break;
        case Source::Any:
            break;
        }
        // Written for any source. Byte 5 is free for it because a key press offers no zone type.
        if (group == Group::KeyPress)
            bytes.byte5 = quint8(fields.keyCode);
        return closed;
    }
    switch (group) {
    case Group::FireTrouble:
        // This group has no source to choose, so the zone is written even when it is 0, as 0 and
        // 0. show() displays that pair and an unused pair alike.
        splitZone(bounded(0, fields.zone, limits.zoneCount), bytes);
        break;
    case Group::ArmingLevel:
        bytes.byte3 = fields.levelMask;
        // With no level chosen byte 3 becomes 0, not 255, and the flag lets the caller notice it.
        closed.noArmingLevels = fields.levelMask == 0;
        break;
    case Group::ExitDelay:
    case Group::EntryDelay:
    case Group::AgentRelease:
    case Group::FireOnFloor:
        // NotSet is 255, so an unset choice leaves the byte as unused.
        bytes.byte3 = quint8(fields.choice);
        break;
    case Group::Schedule:
        bytes.byte3 = quint8(bounded(1, fields.schedule, limits.scheduleCount));
        break;
    case Group::OutputState:
        // Output 0 leaves both bytes at 255, which outputOf() reads as none. Output 300 is split
        // into 44 and 1.
        if (const int output = bounded(0, fields.output, limits.outputCount); output != 0) {
            bytes.byte2 = quint8(output % 256);
            bytes.byte3 = quint8(output / 256);
        }
        break;
    default:
        break;
    }
    return closed;
}
