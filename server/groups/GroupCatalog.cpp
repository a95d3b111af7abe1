/*
 * Builds the ordered list of steps from which a call's data groups are made. Each step holds a
 * function that creates fresh groups for a variant and direction, and an empty vector means that
 * the step adds nothing. The steps here are merged with those of ProgrammingGroupSteps by their
 * order number.
 */
#include "GroupCatalog.h"

#include "AccessCodeGroup.h"
#include "BuddyGroup.h"
#include "ClearHistoryGroup.h"
#include "PartitionGroup.h"
#include "PhoneGroup.h"
#include "ProgrammingGroupSteps.h"
#include "SensorGroup16.h"
#include "SetTimeGroup.h"
#include "SystemGroup13.h"
#include "SystemGroup16.h"

#include <algorithm>

namespace
{
// The fold creates the groups from left to right. They are pushed one by one because a unique_ptr
// cannot be copied out of an initializer list.
template<typename... Groups> GroupVector groups()
{
    GroupVector list;
    (list.push_back(std::make_unique<Groups>()), ...);
    return list;
}

GroupVector systemGroup(TransferVariant variant, int)
{
    switch (variant) {
    case TransferVariant::Rev13:
        return groups<SystemGroup13>();
    case TransferVariant::Rev16:
        return groups<SystemGroup16>();
    default:
        return groups<SystemGroup>();
    }
}

// Rev13 shares the base sensor group. BuddyGroup follows the sensors on an upload only.
GroupVector sensorGroups(TransferVariant variant, int direction)
{
    GroupVector list = variant == TransferVariant::Rev16 ? groups<SensorGroup16>() : groups<SensorGroup>();
    if (direction == GroupTransfer::Upload)
        list.push_back(std::make_unique<BuddyGroup>());
    return list;
}

// The list is already built when it gets here; in another direction its groups are simply
// destroyed.
GroupVector onlyIn(int wanted, int direction, GroupVector list)
{
    return direction == wanted ? std::move(list) : GroupVector();
}
} // namespace

QList<GroupListStep> GroupCatalog::steps()
{
    using S = GroupListStep::Selection;
    QList<GroupListStep> list = {
        { 1, QStringLiteral("PanelTransferMode"), systemGroup },
        { 2, QStringLiteral("PartitionTransferMode"),
            [](TransferVariant, int) { return groups<PartitionGroup>(); } },
        { 3, QStringLiteral("PhoneTransferMode"), [](TransferVariant, int) { return groups<PhoneGroup>(); } },
        { 4, QStringLiteral("AccessCodeTransferMode"),
            [](TransferVariant, int) { return groups<AccessCodeGroup>(); } },
        { 5, QStringLiteral("SensorTransferMode"), sensorGroups },
        { 18, QStringLiteral("PanelTransferMode"),
            [](TransferVariant, int d) {
                return onlyIn(GroupTransfer::Download, d, groups<SetTimeGroup>());
            } },
        { 19, QStringLiteral("ClearEventBuffer"),
            [](TransferVariant, int d) {
                return onlyIn(GroupTransfer::Commands, d, groups<ClearHistoryGroup>());
            },
            S::Flag },
    };
    list += ProgrammingGroupSteps::steps();
    // An appended step of order 10 would land between 5 and 18. Being stable, the sort keeps steps
    // of equal order as they were listed.
    std::stable_sort(list.begin(), list.end(),
        [](const GroupListStep &a, const GroupListStep &b) { return a.order < b.order; });
    return list;
}
