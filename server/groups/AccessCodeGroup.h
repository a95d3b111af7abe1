#pragma once

#include "RecordGroup.h"

// The account's access codes (tblAccess), one per code slot of the panel:
// the code record (group 2) and the user text (text type 6). Notes are the
// operators' and survive an upload.
class AccessCodeGroup : public RecordGroup
{
public:
    AccessCodeGroup();
};
