/*
 * A plain switch over the codes 1 to 6: code 2 gives "1.1" but 3 gives "1.3", and 0 or 7 gives an
 * empty string.
 */
#include "PanelRevision.h"

QString panelRevisionCodeText(int revision)
{
    switch (revision) {
    case 1:
        return QStringLiteral("Beta");
    case 2:
        return QStringLiteral("1.1");
    case 3:
        return QStringLiteral("1.3");
    case 4:
        return QStringLiteral("1.4");
    case 5:
        return QStringLiteral("1.5");
    case 6:
        return QStringLiteral("1.6");
    default:
        return QString();
    }
}
