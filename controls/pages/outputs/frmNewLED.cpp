#include "frmNewLED.h"

#include "platform/db/RecordSet.h"

frmNewLED::frmNewLED(QWidget *parent)
    : NewNumberDialog(
        { QStringLiteral("ADD NEW"), QStringLiteral("ntrLED"), QStringLiteral("&LED Number:"),
            QStringLiteral("LEDindex"), QStringLiteral("LED number %1 has already been assigned.") },
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, parent)
{
}

void frmNewLED::reject()
{
    // Closing the window is "Ok": the number is checked all the same.
    ok();
}
