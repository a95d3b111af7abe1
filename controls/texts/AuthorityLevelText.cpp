/*
 * Maps four authority numbers to fixed words; others come back as plain digits, so 0 gives "0",
 * not an empty text.
 */
#include "AuthorityLevelText.h"

QString AuthorityLevelText::name(int authority)
{
    switch (authority) {
    case 251:
        return QStringLiteral("Duress");
    case 252:
        return QStringLiteral("Full");
    case 253:
        return QStringLiteral("Primary");
    case 254:
        return QStringLiteral("Installer");
    default:
        return QString::number(authority);
    }
}
