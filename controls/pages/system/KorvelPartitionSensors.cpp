/*
 * Builds a partition page in two parts: a frame of nine keyfob lists, and below it the chime, zone
 * test and touchpad options. The lists draw on keyFunctions, which numbers its texts by position,
 * and keyList gives them all the same handling of values they do not offer. Both parts are
 * declared on the same page, each into its own layout. The constructor then binds a system-wide
 * flag, finishes the declaration and fixes the order in which the properties are bound.
 */
#include "KorvelPartitionSensors.h"

#include "platform/objects/ObjectRegistry.h"

#include <QGroupBox>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPartitionSensors);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

PageField keyList(const char *property, const char *column, const char *label, const char *tip,
    const QList<GridValueItem> &items)
{
    // All nine keys are declared through this helper, so a change to ShowNone here changes how
    // each of them treats a stored value outside its list.
    return PageField::partition(property, column, label, tip)
        .values(items)
        .whenUnoffered(PageField::Unoffered::ShowNone);
}
} // namespace

QList<GridValueItem> KorvelPartitionSensors::keyFunctions()
{
    // The position of a text decides the value stored for it, so a text put in the middle would
    // shift the meaning of the values after it in existing rows. New functions belong at the end.
    const char *texts[] = { "Arm to level 1", "Arm to level 2", "Arm to level 3", "Arm to level 4",
        "Arm to level 5", "Arm to closed level", "Arm to closed level, no delay",
        "Arm to closed level, latchkey", "Scroll 0,1,2,3", "All lights on, house code 1",
        "All lights off, house code 1", "All lights toggle, house code 1", "Do nothing" };
    QList<GridValueItem> items;
    // The bound 13 must match the number of texts above. The values start at 4: i = 0 gives 4,
    // "Arm to level 1", and i = 12 gives 16, "Do nothing".
    for (int i = 0; i < 13; ++i)
        items << GridValueItem { i + 4, s(texts[i]) };
    return items;
}

KorvelPartitionSensors::KorvelPartitionSensors(QWidget *parent)
    : PartitionPage(s("Partition Zone"), parent)
{
    const QList<GridValueItem> keys = keyFunctions();
    // Value 3 lies just below the common range, so this list holds 14 entries, 3 to 16, with the
    // panic entry first.
    const QList<GridValueItem> withPanic = QList<GridValueItem> { { 3, s("Auxiliary panic") } } + keys;
    // The nine keys in one frame, three columns of three.
    auto *keyFrame = new QGroupBox(s("Keyfob key assignments"), this);
    auto *keyColumns = new QVBoxLayout(keyFrame);
    // The frame enters the page layout before the other sections are declared into that layout,
    // which puts it above them.
    pageLayout()->addWidget(keyFrame);
    // These fields go into the layout of the frame, not of the page; each column() call starts the
    // next group of three keys.
    declare(keyColumns)
        .field(keyList("KeyfobDisarmKey", "KeyfobDisarmKeyAssign", "&Disarm:", "xx057", keys))
        .field(keyList("KeyfobArmKey", "KeyfobArmKeyAssign", "&Arm:", "xx058", keys))
        .field(keyList("KeyfobLightsKey", "KeyfobLightsKeyAssign", "&Lights:", "xx059", keys))
        .column()
        .field(keyList("KeyfobStarKey", "KeyfobStarKeyAssign", "&Star:", "xx060", keys))
        .field(
            keyList("KeyfobDisarm_LightsKey", "KeyfobDisarmLightsAssign", "Disarm/Li&ghts:", "xx066", keys))
        .field(keyList("KeyfobArm_StarKey", "KeyfobArmStarAssign", "Arm/S&tar:", "xx065", keys))
        .column()
        .field(keyList("KeyfobLights_StarKey", "KeyfobLightStarAssign", "Lig&hts/Star:", "xx061", withPanic))
        .field(keyList("KeyfobArmLevel2Key", "KeyfobDirArmLevel2Assign", "Arm level &2:", "xx064", keys))
        .field(keyList("KeyfobArmLevel3Key", "KeyfobDirArmLevel3Assign", "Arm level &3:", "xx063", keys));
    declare(pageLayout())
        .section(s("Chime and zones"))
        .field(PageField::partition("AnnounceSensorWithChime", "AnnounceSensorTextOnChime",
            "A&nnounce/display zone text with chime", "xx110"))
        .field(PageField::partition(
            "ChimeOnSensorRestoral", "ChimeOnSensorRestoral", "&Chime on zone restoral", "xx111"))
        .field(PageField::partition("InstantRFLowBatteryAnnounce", "InstantAnnunciationRFLowBattery",
            "Announce RF low &battery instantly", "xx114")
                   .ul864Forbidden())
        .field(PageField::partition("CodeForFireKeys", "CodeRequiredSpecialFireTPKeys",
            "&Key/Code needed for special fire touchpad keys", "xx082"))
        .column()
        .section(s("Zone test"))
        .field(PageField::partition("SensorTestTimeOut", "SensorTestTimeOut", "&Zone test time out:", "xx011")
                   .range(5, 120))
        .column()
        .section(s("Touchpad options"))
        .field(PageField::partition(
            "TouchPadAux_MedicalKeys", "TouchPadAuxPanicEnabled", "Enable a&ux/med panic keys", "xx086"))
        .field(PageField::partition(
            "TouchPadPoliceKeys", "TouchPadPolicePanicEnabled", "Enable &police panic keys", "xx085"))
        .field(PageField::partition(
            "TouchPadFireKeys", "TouchPadFirePanicEnabled", "Enable &fire panic keys", "xx087"))
        .field(PageField::partition(
            "TouchPadAux_MedicalAssignment", "AuxMedPanicAssignIsAux", "Aux/Med assignment", "xx084")
                   .options({ { 0, s("&Medical") }, { 1, s("Au&xiliary") } }));
    // The flag comes from the System source and not from the partition row, so it is the same
    // whichever partition is selected.
    bindPageProperty(s("NonUL864"), s("System"), s("NonUL864System"));
    finishDeclaration();
    // This order is separate from the order on screen: SensorTestTimeOut stands before the
    // touchpad options on the page but is bound after them, and NonUL864 comes last.
    // PartitionNumber is listed although no field above declares it.
    setBindingOrder({ s("PartitionNumber"), s("KeyfobDisarmKey"), s("KeyfobArmKey"), s("KeyfobLightsKey"),
        s("KeyfobStarKey"), s("KeyfobDisarm_LightsKey"), s("KeyfobArm_StarKey"), s("KeyfobLights_StarKey"),
        s("KeyfobArmLevel2Key"), s("KeyfobArmLevel3Key"), s("AnnounceSensorWithChime"),
        s("ChimeOnSensorRestoral"), s("InstantRFLowBatteryAnnounce"), s("TouchPadAux_MedicalKeys"),
        s("TouchPadPoliceKeys"), s("TouchPadFireKeys"), s("TouchPadAux_MedicalAssignment"),
        s("SensorTestTimeOut"), s("CodeForFireKeys"), s("NonUL864") });
}
