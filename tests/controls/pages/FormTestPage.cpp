#include "FormTestPage.h"

#include "controls/inputs/KorvelProgCadence.h"
#include "platform/objects/ObjectRegistry.h"

#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(FormTestPage);

namespace {
QString s(const char *text)
{
    return QString::fromLatin1(text);
}
} // namespace

FormTestPage::FormTestPage(QWidget *parent) : ProgrammingPage(parent), m_cadence(new KorvelProgCadence(this))
{
    setValidation({ s("Form Test") });
    auto *layout = new QVBoxLayout(this);
    auto *selector = new PartitionControl(this);
    selector->setObjectName(s("prtPartition"));
    setPartitionControl(selector);
    layout->addWidget(selector);

    const QList<GridValueItem> off{ { 0, s("OFF") } };
    declare()
        .section(s("&Keyfob"))
        .field(PageField::partition(s("KeyfobArmKey"), s("KeyfobArmKeyAssign"))
                   .label(s("&Arm key"))
                   .values({})
                   .whenUnoffered(PageField::Unoffered::ShowNone)
                   .rule(PageRule::upToLimit(s("SensorMax")).startingWith(off)))
        .field(PageField::partition(s("KeyfobDisarmKey"), s("KeyfobDisarmKeyAssign"))
                   .label(s("&Disarm key"))
                   .values({})
                   .rule(PageRule::upToLimit(s("SensorMax")).startingWith(off)))
        .field(PageField::partition(s("KeyfobStarKey"), s("KeyfobStarKeyAssign"))
                   .label(s("&Star key"))
                   .values({})
                   .whenUnoffered(PageField::Unoffered::ShowUnknown)
                   .rule(PageRule::upToLimit(s("SensorMax")).startingWith(off)))
        .field(PageField::partition(s("ExitLevel"), s("KeyfobCloseLevel"))
                   .label(s("E&xit level"))
                   .values({})
                   .rule(PageRule::itemsIn(0, 5, { { 1, s("Level 1") }, { 2, s("Level 2") } }))
                   .rule(PageRule::itemsIn(6, INT_MAX, { { 1, s("Level 1") }, { 2, s("Level 2") }, { 3, s("Level 3") } })))
        .field(PageField::partition(s("AgentRelease1"), s("AgentReleaseZone1"))
                   .label(s("A&gent release zone"))
                   .range(0, 1000)
                   .rule(PageRule::maxFromLimit(s("SensorMax"))))
        .section(s("A&rming"))
        .field(PageField::partition(s("SwingerBypass"), s("SwingerBypassEnabled")).label(s("S&winger bypass")))
        .field(PageField::partition(s("SwingCount"), s("SwingCountB4Bypass"))
                   .label(s("Swing &count"))
                   .range(1, 15)
                   .rule(PageRule::enabledWhen(s("SwingerBypass"))))
        .field(PageField::partition(s("ArmingLevel2"), s("ArmingLevel2Enabled"))
                   .label(s("Arming &level 2"))
                   .ul864Forbidden())
        .field(PageField::partition(s("LatchKeyTime"), s("LatchKeyTime")).label(s("Latchkey ti&me")).tip(s("xx041")))
        .field(PageField::partition(s("HouseCode"), s("X10HouseCode1"))
                   .label(s("&House code"))
                   .options({ { 0, s("House A") }, { 1, s("House B") }, { 2, s("House C") } }))
        .field(PageField::partition(s("AccountNumber"), s("PartitionAccountNumber1"))
                   .label(s("Acc&ount number"))
                   .chars(s("0-9A-F"), PageField::LetterCase::UpperCase)
                   .pad(8))
        .column()
        .section(s("S&ystem"))
        .field(PageField::system(s("BatteryLow"), s("BatteryThresholdLow"))
                   .label(s("Low &battery"))
                   .range(0, 255)
                   .scale(0.059f, s("##.0"))
                   .tip(s("17093")))
        .field(PageField::system(s("DialPrefix"), s("Line1DialPrefix")).label(s("Dial &prefix")).chars(s("0-9*#")))
        .field(PageField::system(s("SystemPagerID"), s("PagerId"))
                   .label(s("Pager &ID"))
                   .as(PageField::Kind::Number)
                   .range(0, 255)
                   .rule(PageRule::boundIn(0, 5))
                   .rule(PageRule::shownIn(0, 5)))
        .field(PageField::system(s("SystemPagerIDText"), s("PagerId"))
                   .label(s("Pager &text"))
                   .chars(s("0-9"))
                   .rule(PageRule::boundIn(6))
                   .rule(PageRule::shownIn(6)))
        .field(PageField::system(s("DaylightSavings"), s("DayLightSavingsEnabled"))
                   .label(s("Daylight sa&vings"))
                   .rule(PageRule::shownIn(7)))
        .field(PageField::system(s("CadenceByte1"), s("ProgCadenceByte1")).placed(m_cadence).bindAs("byte1"))
        .field(PageField::system(s("CadenceByte2"), s("ProgCadenceByte2")).placed(m_cadence).bindAs("byte2"))
        .section(s("C&ustomer"))
        .field(PageField::customer(s("InstallDate"), s("InstallationDate")).label(s("Installed o&n")))
        .field(PageField::customer(s("BusinessName"), s("BusinessName")).label(s("Busin&ess")));
    bindPageProperty(s("PartitionNumber"), s("Partition"), s("PartitionNumber"));
    bindPageProperty(s("NonUL864"), s("System"), s("NonUL864System"));
}
