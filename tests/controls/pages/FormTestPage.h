#pragma once

#include "controls/pages/ProgrammingPage.h"

class KorvelProgCadence;

// A form page used only by the tests: a few fields of each kind and each
// rule, bound to the fixture account's Customer, System and Partition rows.
class FormTestPage : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit FormTestPage(QWidget *parent = nullptr);

    PartitionControl *selector() const { return partitionControl(); }
    KorvelProgCadence *cadence() const { return m_cadence; }
    RecordSetGridView *codes() const { return m_codes; }

protected:
    void dataSourceChanged() override;

private:
    KorvelProgCadence *m_cadence;
    RecordSetGridView *m_codes;
};
