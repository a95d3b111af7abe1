#pragma once

#include "DataGroup.h"

class AccessoryDependentGroup;

// The accessory modules (tblAccessoryModules): the bus modules (family 2)
// with their capability bytes and, in downloads, the settings that depend on
// them, and the plug-in cards (family 1). In an upload the dependent settings
// are read by the linked AccessoryDependentGroup.
class AccessoryGroup : public DataGroup
{
public:
    AccessoryGroup();

    bool BuildUploadRequests(BatchList &batches) override;
    bool BuildDownload(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t first, uint16_t id) const override;

    void setDependentGroup(AccessoryDependentGroup *group) { m_dependent = group; }

private:
    AccessoryDependentGroup *m_dependent = nullptr;
};
