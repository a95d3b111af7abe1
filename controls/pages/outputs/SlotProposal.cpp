/*
 * Computes the proposals of the add dialogs from plain sets of used numbers, and reads the account
 * values such limits come from. The searches go through partitions in ascending order and return
 * nothing when all slots are taken. The readers work on clones without a filter, so the current
 * row and filter of the caller's record set stay as they are.
 */
#include "SlotProposal.h"

#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"

#include <algorithm>

namespace SlotProposal
{

std::optional<int> scheduleNumberFor(const QSet<int> &numbers, int maxSchedule)
{
    if (numbers.isEmpty())
        return std::nullopt;
    return lowestFree(numbers, 1, maxSchedule);
}

std::optional<Schedule> schedule(
    const QList<QSet<int>> &schedules, int maxPartition, int maxSchedule, int shown)
{
    for (int p = 1; p <= maxPartition; ++p) {
        // A partition past the end of the list counts as having no schedules.
        const QSet<int> numbers = p <= schedules.size() ? schedules.at(p - 1) : QSet<int>();
        // Numbers beyond the limit do not make room below it.
        int used = 0;
        // With a limit of 4 and the numbers 1, 2 and 9, only two count as used, so the partition
        // has room and 3 is proposed.
        for (int n : numbers)
            used += n >= 1 && n <= maxSchedule ? 1 : 0;
        if (used >= maxSchedule)
            continue;
        return Schedule { p, scheduleNumberFor(numbers, maxSchedule).value_or(shown) };
    }
    return std::nullopt;
}

ActionKind actionKind(ActionKind clicked, int menuActions, int codeActions, int maxPartition,
    int defaultCodeCount, int maxAccessCode)
{
    // Two partitions give 80 menu outputs. This test comes first, so when both kinds are full the
    // result is AccessCode.
    if (menuActions >= maxPartition * MenuOutputsPerPartition)
        return ActionKind::AccessCode;
    // Both ends count: codes 2 to 99 are 98 codes.
    if (codeActions >= (maxAccessCode - 1) - defaultCodeCount + 1)
        return ActionKind::MenuOutput;
    return clicked;
}

std::optional<int> accessCode(const QSet<int> &codes, int defaultCodeCount, int maxAccessCode)
{
    return lowestFree(codes, defaultCodeCount, maxAccessCode - 1);
}

std::optional<MenuOutput> menuOutput(const QList<QSet<int>> &outputs, int maxPartition)
{
    for (int p = 1; p <= maxPartition; ++p) {
        const QSet<int> used = p <= outputs.size() ? outputs.at(p - 1) : QSet<int>();
        if (const auto free = lowestFree(used, 1, MenuOutputsPerPartition))
            return MenuOutput { p, *free };
    }
    return std::nullopt;
}

std::optional<Holiday> holiday(const QList<HolidayKey> &taken, int maxPartition, int maxList, int maxHoliday)
{
    const int lists = std::min({ maxList, MaxHolidayLists, 2 });
    for (int p = 1; p <= maxPartition; ++p) {
        for (int h = 1; h <= maxHoliday; ++h) {
            // The list is the innermost loop, so with only A1 taken the next proposal is B1, not
            // A2.
            for (int list = 1; list <= lists; ++list) {
                if (!taken.contains(HolidayKey { p, list, h }))
                    return Holiday { p, list, h };
            }
        }
    }
    return std::nullopt;
}

} // namespace SlotProposal

namespace AccountValues
{

namespace
{
int firstRowValue(RecordSet *rows, const QString &column)
{
    if (!rows || !rows->isOpen() || rows->recordCount() == 0)
        return 0;
    const std::unique_ptr<RecordSet> row = rows->clone();
    row->clearFilter();
    row->moveFirst();
    // A missing column reads as 0, just as a missing row does.
    if (row->isEOF() || row->fieldIndex(column) < 0)
        return 0;
    return row->value(column).toInt();
}
} // namespace

int system(KorvelDataSource *source, const QString &column)
{
    return source ? firstRowValue(source->System(), column) : 0;
}

int panelRevision(KorvelDataSource *source)
{
    return source ? firstRowValue(source->Customer(), QStringLiteral("PanelRevision")) : 0;
}

QList<QVariant> column(const RecordSet *rows, const QString &field)
{
    QList<QVariant> values;
    if (!rows || !rows->isOpen())
        return values;
    const std::unique_ptr<RecordSet> all = rows->clone();
    all->clearFilter();
    for (all->moveFirst(); !all->isEOF(); all->moveNext())
        values << all->value(field);
    return values;
}

} // namespace AccountValues
