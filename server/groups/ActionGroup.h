#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The panel's actions (tblAction): for every menu output of every partition
// and for every access code that can have one, which of the 32 schedules
// drive it. Access codes from the partition count + 1 on have actions.
class ActionGroup : public DataGroup
{
public:
    static constexpr int kMenuOutputs = 40;

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 12; }

protected:
    // The first access code that has an action slot.
    virtual int firstAccessCode() const;

private:
    bool m_keepsNotes = false;
    KeptNotes m_notes;
};
