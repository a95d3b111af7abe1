#pragma once

#include "RecordGroup.h"

// The eight programmable authority levels of every partition
// (tblAuthorityLevels): what access codes of each level may do. A download
// needs every level of every partition. Notes survive an upload.
class ProgAuthorityGroup : public RecordGroup
{
public:
    ProgAuthorityGroup();
};
