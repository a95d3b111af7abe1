#pragma once

#include <QString>

// How the server names a panel's type and revision in its status and log
// texts.
namespace PanelIdentity
{
// "Unrecognized" for a type the server does not serve.
QString typeName(int type);
// "Unknown" for an unrecognised type or revision.
QString revisionName(int type, int revision);
// The log text of a panel whose type or revision is not the account's.
QString mismatchText(int accountType, int accountRevision, int type, int revision);
} // namespace PanelIdentity
