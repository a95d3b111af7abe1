#pragma once

#include "DataGroup.h"

// The account's tblSystem row: the panel's system items (block 0x11) and the
// single-record groups 17, 18, 19, 22, 23 and 24. A download also writes the
// account number as item 109 and records which access codes were loaded.
// The layouts of the panel revisions differ only in their item table.
class SystemGroup : public DataGroup
{
public:
    SystemGroup();

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

    const ItemTable &itemTable() const { return *m_items; }

protected:
    explicit SystemGroup(const ItemTable &items);

    // The account's DownloaderAccountNumber, or an empty text.
    QString ReadAccountNumber();
    bool QueueLastLoadUpdates(const RecordSet &system);

private:
    const ItemTable *m_items;
};
