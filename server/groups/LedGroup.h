#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The LEDs of panel revision 1.6 (tblLED): the bus module carrying each LED,
// its number there, its function and four bytes of function data. Notes are
// the operators' and survive an upload.
class LedGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 15; }

    // A module id text as its three bytes: pairs of hexadecimal digits,
    // reading stops at the first character that is none; a pair with no
    // digit gives 0.
    static QByteArray moduleIdBytes(const QString &text);

private:
    KeptNotes m_notes;
};
