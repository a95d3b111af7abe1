#pragma once

#include "RecordGroup.h"

// The 40 menu outputs of every partition (tblMenuOutputControl): the output
// record with its type, followed by the output's text. Notes survive an
// upload.
class MenuOutputGroup : public RecordGroup
{
public:
    static constexpr int kOutputs = 40;

    MenuOutputGroup();
};
