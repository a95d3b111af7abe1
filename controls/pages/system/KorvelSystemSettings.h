#pragma once

#include "controls/pages/ProgrammingPage.h"

// The panel-wide options of the system row: buffer report levels, the
// automatic phone test time, RF supervision, volumes, event reporting and
// printing, the clock, the installation type, battery and mains
// supervision, two premises pager ids and the latitude. This page owns the
// "Non UL864 system" box: the host's value sets it silently; an operator's
// click writes it, warns which options it opens or leaves open on every
// page, and switches "Installation Type" and "Battery test interval".
// Below revision 1.6 the pager ids, the latitude and the 24-hour display are
// hidden (and stay bound).
class KorvelSystemSettings : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelSystemSettings(QWidget *parent = nullptr);

    // The caption of the UL 864 box, as the warning quotes it.
    static QString ul864Caption();
    // The twelve options UL 864 forbids, each on its line.
    static QStringList ul864Options();
    // The warning after the operator ticked (true) or cleared the box.
    static QString ul864Warning(bool ticked);

private:
    void onEdited(const QString &property);
};
