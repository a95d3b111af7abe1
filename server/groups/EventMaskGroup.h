#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"

#include <array>

// Where the panel reports each event (tblEventReportingMask): phones,
// printer, history, pager, buddy and priority, one mask per event, system
// events under partition 0 and partition events per partition. The number of
// specific types of each general type depends on the panel revision; this
// layout is that of revisions before 1.3. A download needs the complete
// table in key order.
class EventMaskGroup : public DataGroup
{
public:
    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    QString GetUploadTitle() const override;
    QString GetDownloadTitle() const override;
    int ReplyLength(uint8_t, uint16_t) const override { return 8; }

    // Writes the layout's number of specific types of general types 0 to 19.
    virtual void FillSpecificTypeCounts();

    struct Event {
        int partition;
        int general;
        int specific;
    };
    // Every event of the layout in the order the panel and the table share.
    QList<Event> events();

protected:
    std::array<quint16, 20> SpecificTypeCounts {};

private:
    KeptNotes m_notes;
};
