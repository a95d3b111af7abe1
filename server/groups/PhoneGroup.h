#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

// The account's tblPhone rows: four reporting numbers (Type 0, blocks 19 to
// 22), two downloading numbers (Type 1, blocks 23 and 24) and sixteen pagers
// (Type 2, blocks 25 to 40). Notes are the operators' and survive an upload.
class PhoneGroup : public DataGroup
{
public:
    PhoneGroup();

    struct Entry {
        int type;
        int id;
        uint8_t block;
    };
    // The panel's 22 entries in order.
    static QList<Entry> entries();

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t, uint16_t) const override { return 28; }

private:
    static const ItemTable &tableOf(uint8_t block);
    KeptNotes m_notes;
};
