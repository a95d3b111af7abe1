#pragma once

#include "RecordGroup.h"

#include <memory>

// The programmable output statements (tblOutputStatement) and their eight
// conditions each (tblOutputConditions): operator, response with its delayed
// and toggle flags, the conditions and the physical output mapping. The
// conditions are rows of their own table, so the group reads and writes
// their bytes itself. Notes of statements and conditions survive an upload.
class OutputGroup : public RecordGroup
{
public:
    static constexpr int kConditions = 8;
    static constexpr int kRecordLength = 71;

    OutputGroup();
    ~OutputGroup() override;

protected:
    bool clearOldRows() override;
    bool prepareDownload() override;
    bool storeRecord(const UploadRecord &record) override;
    bool groupBytes(const RecordSet &row, QByteArray &data) override;

private:
    KeptNotes m_conditionNotes;
    std::unique_ptr<RecordSet> m_conditions;
};
