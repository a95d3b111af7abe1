#pragma once

#include "PartitionPage.h"

// The alarm options of the selected partition: siren time-outs, tamper
// and suspicion handling, no-activity timing, agent release and daily
// trouble reporting. SensorMax builds both agent-release lists ("OFF", then
// zones 1 to SensorMax); a stored zone beyond it loads without error, shows
// no entry and stays in the row until the operator chooses one. NonUL864
// disables the five options UL 864 forbids.
class KorvelPartitionAlarms : public PartitionPage
{
    Q_OBJECT

public:
    explicit KorvelPartitionAlarms(QWidget *parent = nullptr);
};
