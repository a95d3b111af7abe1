#pragma once

#include "PartitionPage.h"

// The reporting options of the selected partition: report delays, what
// causes or cancels reports, printing, audible verification, the functions
// that need an access code, and the latch key time (which may be empty).
// VerifyReportsLocal reads -1 when ticked and 0 when clear.
class KorvelPartitionReporting : public PartitionPage
{
    Q_OBJECT

public:
    explicit KorvelPartitionReporting(QWidget *parent = nullptr);
};
