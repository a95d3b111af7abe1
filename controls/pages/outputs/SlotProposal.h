#pragma once

#include "controls/pages/PageGridColumns.h"

#include <QList>
#include <QSet>
#include <optional>

class KorvelDataSource;
class RecordSet;

// The numbers and slots the add dialogs of the LED, schedule, action and
// holiday pages propose: the first free one in the order the operator
// expects, never one a row already holds. Pure functions over the numbers
// in use, so that every dialog's proposal is one table of cases.
namespace SlotProposal
{

// The lowest number from `from` to `to` that is not taken (the pages' one).
using PageGridColumns::lowestFree;

// A new schedule: the first partition 1..maxPartition holding fewer than
// maxSchedule schedules. Its number is the partition's lowest free one when
// the partition has schedules, else `shown` (the number box keeps its value).
struct Schedule {
    int partition = 0;
    int number = 0;
};
// schedules[p - 1]: the numbers partition p uses.
std::optional<Schedule> schedule(
    const QList<QSet<int>> &schedules, int maxPartition, int maxSchedule, int shown);
// The number the schedule box takes when the operator picks a partition:
// nothing (keep the box) when the partition has none, or all are used.
std::optional<int> scheduleNumberFor(const QSet<int> &numbers, int maxSchedule);

// A new action. The kind the operator clicked stands unless its slots are
// full: all maxPartition x 40 menu outputs bound gives an access code, all
// codes bound gives a menu output.
enum class ActionKind { MenuOutput = 0, AccessCode = 1 };
constexpr int MenuOutputsPerPartition = 40;
ActionKind actionKind(ActionKind clicked, int menuActions, int codeActions, int maxPartition,
    int defaultCodeCount, int maxAccessCode);
// The lowest access code from defaultCodeCount to maxAccessCode - 1 without an action.
std::optional<int> accessCode(const QSet<int> &codes, int defaultCodeCount, int maxAccessCode);
// The first partition with a free menu output and its lowest free output.
struct MenuOutput {
    int partition = 0;
    int output = 0;
};
// outputs[p - 1]: the outputs of partition p that have an action.
std::optional<MenuOutput> menuOutput(const QList<QSet<int>> &outputs, int maxPartition);

// A new holiday: the first free slot in the order A1, B1, A2, B2, ... of
// each partition in turn (lists 1 and 2 only, and no list above maxList).
struct Holiday {
    int partition = 0;
    int list = 0;
    int number = 0;
    bool operator==(const Holiday &other) const = default;
};
// taken holds (partition, list, number) of every holiday.
struct HolidayKey {
    int partition;
    int list;
    int number;
    bool operator==(const HolidayKey &other) const = default;
};
std::optional<Holiday> holiday(const QList<HolidayKey> &taken, int maxPartition, int maxList, int maxHoliday);

// The number of lists the new-holiday dialog offers (the letters A to Z).
constexpr int MaxHolidayLists = 26;

} // namespace SlotProposal

// An integer column of the account's one System or Customer row (0 when absent).
namespace AccountValues
{
int system(KorvelDataSource *source, const QString &column);
int panelRevision(KorvelDataSource *source);
// Every row's value of a column, whatever filter the record set has.
QList<QVariant> column(const RecordSet *rows, const QString &field);
} // namespace AccountValues
