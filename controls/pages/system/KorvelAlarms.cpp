/*
 * Declares the system-wide alarm page in its constructor: two columns of options, then a third
 * holding the cadence editor. The fields are bound to columns of the system row, and the UL 864
 * setting is bound to the page itself instead of to a control. The one step left for later is the
 * panel revision, which dataSourceChanged() takes from the customer row because the rule on the
 * earliest-fire box needs it.
 */
#include "KorvelAlarms.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/KorvelProgCadence.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"

KORVEL_REGISTER_CLASS(KorvelAlarms);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Built once, on first use, and shared by the medical, police and auxiliary lists. The numbers are
// the stored values and start at 1, so a stored 0 matches no entry.
const QList<GridValueItem> &cadences()
{
    static const QList<GridValueItem> list { { 1, s("Temporal 3") }, { 2, s("Modulated") },
        { 3, s("Alternate Modulated") }, { 4, s("Fast Modulated") }, { 5, s("Steady") },
        { 6, s("Programmable") } };
    return list;
}

// The three siren lists differ only in names, label and tip. ShowNone covers a stored value that
// is not among the six cadences, so that no cadence is shown in its place.
PageField cadenceList(const char *property, const char *column, const char *label, const char *tip)
{
    return PageField::system(property, column, label, tip)
        .values(cadences())
        .whenUnoffered(PageField::Unoffered::ShowNone);
}
} // namespace

// The cadence editor is created before the body runs because four fields place this same widget.
// Each of them binds to a different property, byte1 to byte4, and together the four bytes hold the
// 32 steps, eight to a byte.
KorvelAlarms::KorvelAlarms(QWidget *parent)
    : ProgrammingPage(parent)
    , m_cadence(new KorvelProgCadence(this))
{
    setValidation({ s("Alarm") });
    m_cadence->setObjectName(s("KorvelProgCadence"));

    // Earliest fire alarm first: not in UL 864 mode, and only from revision 1.3 on.
    declare()
        .section(s("Alarm sounding"))
        .field(PageField::system("PlayVoiceAlarmsAtHighVolume", "PlayVoiceAlarmsAtHighVolume",
            "Alarm messages played at &high volume", "17079"))
        .field(PageField::system("PlayFireEvacuationMessage", "PlayEvacMessageDuringFire",
            "Play &evacuation message during fire alarms", "17083"))
        .field(PageField::system(
            "EvacuationMessageCount", "EvacMessageCount", "E&vacuation message count:", "17104")
                   .range(0, 4))
        .field(PageField::system("SecondDisarmCancelsAlarm", "FirstCodeFireSilence",
            "First &disarm silences fire alarm; second disarm cancels the alarm", "17084"))
        .field(PageField::system(
            "Unsilence", "FireUnsilence", "&Unsilence alarm after silencing period", "17126"))
        .field(PageField::system(
            "FireAlarmDelay", "FireAlarmSirenSilenceTime", "&Time fire alarm is silenced:", "17111")
                   .range(15, 999))
        .field(PageField::system("EarliestFireAlarmFirst", "EarliestFireAlarmFirst",
            "Annunciate earliest &fire alarm not the most recent", "17128")
                   .ul864Forbidden()
                   .rule(PageRule::enabledIn(3)))
        .field(PageField::system("SoundFireInAllPartitions", "GlobalFire",
            "Fire alarm in one partition sounds in &all partitions", "17077")
                   .ul864Forbidden())
        .field(PageField::system("StrobeType", "StrobeSyncType", "&System strobe light type :", "17062")
                   .values({ { 1, s("Amseco") }, { 2, s("Wheelock") }, { 3, s("System Sensor") },
                       { 4, s("Gentex") } })
                   .whenUnoffered(PageField::Unoffered::ShowNone))
        .column()
        .section(s("Siren cadences"))
        .field(cadenceList("MedicalCadence", "MedicalAlarmCadence", "&Medical siren cadence:", "17046"))
        .field(cadenceList("PoliceCadence", "PoliceAlarmCadence", "&Police siren cadence:", "17047"))
        .field(cadenceList("AuxilaryCadence", "AuxAlarmCadence", "Au&xiliary siren cadence:", "17048"))
        .column()
        .field(PageField::system(s("CadenceByte1"), s("ProgCadenceByte1")).placed(m_cadence).bindAs("byte1"))
        .field(PageField::system(s("CadenceByte2"), s("ProgCadenceByte2")).placed(m_cadence).bindAs("byte2"))
        .field(PageField::system(s("CadenceByte3"), s("ProgCadenceByte3")).placed(m_cadence).bindAs("byte3"))
        .field(PageField::system(s("CadenceByte4"), s("ProgCadenceByte4")).placed(m_cadence).bindAs("byte4"));
    // Feeds the page's own UL 864 state, on which the two fields marked ul864Forbidden() depend:
    // the earliest-fire and all-partitions boxes.
    bindPageProperty(s("NonUL864"), s("System"), s("NonUL864System"));
    // Names the page property NonUL864 along with the sixteen fields, and does not follow the
    // layout: the message count, for instance, is bound before the evacuation box shown above it.
    // The earliest-fire box comes last, directly after the UL 864 setting that governs it.
    setBindingOrder({ s("EvacuationMessageCount"), s("PlayFireEvacuationMessage"),
        s("SecondDisarmCancelsAlarm"), s("SoundFireInAllPartitions"), s("PlayVoiceAlarmsAtHighVolume"),
        s("MedicalCadence"), s("PoliceCadence"), s("AuxilaryCadence"), s("Unsilence"), s("FireAlarmDelay"),
        s("CadenceByte1"), s("CadenceByte2"), s("CadenceByte3"), s("CadenceByte4"), s("StrobeType"),
        s("NonUL864"), s("EarliestFireAlarmFirst") });
}

void KorvelAlarms::dataSourceChanged()
{
    // The cast gives null both for a cleared source and for an object of another type; the page
    // then keeps the revision it had. With a proper source, a Null or non-numeric revision reads
    // as 0.
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source)
        return;
    // The revision rule of the earliest-fire box follows the customer row.
    setPanelRev(quint8(source->Customer()->value(s("PanelRevision")).toInt()));
}
