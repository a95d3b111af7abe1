#pragma once

#include "controls/pages/ProgrammingPage.h"

class KorvelProgCadence;

// The system-wide alarm sounding options: voice and evacuation messages,
// fire alarm silencing, which fire alarm the touchpads announce, fire in
// all partitions, the strobe type, the siren cadences and the 32-step
// programmable cadence. Outside UL 864 the all-partitions and earliest-fire
// boxes may be changed; the earliest-fire box also needs revision 1.3 or
// later, which the page reads from the customer row each time it gets its
// data source (at every showing).
class KorvelAlarms : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelAlarms(QWidget *parent = nullptr);

    KorvelProgCadence *cadence() const { return m_cadence; }
    // The panel revision read with the data source (0 before).
    int panelRevision() const { return panelRev(); }

protected:
    void dataSourceChanged() override;

private:
    KorvelProgCadence *m_cadence;
};
