#pragma once

#include "GroupCatalog.h"

// The steps of the call's group list from the menu outputs to the history
// buffer, with the group each transfer variant and direction uses.
class ProgrammingGroupSteps
{
public:
    static QList<GroupListStep> steps();
};
