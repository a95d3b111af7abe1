#pragma once

#include "RecordGroup.h"

// The LEDs of panel revision 1.6 (tblLED): the bus module carrying each LED,
// its number there, its function and four bytes of function data. Notes are
// the operators' and survive an upload.
class LedGroup : public RecordGroup
{
public:
    LedGroup();

    // A module id text as its three bytes: pairs of hexadecimal digits,
    // reading stops at the first character that is none; a pair with no
    // digit gives 0.
    static QByteArray moduleIdBytes(const QString &text);
};
