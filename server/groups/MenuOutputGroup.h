#pragma once

#include "RecordGroup.h"

// The 40 menu outputs of every partition (tblMenuOutputControl): the output
// record with its type and the output's text. Each slot travels as two
// elements, the output record and then its text. Notes survive an upload.
class MenuOutputGroup : public RecordGroup
{
public:
    static constexpr int kOutputs = 40;

    MenuOutputGroup();

    bool BuildUploadRequests(BatchList &batches) override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

protected:
    QByteArray readsOf(int segment, const QList<int> &key, int *replyLength) const override;
    bool writesOf(
        int segment, const QList<int> &key, const RecordSet *row, QList<QByteArray> &pieces) override;
    bool storeRecord(const UploadRecord &record) override;

private:
    // Whether the last output record of the upload was stored; its text
    // follows it, possibly in the next slice.
    bool m_outputStored = false;
};
