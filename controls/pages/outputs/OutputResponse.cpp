/*
 * Builds one list of code and caption pairs in ascending blocks: with two partitions the codes are
 * 0, 1, 2, 17, 18 and then 33 to 40.
 */
#include "OutputResponse.h"

CodedValueList OutputResponse::list(int partitionCount)
{
    CodedValueList list { { NotSet, QStringLiteral("Not set") } };
    for (int n = 1; n <= partitionCount; ++n)
        list.append({ n, QStringLiteral("Siren partition %1").arg(n) });
    for (int n = 1; n <= partitionCount; ++n)
        list.append({ StrobeOffset + n, QStringLiteral("Strobe partition %1").arg(n) });
    // The position sets the code: "Toggle", at index 3, becomes 36.
    const char *actions[] = { "Condition state", "Turn on", "Turn off", "Toggle", "Oneshot A", "Oneshot B",
        "Oneshot C", "Oneshot D" };
    int code = 33;
    for (const char *action : actions)
        list.append({ code++, QString::fromLatin1(action) });
    return list;
}
