#pragma once

#include "CodedValue.h"
#include "OutputBusModule.h"

#include <QList>
#include <QString>
#include <optional>

// One condition of a programmable output statement: a condition type and
// seven type-specific bytes (ConditionByte2 to ConditionByte8, 255 = unused
// or any). The type's dialog group says what the bytes hold:
//
//   group           byte 2      byte 3        byte 4       byte 5     bytes 6-8
//   alarm source    partition   zone low      zone high    zone type  bus device
//   alarm kind      partition   zone low      zone high    -          bus device
//   zone event      partition   zone low      zone high    zone type  -
//   fire trouble    partition   zone low      zone high    -          -
//   key press       partition   zone low      zone high    key code   keypad device
//   arming level    partition   level mask
//   exit delay, entry delay, schedule, agent release, fire on floor:
//                   partition   the choice
//   partition only  partition
//   output state    output low  output high
//
// The readers (partitionOf, zoneOf, busDeviceOf, outputOf) tell what the
// bytes say, for anyone who words them (the reports). show() turns the bytes
// into the values the condition dialog shows, and close() turns those back
// into bytes; the dialog's widgets only show these values.
class OutputCondition
{
public:
    struct Bytes {
        quint8 byte2 = 255;
        quint8 byte3 = 255;
        quint8 byte4 = 255;
        quint8 byte5 = 255;
        quint8 byte6 = 255;
        quint8 byte7 = 255;
        quint8 byte8 = 255;
        bool operator==(const Bytes &) const = default;
    };

    enum class Group {
        NoData,
        AlarmSource,
        AlarmKind,
        ZoneEvent,
        FireTrouble,
        KeyPress,
        PartitionOnly,
        ArmingLevel,
        ExitDelay,
        EntryDelay,
        Schedule,
        OutputState,
        AgentRelease,
        FireOnFloor,
    };
    // The trigger options, numbered as the dialog's option buttons.
    enum class Source { Zone = 0, BusDevice = 1, ZoneType = 2, Any = 3 };

    // What the dialog takes from the account.
    struct Limits {
        int partitionCount = 0;
        int zoneCount = 0; // SensorCount
        int scheduleCount = 0; // ScheduleCount
        int outputCount = 0; // ProgrammableOutputStatementCount
        int panelRevision = 0;
    };

    using ListEntry = CodedValue;
    using List = CodedValueList;

    // The condition types; 29 and 30 exist above panel revision 5 only.
    static constexpr int NotProgrammed = 127;
    static Group groupOf(int conditionType, int panelRevision);
    // The condition type lists, codes 0 to 28, 29 and 30 above revision 5,
    // then 127: in the output page's words, or in the details dialog's (its
    // own order and capitals).
    enum class TypeWording { Page, DetailsDialog };
    static List typeList(int panelRevision, TypeWording wording);
    // The details dialog names a type above the highest it offers (127
    // excepted) "Unknown" and opens no condition dialog for it.
    static bool isOfferedType(int conditionType, int panelRevision);
    // The trigger options a group offers, in the dialog's order from left to
    // right; none for the groups without a choice of source.
    static QList<Source> sourcesOf(Group group);
    // Every group but output state and no data names a partition in byte 2.
    static bool hasPartition(Group group);
    // The lowest partition the dialog accepts: 0 ("any") but for agent release.
    static int partitionMinimum(Group group);

    // What the bytes say.
    // The partition; none for any (255).
    static std::optional<int> partitionOf(const Bytes &bytes);
    // The zone of bytes 3 and 4; none when both are 255. A high byte above
    // 127 reads as zone 0, any zone.
    static std::optional<int> zoneOf(const Bytes &bytes);
    // The bus device of bytes 6 to 8; none when all three are 255.
    static std::optional<qint32> busDeviceOf(const Bytes &bytes);
    // The output of bytes 2 and 3; none when byte 3 is above 127.
    static std::optional<int> outputOf(const Bytes &bytes);

    // The dialog's lists, in their order.
    static List keyPressList();
    static List zoneTypeList();
    static List exitDelayList();
    static List entryDelayList();
    static List agentReleaseList();
    // Floors 1 to 20 and sub floors up to revision 3, 1 to 90 and sub floors above.
    static List floorList(int panelRevision);
    // The bus devices: "Not programmed", every module (only the keypads for
    // a key press), "Add ID".
    static List busDeviceList(const QList<OutputBusModule> &modules, bool keypadsOnly);

    // A stored value a list lacks is kept: the list gains an entry "Unknown"
    // carrying it. Returns the list to show.
    static List withValue(List list, int value);
    // A stored bus device the account lacks is kept the same way, as the id
    // and " - Programmed device not listed".
    static List withBusDevice(List list, qint32 deviceId);
    // The id asked for after "Add ID": its entry directly behind "Add ID",
    // replacing the one there. Returns its value; 0 (cancelled) gives "Not
    // programmed".
    static int addBusDevice(List &list, qint32 deviceId);

    static constexpr qint32 NoDevice = 16777215;
    static constexpr int AddIdValue = 0;
    static constexpr int NoZoneType = 254;
    static constexpr int AnyKey = 255;
    static constexpr int NotSet = 255;

    // The values the dialog shows for one condition, and takes back on Close.
    struct Fields {
        Group group = Group::NoData;
        int partition = 0; // 0 = any
        Source source = Source::Any;
        int zone = 0; // 0 = any
        List busDevices;
        qint32 busDevice = NoDevice;
        List zoneTypes;
        int zoneType = NoZoneType;
        List keyPresses;
        int keyCode = AnyKey;
        quint8 levelMask = 0; // bits 6 and 7 have no box and are carried
        List choices; // exit delay, entry delay, agent release or floor
        int choice = NotSet;
        int schedule = 1;
        int output = 0; // 0 = none
    };
    static Fields show(
        int conditionType, const Bytes &bytes, const Limits &limits, const QList<OutputBusModule> &modules);

    struct Closed {
        Bytes bytes;
        bool noArmingLevels = false; // an arming level condition with no level chosen
    };
    // Bytes 2 to 8 start as 255 and take only what the group holds. The
    // numbers are kept in their boxes' ranges first.
    static Closed close(const Fields &fields, const Limits &limits);

    // The ranges of the dialog's number boxes.
    static int bounded(int minimum, int value, int maximum);
};
