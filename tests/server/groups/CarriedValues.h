/*
 * Predicts, as text, what a column of an account's row holds after a trip to the panel and back,
 * so that a test can compare it with the row really read. The function carried tries the rules of
 * the individual tables first, and a column that none of them settles falls through to
 * GroupTestAccount::normal. The rules work on integers, where NULL counts as 0, while normal keeps
 * it as the text NULL.
 */
#pragma once

#include "GroupTestAccount.h"
#include "tools/panelsim/SimRecordGroup.h"

// What the programming groups' records carry of an account's rows.
namespace CarriedValues
{
// A missing column and NULL both count as unset; otherwise any nonzero number is set, so -1 and 1
// mean the same.
inline bool isFlag(const QVariantMap &row, const QString &column)
{
    return !row.value(column).isNull() && row.value(column).toInt() != 0;
}

// What an account's value becomes after a download and an upload: the
// panel's records keep only what their bytes carry. Returns "skip" for a
// column the panel does not carry for the row.
inline QString carried(const QString &table, const ColumnDef &column, const QVariantMap &row)
{
    const QString name = column.name;
    const QVariant value = row.value(name);
    const auto number = [&](int n) { return QString::number(n); };
    if (table == QLatin1String("tblOutputStatement")) {
        // Only the low six bits survive: 70 (0x46) comes back as 6.
        if (name == QLatin1String("Response"))
            return number(value.toInt() & 0x3F);
        if (name == QLatin1String("Operator"))
            return number(value.toInt() != 0 ? 1 : 0);
    }
    if (table == QLatin1String("tblOutputConditions")) {
        // Type and inversion share one byte, the type in the low seven bits and the inversion in
        // the top one. Type 5 inverted gives 0x85, which reads back as 5 and true.
        const int header = (row.value(QStringLiteral("ConditionType")).toInt() & 0x7F)
            | (isFlag(row, QStringLiteral("Inverted")) ? 0x80 : 0);
        if (name == QLatin1String("ConditionType"))
            return number(header & 0x7F);
        // 0xFF is the exception: type 127 with Inverted set comes back as not inverted, although
        // its top bit is set.
        if (name == QLatin1String("Inverted"))
            return header == 0xFF || !(header & 0x80) ? QStringLiteral("false") : QStringLiteral("true");
    }
    if (table == QLatin1String("tblEventAlarmPriority")) {
        // Two bits remain of the delay and four of the priority, so a delay of 5 becomes 1 and a
        // priority of 18 becomes 2.
        if (name == QLatin1String("ReportingDelay"))
            return number(value.toInt() & 3);
        if (name == QLatin1String("Priority"))
            return number(value.toInt() & 15);
    }
    if (table == QLatin1String("tblSchedule") && name == QLatin1String("OpenCloseSchedule"))
        return number(value.toInt() != 0 ? 1 : 0);
    if (table == QLatin1String("tblAccessoryModules")) {
        static const QStringList moduleColumns { "BusNumber", "DeviceID", "Partition", "CapabilityByte1",
            "CapabilityByte2", "CapabilityByte3", "CapabilityByte4" };
        // Cards and modules carry opposite columns: a card keeps DockettType and skips the module
        // columns, and a module does the reverse. A NULL FamilyType reads as 0 and so counts as a
        // module.
        const bool card = row.value(QStringLiteral("FamilyType")).toInt() == 1;
        if (name == QLatin1String("DockettType"))
            return card ? value.toString() : QStringLiteral("skip");
        if (moduleColumns.contains(name))
            return card ? QStringLiteral("skip") : value.toString();
        // The settings a module's capability bytes announce.
        const QList<int> kinds
            = SimRecordGroup::moduleSettings(uint8_t(row.value(QStringLiteral("CapabilityByte2")).toInt()),
                uint8_t(row.value(QStringLiteral("CapabilityByte3")).toInt()));
        const QHash<QString, int> kindOf { { "NumberInputs", 8 }, { "ResetSmokePower", 8 },
            { "NumberRelayOutputs", 11 }, { "ReceiverNumber", 12 }, { "TouchPadBrightness", 17 } };
        if (kindOf.contains(name)) {
            // A setting whose kind the capability bytes do not announce is skipped. Of those that
            // pass, just ResetSmokePower is reduced to 0 or 1 here; the others go on to normal.
            if (card || !kinds.contains(kindOf.value(name)))
                return QStringLiteral("skip");
            if (name == QLatin1String("ResetSmokePower"))
                return number(value.toInt() != 0 ? 1 : 0);
        }
    }
    return GroupTestAccount::normal(column, value);
}
} // namespace CarriedValues
