#pragma once

#include "RecordGroup.h"

// The panel's four buddy transmitters, uploaded into tblBuddy (upload only).
class BuddyGroup : public RecordGroup
{
public:
    BuddyGroup();
};
