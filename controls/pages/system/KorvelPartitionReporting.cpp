/*
 * Builds one settings page for a partition from a chain of field declarations and keeps no state
 * of its own. The constructor ties each property name to a column, a label and mostly a tip, and
 * nothing here loads or stores a value: that is left to PartitionPage. Once the fields exist, some
 * of their controls are looked up again by property name to change their alignment, and
 * finishDeclaration closes the work.
 */
#include "KorvelPartitionReporting.h"

#include "controls/inputs/TFCheckbox.h"
#include "platform/objects/ObjectRegistry.h"

#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPartitionReporting);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

KorvelPartitionReporting::KorvelPartitionReporting(QWidget *parent)
    : PartitionPage(s("Partition Reporting"), parent)
{
    // The first argument is the property and the second the column, and the two often differ:
    // AccessCodeForLights stands for AccessCodeRequired4LightControl. A property renamed here must
    // also be renamed in the loop below if it is listed there. Of the three delays only the fire
    // alarm one admits 0 (0 to 15); the other two run from 1 to 120.
    declare(pageLayout())
        .section(s("Latch key"))
        .field(PageField::partition("LatchKeyTime", "LatchKeyTime", "&Latch key time:"))
        .section(s("Access code required for"))
        .field(PageField::partition(
            "AccessCodeForLights", "AccessCodeRequired4LightControl", "Li&ght control", "xx069"))
        .field(PageField::partition(
            "AccessCodeForDevice", "AccessCodeRequired4DeviceControl", "&Device control", "xx070"))
        .field(PageField::partition(
            "AccessCodeForLatchkey", "AccessCodeRequired4Latchkey", "Latchke&y access", "xx071"))
        .section(s("Reports"))
        .field(PageField::partition("ReportPartitionToCentralStation", "PartitionEventReportingEnabled",
            "Report partition events to c&entral station", "xx088"))
        .field(PageField::partition(
            "CancelEventCancelsReport", "CancelEventAbortsReport", "&Cancel event cancels report", "xx089"))
        .field(PageField::partition("RestoralReportsForReportingGroups", "RestoralReports4AllGroups",
            "Generate res&toral reports for reporting zone types", "xx112"))
        .field(PageField::partition("SecondIntrusionCausesReport", "Intrusion1stTripLocal",
            "Second &intrusion causes report", "xx077"))
        .field(PageField::partition("SecondFireAlarmEndsReportDelay", "2ndFireAlarmEndsReportingDelay",
            "Second &fire alarm ends reporting delay", "xx090"))
        .column()
        .section(s("Report delays"))
        .field(PageField::partition("FireAlarmReportDelay", "FireAlarm2CommDelay",
            "Delay between generated fire alarm and alarm reporting:", "xx014")
                   .range(0, 15))
        .field(PageField::partition("StandardAlarmReportDelay", "StandardAlarm2CommDelay",
            "Delay between generated &standard alarm and alarm reporting:", "xx013")
                   .range(1, 120))
        .field(PageField::partition("PanicAlarmReportDelay", "PanicAlarm2CommDelay",
            "Delay between generated &panic alarm and alarm reporting:", "xx012")
                   .range(1, 120))
        .section(s("Printing and verification"))
        .field(PageField::partition(
            "PrintPartitionEvents", "PrintingPartitionEventsEnabled", " Pri&nt partition events", "xx091"))
        .field(PageField::partition("VerifyReportsLocal", "LocalVerificationClosingReport",
            "&Audible verification at close of reports", "xx098"));
    // The check boxes of the reports stand with their box at the right.
    for (const char *property : { "ReportPartitionToCentralStation", "CancelEventCancelsReport",
             "RestoralReportsForReportingGroups", "SecondIntrusionCausesReport",
             "SecondFireAlarmEndsReportDelay", "PrintPartitionEvents", "VerifyReportsLocal" }) {
        // A control that is not a TFCheckbox is passed over silently. The three access code boxes
        // are not in the list and keep the alignment they were made with.
        if (auto *box = qobject_cast<TFCheckbox *>(fieldControl(s(property))))
            box->setAlignment(TFCheckbox::RightJustify);
    }
    // Comes last, after the whole chain of fields and the alignment loop; a new field belongs in
    // the chain above this call.
    finishDeclaration();
}
