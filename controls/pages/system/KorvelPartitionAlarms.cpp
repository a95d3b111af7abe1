/*
 * Declares the alarm options of one partition on top of PartitionPage, and adds to the page's UL
 * 864 handling a frame that is switched as a whole. The constructor declares the fields in
 * sections, picks up the frame of the agent release delays on the way, binds the UL 864 setting
 * and then finishes the declaration. setUl864Options() uses that frame, so it depends on the
 * constructor having got that far.
 */
#include "KorvelPartitionAlarms.h"

#include "platform/objects/ObjectRegistry.h"

#include <QGroupBox>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPartitionAlarms);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// The list is declared empty because its entries depend on the SensorMax limit, which the rule is
// given by name. OFF is stored as 0 and put first, so that "no zone" can be chosen.
PageField agentRelease(const char *property, const char *column, const char *label, const char *tip)
{
    return PageField::partition(property, column, label, tip)
        .values({})
        .whenUnoffered(PageField::Unoffered::ShowNone)
        .rule(PageRule::upToLimit(s("SensorMax")).startingWith({ { 0, s("OFF") } }))
        .ul864Forbidden();
}
} // namespace

// True means the panel is not held to UL 864, and so enables the restricted options. The base
// state covers the fields marked ul864Forbidden(); the section frame is not a field and has to be
// switched here.
void KorvelPartitionAlarms::setUl864Options(bool nonUL864)
{
    setNonUL864(nonUL864);
    // The frame of the two delays goes with them.
    m_releaseDelays->setEnabled(nonUL864);
}

KorvelPartitionAlarms::KorvelPartitionAlarms(QWidget *parent)
    : PartitionPage(s("Partition Alarms"), parent)
{
    // Unlike the system pages, which call declare() without arguments, this one builds into the
    // layout supplied by PartitionPage.
    PageBuilder page = declare(pageLayout());
    // The exterior siren choice is stored in a column with the opposite sense,
    // InstantExteriorSiren: 0 keeps the 15 second delay and 1 means none.
    page.section(s("Sirens"))
        .field(PageField::partition("SirenTimeOut", "SirenTimeOut", "&Siren time out:", "xx002").range(1, 30))
        .field(PageField::partition(
            "ExteriorSirenDelay", "InstantExteriorSiren", "Exterior siren delay", "xx113")
                   .options({ { 0, s("15 Se&conds") }, { 1, s("N&one") } }))
        .section(s("Troubles"))
        .field(PageField::partition(
            "LTimeEnabled", "LTimeAnnunciationEnabled", "A&nnunciate troubles at reporting time", "xx108")
                   .ul864Forbidden())
        .field(PageField::partition("LReportTime", "LTime", "&Daily trouble reporting time:", "xx001"))
        .section(s("Trips"))
        .field(PageField::partition("SecondGroupTrip", "2TripGroup1stTripLocal",
            "1st trip is &local alarm, 2nd trip reports event", "xx080"))
        .field(PageField::partition("SensorTamper24Hour", "24HourSensorTamper",
            "&Generate alarms for unarmed tamper signals", "xx079"))
        .column()
        .section(s("Agent release"))
        .field(agentRelease("AgentRelease1", "AgentReleaseZone1", "Agent release zone #&1:", "xx122"))
        .field(agentRelease("AgentRelease2", "AgentReleaseZone2", "Agent release zone #&2:", "xx123"))
        .section(s("No activity"))
        .field(PageField::partition(
            "NoActivityTime", "NoActivityThreshold", "No activity tri&pped after:", "xx009")
                   .range(0, 24))
        .field(PageField::partition("NoActivityDelay", "NoActivityPreAlarmDelay",
            "Dela&y between no activity trip and alarm:", "xx010")
                   .range(1, 10))
        .section(s("Agent release delays"));
    // The chain is broken here to catch the section just opened. Taken any later, after "Keypad
    // and suspicion" is opened, this would be the wrong frame, and setUl864Options() would disable
    // the keypad options instead of the delays.
    m_releaseDelays = page.currentSection();
    // Both delays may be 0, and each is marked ul864Forbidden() itself in addition to the
    // switching of their frame.
    page.field(
            PageField::partition("ManualAgentReleaseDelay", "AgentManReleaseDelayTime", "&Manual:", "xx125")
                .range(0, 30)
                .ul864Forbidden())
        .field(PageField::partition(
            "AutomaticAgentReleaseDelay", "AgentAutoReleaseDelayTime", "&Automatic:", "xx124")
                   .range(0, 60)
                   .ul864Forbidden())
        .section(s("Keypad and suspicion"))
        .field(PageField::partition("KeystrokeViolationAlarm", "KeystrokeViolationEnabled",
            "Enable &keystroke violation alarm", "xx076"))
        .field(PageField::partition("AlarmSuspicionGroupTrip", "SuspicionAlarmDelayed",
            "Generate alarm for s&uspicion trips", "xx078"))
        .field(PageField::partition("SuspicionGroupDelay", "SuspicionDelayTime",
            "Delay between suspicion zone trip and alarm g&enerated:", "xx015")
                   .range(1, 15))
        .section(s("Fire"))
        .field(PageField::partition("DisableFireTimeout", "FireSirenTimeoutDisabled",
            "Disable siren &time out for Fire alarms", "xx081")
                   .ul864Forbidden())
        .field(PageField::partition("FireTamperIsAlarm", "FireZoneTamperIsAlarm",
            "Tamper signals from &fire zones are alarms", "xx083"));
    bindPageProperty(s("NonUL864"), s("System"), s("NonUL864System"));
    // NonUL864 is passed by name because it is a page property and not one of the declared fields.
    // This comes last, once all fields and the page property are in place.
    finishDeclaration({ s("NonUL864") });
}
