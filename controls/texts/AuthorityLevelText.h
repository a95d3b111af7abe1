#pragma once

#include <QString>

// The name of an access code's authority level. The access-code grid and
// the access-code report show the same words.
class AuthorityLevelText
{
public:
    // "Duress", "Full", "Primary", "Installer" for 251 to 254, the number
    // itself for any other.
    static QString name(int authority);
};
