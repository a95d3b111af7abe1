/*
 * Turns numeric panel types and revisions into display text and joins two such pairs into one
 * mismatch sentence. The functions keep no state, and unknown numbers give fixed words instead of
 * an error.
 */
#include "PanelIdentity.h"

#include "platform/base/PanelRevision.h"

namespace PanelIdentity
{

QString typeName(int type)
{
    switch (type) {
    case 13:
        return QStringLiteral("Korvel Fire 250");
    case 15:
        return QStringLiteral("Korvel Norwen 132");
    case 16:
        return QStringLiteral("Korvel Commercial 250");
    case 17:
        return QStringLiteral("Korvel Norwen 250");
    case 21:
        return QStringLiteral("Korvel Commercial 500");
    case 22:
        return QStringLiteral("Korvel Fire 500");
    case 23:
        return QStringLiteral("Korvel Fire 132");
    case 24:
        return QStringLiteral("Korvel Commercial 132");
    case 25:
        return QStringLiteral("Korvel Fire 1000");
    default:
        return QStringLiteral("Unrecognized");
    }
}

QString revisionName(int type, int revision)
{
    // The type is checked through its name, so the switch in typeName stays the one list of served
    // types.
    if (typeName(type) == QLatin1String("Unrecognized"))
        return QStringLiteral("Unknown");
    const QString text = panelRevisionCodeText(revision);
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

QString mismatchText(int accountType, int accountRevision, int type, int revision)
{
    // The four texts go into one arg call, which fills the places in a single pass, so a percent
    // sign inside a name is not taken for a place marker.
    return QStringLiteral("Expected a %1 %2.  Panel is a %3 %4.")
        .arg(typeName(accountType), revisionName(accountType, accountRevision), typeName(type),
            revisionName(type, revision));
}
} // namespace PanelIdentity
