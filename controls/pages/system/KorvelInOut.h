#pragma once

#include "controls/pages/ProgrammingPage.h"

// The panel's own inputs and outputs: the response times of the seven
// general and eight expansion inputs (shown in seconds, 0.016 a step), the
// direction of general I/O points 1 to 6 (point 7 is an input only), the
// four activation intervals and the output activation delay. No setting
// depends on another; each is limited by its own range.
class KorvelInOut : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelInOut(QWidget *parent = nullptr);
};
