#pragma once

#include "DataGroup.h"

// The settings that depend on a bus module's capabilities (inputs, relay
// outputs, receiver number, touch-pad brightness), uploaded into the module's
// tblAccessoryModules row (upload only). Which settings a module has is
// known only once the accessory upload has parsed its record, which queues
// the reads here.
class AccessoryDependentGroup : public DataGroup
{
public:
    AccessoryDependentGroup();

    bool BuildUploadRequests(BatchList &batches) override;
    bool ParseReplies(const UploadRecord *records, int count) override;
    int ReplyLength(uint8_t, uint16_t) const override { return 10; }

    // Queues one read per setting the capability bytes announce, in the
    // order 8, 11, 12, 17.
    void QueueModuleReads(uint8_t capability2, uint8_t capability3, int unit);
    int pendingReads() const { return int(m_pending.size()); }

    // The setting kinds a module with these capability bytes has.
    static QList<int> settingKinds(uint8_t capability2, uint8_t capability3);

private:
    QList<QByteArray> m_pending;
};
