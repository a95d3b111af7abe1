#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The account's access codes (tblAccess), one per code slot of the panel:
// the code record (group 2) and the user text (text type 6). Notes are the
// operators' and survive an upload.
class AccessCodeGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

private:
    KeptNotes m_notes;
    // Whether the last code record of the upload was stored; its user text
    // follows it, possibly in the next slice.
    bool m_codeStored = false;
};
