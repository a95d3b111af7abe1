#pragma once

#include "RecordGroup.h"

#include <array>

// Where the panel reports each event (tblEventReportingMask): phones,
// printer, history, pager, buddy and priority, one mask per event, system
// events under partition 0 and partition events per partition. The number of
// specific types of each general type depends on the panel revision; this
// layout is that of revisions before 1.3. A download needs the complete
// table in key order.
class EventMaskGroup : public RecordGroup
{
public:
    // The number of specific types of general types 0 to 19.
    using SpecificTypeCounts = std::array<int, 20>;

    EventMaskGroup();

    struct Event {
        int partition;
        int general;
        int specific;
    };
    // Every event of the layout in the order the panel and the table share.
    QList<Event> events() const;

protected:
    explicit EventMaskGroup(const SpecificTypeCounts &counts);
};
