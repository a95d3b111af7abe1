#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The 40 menu outputs of every partition (tblMenuOutputControl): the output
// record with its type and the output's text. Notes survive an upload.
class MenuOutputGroup : public DataGroup
{
public:
    static constexpr int kOutputs = 40;

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

private:
    KeptNotes m_notes;
    // Whether the last output record of the upload was stored; its text
    // follows it, possibly in the next slice.
    bool m_outputStored = false;
};
