/*
 * Supplies the steps that turn a job's transfer-mode columns into data groups. Each step pairs a
 * number and a column name with a factory, which gets the variant and the direction when it is
 * called and returns the groups it created. An empty list from a factory means that the step has
 * nothing to transfer for that variant or direction. Ownership of the groups passes to the caller
 * with the returned list.
 */
#include "ProgrammingGroupSteps.h"

#include "AccessoryDependentGroup.h"
#include "AccessoryGroup.h"
#include "ActionGroup16.h"
#include "AlarmPriorityGroup.h"
#include "BusModuleTextGroup.h"
#include "EventMaskGroup13.h"
#include "EventMaskGroup16.h"
#include "FixedOutputGroup.h"
#include "HistoryGroup.h"
#include "HolidayGroup.h"
#include "LedGroup.h"
#include "MenuOutputGroup.h"
#include "OutputGroup.h"
#include "ProgAuthorityGroup.h"
#include "ScheduleGroup16.h"

namespace
{
// The group is pushed in because a unique_ptr cannot be copied out of an initializer list.
template<typename Group> GroupVector one()
{
    GroupVector list;
    list.push_back(std::make_unique<Group>());
    return list;
}

// Only Rev16 gets the second type; Rev13 and any other variant fall back to Base. A group that
// also differs for Rev13 needs a switch of its own, as in eventMaskGroup().
template<typename Base, typename Rev16> GroupVector byRevision(TransferVariant variant)
{
    return variant == TransferVariant::Rev16 ? one<Rev16>() : one<Base>();
}

GroupVector eventMaskGroup(TransferVariant variant, int)
{
    switch (variant) {
    case TransferVariant::Rev13:
        return one<EventMaskGroup13>();
    case TransferVariant::Rev16:
        return one<EventMaskGroup16>();
    default:
        return one<EventMaskGroup>();
    }
}

// The accessory modules, in an upload the dependent settings their records
// announce, and the bus-module texts.
GroupVector accessoryGroups(TransferVariant, int direction)
{
    GroupVector list;
    auto accessory = std::make_unique<AccessoryGroup>();
    // The plain pointer is taken before the move, which leaves the unique_ptr empty but the object
    // at its address.
    AccessoryGroup *modules = accessory.get();
    list.push_back(std::move(accessory));
    if (direction == GroupTransfer::Upload) {
        auto dependent = std::make_unique<AccessoryDependentGroup>();
        // The accessory group holds a plain pointer to its neighbour, which the list owns, so the
        // two have to stay in the same list for as long as either is used. The accessory group
        // comes first because its records supply what the dependent group reads.
        modules->setDependentGroup(dependent.get());
        list.push_back(std::move(dependent));
    }
    list.push_back(std::make_unique<BusModuleTextGroup>());
    return list;
}
} // namespace

QList<GroupListStep> ProgrammingGroupSteps::steps()
{
    QList<GroupListStep> list = {
        { 6, QStringLiteral("MenuOutputTransferMode"),
            [](TransferVariant, int) { return one<MenuOutputGroup>(); } },
        { 7, QStringLiteral("ScheduleTransferMode"),
            [](TransferVariant v, int) { return byRevision<ScheduleGroup, ScheduleGroup16>(v); } },
        { 8, QStringLiteral("EventMaskTransferMode"), eventMaskGroup },
        { 9, QStringLiteral("AlarmPriorityTransferMode"),
            [](TransferVariant, int) { return one<AlarmPriorityGroup>(); } },
        { 10, QStringLiteral("HolidayTransferMode"),
            [](TransferVariant, int) { return one<HolidayGroup>(); } },
        { 11, QStringLiteral("LEDTransferMode"),
            [](TransferVariant v, int) {
                // Variants other than Rev16 get an empty list, so the step adds no group even when
                // the job selects it.
                return v == TransferVariant::Rev16 ? one<LedGroup>() : GroupVector();
            } },
        { 12, QStringLiteral("ProgramAuthorityTransferMode"),
            [](TransferVariant, int) { return one<ProgAuthorityGroup>(); } },
        { 13, QStringLiteral("AccessoryTransferMode"), accessoryGroups },
        { 14, QStringLiteral("ActionTransferMode"),
            [](TransferVariant v, int) { return byRevision<ActionGroup, ActionGroup16>(v); } },
        { 15, QStringLiteral("ProgramOutputTransferMode"),
            [](TransferVariant, int) { return one<OutputGroup>(); } },
        { 16, QStringLiteral("FixedOutputsTransferMode"),
            [](TransferVariant, int) { return one<FixedOutputGroup>(); } },
        { 17, QStringLiteral("HistoryTransferMode"),
            [](TransferVariant, int d) {
                // History is only read from the panel; a download gets an empty list.
                return d == GroupTransfer::Upload ? one<HistoryGroup>() : GroupVector();
            },
            GroupListStep::Selection::TransferMode, true },
    };
    return list;
}
