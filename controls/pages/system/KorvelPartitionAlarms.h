#pragma once

#include "PartitionPage.h"

class QGroupBox;

// The alarm options of the selected partition: siren time-outs, tamper
// and suspicion handling, no-activity timing, agent release and daily
// trouble reporting. SensorMax builds both agent-release lists ("OFF", then
// zones 1 to SensorMax); a stored zone beyond it loads without error, shows
// no entry and stays in the row until the operator chooses one. NonUL864
// disables the five options UL 864 forbids.
class KorvelPartitionAlarms : public PartitionPage
{
    Q_OBJECT
    // The host's NonUL864 also disables the frame "Agent release delays".
    Q_PROPERTY(bool NonUL864 READ isNonUL864 WRITE setUl864Options)

public:
    explicit KorvelPartitionAlarms(QWidget *parent = nullptr);

    void setUl864Options(bool nonUL864);
    QGroupBox *releaseDelaysFrame() const { return m_releaseDelays; }

private:
    QGroupBox *m_releaseDelays = nullptr;
};
