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

PageField partition(const char *property, const char *column, const char *label, const char *tip = "")
{
    return PageField::partition(s(property), s(column)).label(s(label)).tip(s(tip));
}
} // namespace

KorvelPartitionReporting::KorvelPartitionReporting(QWidget *parent)
    : PartitionPage(s("Partition Reporting"), parent)
{
    declare(pageLayout())
        .section(s("Latch key"))
        .field(partition("LatchKeyTime", "LatchKeyTime", "&Latch key time:"))
        .section(s("Access code required for"))
        .field(partition("AccessCodeForLights", "AccessCodeRequired4LightControl", "Li&ght control", "xx069"))
        .field(
            partition("AccessCodeForDevice", "AccessCodeRequired4DeviceControl", "&Device control", "xx070"))
        .field(partition("AccessCodeForLatchkey", "AccessCodeRequired4Latchkey", "Latchke&y access", "xx071"))
        .section(s("Reports"))
        .field(partition("ReportPartitionToCentralStation", "PartitionEventReportingEnabled",
            "Report partition events to c&entral station", "xx088"))
        .field(partition(
            "CancelEventCancelsReport", "CancelEventAbortsReport", "&Cancel event cancels report", "xx089"))
        .field(partition("RestoralReportsForReportingGroups", "RestoralReports4AllGroups",
            "Generate res&toral reports for reporting zone types", "xx112"))
        .field(partition("SecondIntrusionCausesReport", "Intrusion1stTripLocal",
            "Second &intrusion causes report", "xx077"))
        .field(partition("SecondFireAlarmEndsReportDelay", "2ndFireAlarmEndsReportingDelay",
            "Second &fire alarm ends reporting delay", "xx090"))
        .column()
        .section(s("Report delays"))
        .field(partition("FireAlarmReportDelay", "FireAlarm2CommDelay",
            "Delay between generated fire alarm and alarm reporting:", "xx014")
                   .range(0, 15))
        .field(partition("StandardAlarmReportDelay", "StandardAlarm2CommDelay",
            "Delay between generated &standard alarm and alarm reporting:", "xx013")
                   .range(1, 120))
        .field(partition("PanicAlarmReportDelay", "PanicAlarm2CommDelay",
            "Delay between generated &panic alarm and alarm reporting:", "xx012")
                   .range(1, 120))
        .section(s("Printing and verification"))
        .field(partition(
            "PrintPartitionEvents", "PrintingPartitionEventsEnabled", " Pri&nt partition events", "xx091"))
        .field(partition("VerifyReportsLocal", "LocalVerificationClosingReport",
            "&Audible verification at close of reports", "xx098"));
    // The check boxes of the reports stand with their box at the right.
    for (const char *property : { "ReportPartitionToCentralStation", "CancelEventCancelsReport",
             "RestoralReportsForReportingGroups", "SecondIntrusionCausesReport",
             "SecondFireAlarmEndsReportDelay", "PrintPartitionEvents", "VerifyReportsLocal" }) {
        if (auto *box = qobject_cast<TFCheckbox *>(fieldControl(s(property))))
            box->setAlignment(TFCheckbox::RightJustify);
    }
    finishDeclaration();
}
