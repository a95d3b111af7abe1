#pragma once

#include "PartitionPage.h"

// The keyfob keys, touchpad panic keys, chime options, RF low-battery
// announcement and zone test time-out of the selected partition. Eight key
// lists offer the key functions 4 to 16; "Lights/Star:" offers 3 "Auxiliary
// panic" before them. A stored key value a list does not offer shows no
// entry and stays in the row until the operator chooses one. NonUL864
// enables the RF low-battery box.
class KorvelPartitionSensors : public PartitionPage
{
    Q_OBJECT

public:
    // The key functions, in list order (values 4 to 16).
    static QList<GridValueItem> keyFunctions();

    explicit KorvelPartitionSensors(QWidget *parent = nullptr);
};
