#pragma once

#include "DataGroup.h"
#include "KeptNotes.h"
#include "RecordLayout.h"

// A data group that is one record per slot of an index space: the layout
// says what the records are, and this one walk builds the reads of an
// upload, stores the replies and builds the writes of a download from it.
class RecordGroup : public DataGroup
{
public:
    explicit RecordGroup(RecordLayout layout);

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

    const RecordLayout &layout() const { return m_layout; }
    // The keys of every slot under the attached limits, segment by segment
    // in upload order.
    QList<QList<int>> allSlots() const;

protected:
    // The first step of an upload: the account's old rows go, their notes
    // are kept when the layout keeps them. False after a log row.
    virtual bool clearOldRows();
    // Runs once the download's rows are open; false stops the download.
    virtual bool prepareDownload() { return true; }
    // The reads of one slot and the reply bytes they ask for.
    virtual QByteArray readsOf(int segment, const QList<int> &key, int *replyLength) const;
    // The pieces that write one slot (each travels whole in one body): row
    // is the slot's row, or null when the slot is written empty. False when
    // the slot cannot be written.
    virtual bool writesOf(
        int segment, const QList<int> &key, const RecordSet *row, QList<QByteArray> &pieces);
    // Stores one reply record; false when it is not what the group expects.
    virtual bool storeRecord(const UploadRecord &record);
    // The bytes of a field of kind Group for the current row; false when
    // the row cannot be written.
    virtual bool groupBytes(const RecordSet &row, QByteArray &data);
    KeptNotes &notes() { return m_notes; }
    // Whether a reply record's data length is one the layout takes; logs
    // the bad length when it is not.
    bool lengthAccepted(const UploadRecord &record) const;
    // The key of a reply record, read from its index bytes.
    QList<int> keyOf(const UploadRecord &record) const;
    // The row a reply record stores: AccountId, key, fields, kept notes.
    SqlStatements::Assignments rowOf(const UploadRecord &record, const QList<int> &key) const;
    // The data bytes of the current row, field by field; false when a
    // field cannot be written.
    bool dataOf(const RecordSet &row, QByteArray &data);
    // The account's rows of the table in key order for a download; null
    // after a log row.
    std::unique_ptr<RecordSet> openRows();
    // The head of a slot's text element.
    QByteArray textHead(int segment, const QList<int> &key) const;
    PanelLimits limits() const { return context().limits ? *context().limits : PanelLimits(); }

private:
    RecordLayout m_layout;
    KeptNotes m_notes;
    // Whether the last record of the upload was stored; its text follows
    // it, possibly in the next slice.
    bool m_recordStored = false;
};
