#pragma once

#include "CodedValue.h"

// What a programmable output does when its conditions hold (the statement's
// Response): a partition's siren or strobe, or one of the output actions.
class OutputResponse
{
public:
    // "Not set", the sirens and strobes of the account's partitions, then
    // the actions 33 to 40.
    static CodedValueList list(int partitionCount);

    static constexpr int NotSet = 0;
    // A strobe's code is its partition plus 16, so sirens and strobes stay
    // apart for partitions 1 to 16.
    static constexpr int StrobeOffset = 16;
};
